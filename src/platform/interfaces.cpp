#include "platform/desktop.h"
#include "platform/keyboard.h"

namespace quillock::platform {

Desktop::~Desktop() = default;
Keyboard::~Keyboard() = default;

}  // namespace quillock::platform
