/*
 * Defines the out-of-line destructors of the platform interfaces and Desktop's default answers:
 * empty labels and addresses, and unknown ownership.
 */
#include "platform/desktop.h"
#include "platform/idle_time.h"
#include "platform/keyboard.h"

namespace quillock::platform {

Desktop::~Desktop() = default;

std::u16string Desktop::ControlLabel(WindowHandle) {
  return {};
}

std::u16string Desktop::BrowserAddress(WindowHandle) {
  return {};
}

WindowOwnership Desktop::WindowOwner(WindowHandle) {
  return {};
}

Keyboard::~Keyboard() = default;
IdleTime::~IdleTime() = default;

}  // namespace quillock::platform
