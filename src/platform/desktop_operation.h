#pragma once
// Runs what follows, until the end of the scope, as one operation of the
// desktop (see Desktop::BeginOperation).
#include "platform/desktop.h"

namespace quillock::platform {

class DesktopOperation {
 public:
  explicit DesktopOperation(Desktop& desktop) : m_desktop(desktop) { m_desktop.BeginOperation(); }
  ~DesktopOperation() { m_desktop.EndOperation(); }
  DesktopOperation(const DesktopOperation&) = delete;
  DesktopOperation& operator=(const DesktopOperation&) = delete;

  bool CutShort() const { return m_desktop.OperationCutShort(); }

 private:
  Desktop& m_desktop;
};

}  // namespace quillock::platform
