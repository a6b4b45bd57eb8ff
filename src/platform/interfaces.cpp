#include "platform/desktop.h"
#include "platform/idle_time.h"
#include "platform/keyboard.h"

namespace quillock::platform {

Desktop::~Desktop() = default;
Keyboard::~Keyboard() = default;
IdleTime::~IdleTime() = default;

}  // namespace quillock::platform
