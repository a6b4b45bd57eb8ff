#include "platform/desktop.h"
#include "platform/keyboard.h"

namespace quillock::platform {

Desktop::~Desktop() = default;

std::u16string Desktop::ControlLabel(WindowHandle) {
  return {};
}

std::u16string Desktop::BrowserAddress(WindowHandle) {
  return {};
}

std::optional<ScreenRect> Desktop::WindowRect(WindowHandle) {
  return std::nullopt;
}
Keyboard::~Keyboard() = default;

}  // namespace quillock::platform
