#pragma once
// The event the program sends to each of its open dialogs when it locks
// itself. A dialog that understands it closes itself at once, dropping
// unsaved edits without asking, and accepts the event (QWidget::event returns
// true); the lock closes the other dialogs and the message boxes through
// their Cancel or No button, or by closing them.
#include <QEvent>

namespace quillock {

inline QEvent::Type CloseForAutoLockEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace quillock
