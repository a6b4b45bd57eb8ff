/*
 * Converts global positions between Qt's device-independent coordinates and the desktop's physical
 * pixels one screen at a time, using that screen's top-left origin and device pixel ratio.
 * TargetRect and PlaceOverTarget build on the conversion to move a dialog next to another
 * program's window. HideWindow and ShowWindowAgain are used as a pair: the geometry returned by
 * the first must be passed to the second.
 */
#include "shell/autofill/desktop_geometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace quillock {
namespace {

// Delay before the saved geometry is applied a second time, after the window manager has had a
// chance to place the shown window itself.
constexpr int kPlaceAgainMs = 150;

// A position outside every screen falls back to the primary screen; the result can still be null
// when Qt has no screen, so callers check it.
QScreen* ScreenAt(const QPoint& pos) {
  QScreen* screen = QGuiApplication::screenAt(pos);
  return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

QPoint ToDesktopPoint(const QPoint& globalPos) {
  QScreen* screen = ScreenAt(globalPos);
  if (!screen) return globalPos;
  // Qt keeps a screen's top left corner where the window system has it and
  // scales the rest by the screen's ratio.
  const QPoint origin = screen->geometry().topLeft();
  // Example: origin (1920,0), ratio 2, global (2020,100) gives offset (100,100), scaled to
  // (200,200), so the desktop point is (2120,200).
  return origin + (globalPos - origin) * screen->devicePixelRatio();
}

QRect FromDesktopRect(const platform::ScreenRect& rect) {
  const QPoint topLeft(rect.left, rect.top);
  QScreen* screen = ScreenAt(topLeft);
  const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  // The inverse of ToDesktopPoint: desktop (2120,200) sized 800x600 on that screen becomes
  // (2020,100) sized 400x300; with no screen the ratio is 1, so the rectangle passes through
  // unchanged.
  const QPoint logical = origin + (topLeft - origin) / ratio;
  return QRect(logical, QSize(qRound(rect.width / ratio), qRound(rect.height / ratio)));
}

std::optional<QRect> TargetRect(platform::Desktop& desktop, platform::WindowHandle window) {
  const std::optional<platform::ScreenRect> rect = desktop.WindowRect(window);
  if (!rect) return std::nullopt;
  return FromDesktopRect(*rect);
}

void PlaceOverTarget(QWidget* dialog, platform::Desktop& desktop, platform::WindowHandle target) {
  const std::optional<QRect> rect = TargetRect(desktop, target);
  if (!rect) return;
  // Sized first so that frameGeometry gives the dialog's real size to centre with.
  dialog->adjustSize();
  const QSize size = dialog->frameGeometry().size();
  // Example: target centre x 500 and top 300, dialog 300x150, gives x = 350 and y = 300 - 100 =
  // 200.
  QPoint pos(rect->center().x() - size.width() / 2, rect->top() - size.height() * 2 / 3);
  if (QScreen* screen = ScreenAt(rect->center())) {
    const QRect area = screen->availableGeometry();
    // qMax keeps the upper bound at least at the lower one, so a dialog larger than the available
    // area is pinned to its left or top edge.
    pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - size.width())));
    pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() - size.height())));
  }
  dialog->move(pos);
}

QByteArray HideWindow(QWidget* window) {
  QByteArray geometry = window->saveGeometry();
  window->hide();
  return geometry;
}

void ShowWindowAgain(QWidget* window, const QByteArray& geometry) {
  if (!geometry.isEmpty()) window->restoreGeometry(geometry);
  window->show();
  if (geometry.isEmpty()) return;
  // A window manager may place a window that is shown again anew once it
  // is mapped; the place is given once more after that.
  QPointer<QWidget> shown(window);
  QTimer::singleShot(kPlaceAgainMs, window, [shown, geometry] {
    if (shown && shown->isVisible()) shown->restoreGeometry(geometry);
  });
}

}  // namespace quillock
