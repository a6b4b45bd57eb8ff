#pragma once
// Placing a window so that it stays on its screen.
#include <QPoint>
#include <QRect>

namespace quillock {

// The frame moved (not resized) into the available area of the screen at
// `anchor` (the primary screen when none is there), so that its right and
// bottom edges and then its left and top edges lie on it.
QRect KeptOnScreen(QRect frame, QPoint anchor);

}  // namespace quillock
