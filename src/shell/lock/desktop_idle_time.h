#pragma once
// The desktop's idle time for the platform Qt runs on: the X server's
// screen-saver extension under X11; nothing elsewhere (or when the server
// lacks the extension).
#include <memory>

#include "platform/idle_time.h"

namespace quillock {

std::unique_ptr<platform::IdleTime> DesktopIdleTime();

}  // namespace quillock
