#pragma once
// Runs what follows, until the end of the scope, as one operation of the
// desktop (see Desktop::BeginOperation).
#include <chrono>

#include "platform/desktop.h"

namespace quillock::platform {

class DesktopOperation {
 public:
  explicit DesktopOperation(Desktop& desktop) : m_desktop(desktop) { m_desktop.BeginOperation(); }
  ~DesktopOperation() { m_desktop.EndOperation(); }
  DesktopOperation(const DesktopOperation&) = delete;
  DesktopOperation& operator=(const DesktopOperation&) = delete;

  bool CutShort() const { return m_desktop.OperationCutShort(); }
  bool TimeUp() const { return m_desktop.OperationTimeUp(); }

 private:
  Desktop& m_desktop;
};

// Runs look (a walk through a window's controls; true when it found what it
// wanted) as one operation, and again while the operation's time ran out
// before it got through, for at most `patience`. Between the tries pause()
// lets the program go on (painting, timers); false from it ends the wait.
// A large window of a slow program is so read over several operations,
// none of which holds the program up for long.
template <typename Look, typename Pause>
void LookUntilDone(Desktop& desktop, Look&& look, Pause&& pause,
                   std::chrono::milliseconds patience = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    {
      DesktopOperation operation(desktop);
      if (look() || !operation.TimeUp()) return;
    }
    if (std::chrono::steady_clock::now() >= end || !pause()) return;
  }
}

}  // namespace quillock::platform
