#pragma once
// Looking at other programs' controls from the program's windows: each try
// is one desktop operation, which waits for the other program only briefly;
// when its time ran out (a large window of a slow program), the program paints
// and runs its timers before the next try, until the look got through.
#include <functional>

#include "platform/desktop.h"

namespace quillock {

void LookAtControls(platform::Desktop& desktop, const std::function<void()>& look);

}  // namespace quillock
