/*
 * Drives the finder cross-hair: a left press starts a drag that grabs the mouse, and each move
 * maps the pointer to a candidate window through FinderCandidate and moves the outline there. A
 * release, right click, Escape or deactivation ends the drag. BeginDrag and EndDrag bracket the
 * drag state: the AutoFill suspension object exists only while m_dragging is true, and the
 * program's other top-level windows are hidden on entry and shown again on exit. MoveTo and
 * EndDrag do nothing outside a drag, and BeginDrag does nothing inside one, so stray or repeated
 * calls have no effect.
 */
#include "shell/autofill/window_finder_tool.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "autofill/autofill_monitor.h"
#include "shell/autofill/desktop_geometry.h"
#include "shell/autofill/window_outline.h"
#include "shell/common/qt_text.h"

namespace quillock {
CWindowFinderTool::CWindowFinderTool(Desktop& desktop, FinderSettings settings, uint32_t tipId,
                                     QWidget* parent)
    : QWidget(parent), m_desktop(desktop), m_settings(std::move(settings)) {
  setToolTip(LoadQString(tipId));
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::CrossCursor);
  // Fixed at the 36 by 36 hint so that layouts never stretch or shrink the tool.
  setFixedSize(sizeHint());
  // Created once and reused for every candidate; StepAside asks it which top-level widgets are its
  // own bars.
  m_outline = std::make_unique<CWindowOutline>();
}

CWindowFinderTool::~CWindowFinderTool() {
  // Destroyed mid-drag: cancelling still restores the hidden windows, drops the suspension and
  // emits dragCancelled.
  if (m_dragging) EndDrag(true);
}

void CWindowFinderTool::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by 1.5 px so that the 1 px pen, drawn with antialiasing, stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRect(box);
  if (m_dragging) return;  // the cross-hair is out on the screen
  const QPointF c = box.center();
  // With the 36 px hint the box is 33 px wide, so r is 9.9 px and each arm of the cross reaches 4
  // px past the circle.
  const qreal r = box.width() * 0.3;
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(c, r, r);
  painter.drawLine(QPointF(c.x() - r - 4, c.y()), QPointF(c.x() + r + 4, c.y()));
  painter.drawLine(QPointF(c.x(), c.y() - r - 4), QPointF(c.x(), c.y() + r + 4));
}

void CWindowFinderTool::BeginDrag() {
  if (m_dragging) return;
  m_dragging = true;
  // Cleared so that the first MoveTo emits candidateChanged unless the pointer starts over no
  // candidate.
  m_candidate = platform::kNoWindow;
  m_suspension = std::make_unique<CAutoFillSuspension>();
  StepAside(true);
  update();
  emit dragStarted();
}

void CWindowFinderTool::MoveTo(const QPoint& desktopPos) {
  if (!m_dragging) return;
  const WindowHandle under = m_desktop.WindowFromPoint(desktopPos.x(), desktopPos.y());
  const WindowHandle candidate = FinderCandidate(m_desktop, under, m_settings);
  // The same candidate again: the outline is not redrawn and no signal is repeated.
  if (candidate == m_candidate) return;
  m_candidate = candidate;
  m_outline->Hide();
  // Show can fail when the desktop cannot place the window; then only the signal reports the
  // candidate.
  if (candidate != platform::kNoWindow) m_outline->Show(m_desktop, candidate);
  emit candidateChanged(candidate);
}

void CWindowFinderTool::EndDrag(bool cancel) {
  if (!m_dragging) return;
  // Cleared before any side effect, so a call back into EndDrag or MoveTo while windows reappear
  // returns at once.
  m_dragging = false;
  // Only a grab this widget holds is released; a drag started by calling BeginDrag directly holds
  // none.
  if (QWidget::mouseGrabber() == this) releaseMouse();
  m_outline->Hide();
  StepAside(false);
  m_suspension.reset();
  update();
  // Read before the candidate is cleared; a cancel always yields kNoWindow.
  const WindowHandle result = cancel ? platform::kNoWindow : m_candidate;
  m_candidate = platform::kNoWindow;
  if (cancel) {
    emit dragCancelled();
  } else {
    emit dragEnded(result);
  }
}

void CWindowFinderTool::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !m_dragging) {
    BeginDrag();
    // The grab keeps move and release events coming to the tool while the pointer is over other
    // programs' windows.
    grabMouse(Qt::CrossCursor);
    setFocus();
  } else if (event->button() == Qt::RightButton && m_dragging) {
    EndDrag(true);
  }
}

void CWindowFinderTool::mouseMoveEvent(QMouseEvent* event) {
  // Converted to desktop pixels, the same units tests pass to MoveTo.
  if (m_dragging) MoveTo(ToDesktopPoint(event->globalPosition().toPoint()));
}

void CWindowFinderTool::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_dragging) EndDrag(false);
}

void CWindowFinderTool::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && m_dragging) {
    EndDrag(true);
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CWindowFinderTool::event(QEvent* event) {
  // The pointer taken away (another window became active) cancels.
  if (event->type() == QEvent::WindowDeactivate && m_dragging && QWidget::mouseGrabber() != this) {
    EndDrag(true);
  }
  return QWidget::event(event);
}

void CWindowFinderTool::StepAside(bool aside) {
  if (aside) {
    // The tool's own window stays (it holds the pointer), and so do modal
    // dialogs (hiding one would end it).
    QWidget* own = window();
    // Tool tips, popups and the outline's bars are skipped as well.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == own || !top->isVisible() || top->isModal() || top->windowType() == Qt::ToolTip ||
          top->windowType() == Qt::Popup || m_outline->Owns(top)) {
        continue;
      }
      // HideWindow's returned geometry is kept so that ShowWindowAgain can put the window back
      // where it was.
      m_hidden.emplace_back(top, HideWindow(top));
    }
  } else {
    for (const auto& [top, geometry] : m_hidden) {
      // A window deleted during the drag leaves a null QPointer here and is skipped.
      if (top) ShowWindowAgain(top, geometry);
    }
    m_hidden.clear();
  }
}

}  // namespace quillock
