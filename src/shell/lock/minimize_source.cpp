/*
 * Asks for the lock when a watched top-level window becomes minimised. It sees every window
 * through an event filter on the whole application, which lives exactly as long as this object.
 */
#include "shell/lock/minimize_source.h"

#include <QApplication>
#include <QWindowStateChangeEvent>

namespace quillock {

CMinimizeLockSource::CMinimizeLockSource(std::function<bool(QWidget*)> isWatched, QObject* parent)
    : CLockSource(parent), m_isWatched(std::move(isWatched)) {
  qApp->installEventFilter(this);
}

CMinimizeLockSource::~CMinimizeLockSource() {
  if (qApp) qApp->removeEventFilter(this);
}

bool CMinimizeLockSource::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
    auto* window = static_cast<QWidget*>(watched);
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the step into the minimised state counts, so a later state change of a window that
    // stays minimised asks nothing.
    if (window->isWindow() && window->isMinimized() &&
        !change->oldState().testFlag(Qt::WindowMinimized) && m_isWatched && m_isWatched(window)) {
      m_last = window;
      emit lockRequested(LockReason::Minimize);
    }
  }
  // The event is always passed on and never consumed.
  return CLockSource::eventFilter(watched, event);
}

}  // namespace quillock
