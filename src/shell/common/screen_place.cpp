/*
 * Moves a window frame, without resizing it, into the available area of the screen under an anchor
 * point.
 */
#include "shell/common/screen_place.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillock {

QRect KeptOnScreen(QRect frame, QPoint anchor) {
  const QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return frame;
  const QRect area = screen->availableGeometry();
  // Right and bottom edges are pulled in first and left and top edges last, so a frame larger than
  // the area keeps its top-left corner on screen.
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  return frame;
}

}  // namespace quillock
