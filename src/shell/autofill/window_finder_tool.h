#pragma once
// CWindowFinderTool: the cross-hair the user drags onto a window of another
// program. While the left button is held the window under the pointer is the
// candidate (see autofill/window_finder.h for which windows count); it is
// outlined on the screen, and the outline goes when the candidate changes or
// the drag ends. Releasing the button ends the drag with the last candidate;
// the right button, Escape or losing the pointer end it without one.
//
// While it is dragged the AutoFill monitor rests and the program's other
// windows step aside, so that they hide nothing the user wants to point at.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "autofill/window_finder.h"

namespace quillock {

class CAutoFillSuspension;
class CWindowOutline;

class CWindowFinderTool : public QWidget {
  Q_OBJECT
 public:
  // tipId: the tool tip (20099 for windows, 20090 for controls).
  CWindowFinderTool(Desktop& desktop, FinderSettings settings, uint32_t tipId,
                    QWidget* parent = nullptr);
  ~CWindowFinderTool() override;

  void SetSettings(FinderSettings settings) { m_settings = std::move(settings); }
  const FinderSettings& Settings() const { return m_settings; }

  bool IsDragging() const { return m_dragging; }
  WindowHandle Candidate() const { return m_candidate; }

  // The drag as the mouse makes it; tests call these with desktop pixels.
  void BeginDrag();
  void MoveTo(const QPoint& desktopPos);
  void EndDrag(bool cancel);

  QSize sizeHint() const override { return {36, 36}; }

 signals:
  void dragStarted();
  void candidateChanged(quint64 window);
  // The drag ended on a candidate (kNoWindow: on none).
  void dragEnded(quint64 window);
  void dragCancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void StepAside(bool aside);

  Desktop& m_desktop;
  FinderSettings m_settings;
  bool m_dragging = false;
  WindowHandle m_candidate = platform::kNoWindow;
  std::unique_ptr<CAutoFillSuspension> m_suspension;
  std::unique_ptr<CWindowOutline> m_outline;  // around the candidate
  // The windows that stepped aside, with where they were.
  std::vector<std::pair<QPointer<QWidget>, QByteArray>> m_hidden;
};

}  // namespace quillock
