/*
 * Draws a rectangular frame as four red top-level widgets, one per side, each frameless, always on
 * top and transparent to input, so that the pointer acts on the window beneath. CWindowOutline
 * owns the bars and places them inside a rectangle, either given or taken from TargetRect.
 * FlashWindow builds its own outline and a timer that alternate showing and hiding it, then delete
 * themselves.
 */
#include "shell/autofill/window_outline.h"

#include <QTimer>
#include <QWidget>
#include <memory>

#include "shell/autofill/desktop_geometry.h"

namespace quillock {
namespace {

constexpr int kFlashSteps = 6;
constexpr int kFlashStepMs = 150;

}  // namespace

CWindowOutline::CWindowOutline() {
  for (QWidget*& bar : m_bars) {
    // No parent, so the destructor deletes each bar itself.
    bar = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                   Qt::WindowTransparentForInput);
    // Showing a bar never activates it.
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::red);
    bar->setPalette(palette);
  }
}

CWindowOutline::~CWindowOutline() {
  for (QWidget* bar : m_bars) delete bar;
}

bool CWindowOutline::Show(platform::Desktop& desktop, platform::WindowHandle window) {
  const std::optional<QRect> rect = TargetRect(desktop, window);
  if (!rect) return false;
  Show(*rect);
  return true;
}

void CWindowOutline::Show(const QRect& r) {
  const int w = kWidth;
  // Each bar is kWidth thick inside r: for r at (10, 20) sized 100 by 50, r.bottom() is 69, so the
  // bottom bar starts at y 66.
  const QRect bars[] = {
      QRect(r.left(), r.top(), r.width(), w),
      QRect(r.left(), r.bottom() - w + 1, r.width(), w),
      QRect(r.left(), r.top(), w, r.height()),
      QRect(r.right() - w + 1, r.top(), w, r.height()),
  };
  for (std::size_t i = 0; i < m_bars.size(); ++i) {
    m_bars[i]->setGeometry(bars[i]);
    m_bars[i]->show();
  }
}

void CWindowOutline::Hide() {
  for (QWidget* bar : m_bars) bar->hide();
}

bool CWindowOutline::IsShown() const {
  // Show and Hide always move all bars together, so the first one stands for the frame.
  return m_bars[0]->isVisible();
}

bool CWindowOutline::Owns(const QWidget* widget) const {
  for (const QWidget* bar : m_bars) {
    if (bar == widget) return true;
  }
  return false;
}

void FlashWindow(platform::Desktop& desktop, platform::WindowHandle window) {
  const std::optional<QRect> rect = TargetRect(desktop, window);
  if (!rect) return;
  // Shared copies held by the lambda keep the outline and counter alive after FlashWindow returns,
  // until the timer goes.
  auto outline = std::make_shared<CWindowOutline>();
  auto step = std::make_shared<int>(0);
  auto* timer = new QTimer;
  timer->setInterval(kFlashStepMs);
  QObject::connect(timer, &QTimer::timeout, [timer, outline, step, r = *rect] {
    // Steps 1, 3 and 5 show and 2, 4 and 6 hide, three 150 ms flashes; step 7 hides, stops and
    // deletes the timer.
    if (++*step > kFlashSteps) {
      outline->Hide();
      timer->stop();
      timer->deleteLater();
      return;
    }
    if (*step % 2 == 1) {
      outline->Show(r);
    } else {
      outline->Hide();
    }
  });
  timer->start();
}

}  // namespace quillock
