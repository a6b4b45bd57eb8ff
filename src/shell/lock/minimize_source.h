#pragma once
// Minimising the main window or the compact window. The lock controller
// decides by "MinimizeType" what follows: hiding the window in the tray, or
// locking.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "shell/lock/lock_source.h"

namespace quillock {

class CMinimizeLockSource : public CLockSource {
  Q_OBJECT
 public:
  // isWatched tells the windows that count (the main frame, the compact
  // window); the source watches every window of the application for them.
  explicit CMinimizeLockSource(std::function<bool(QWidget*)> isWatched, QObject* parent = nullptr);
  ~CMinimizeLockSource() override;

  QString Name() const override { return QStringLiteral("minimise"); }
  bool IsAvailable() const override { return true; }
  // A watched window that becomes minimised (and was not before) asks with
  // LockReason::Minimize; this is the window minimised last (null once it
  // is gone).
  QWidget* LastMinimized() const { return m_last; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<bool(QWidget*)> m_isWatched;
  QPointer<QWidget> m_last;
};

}  // namespace quillock
