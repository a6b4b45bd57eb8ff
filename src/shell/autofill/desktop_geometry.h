#pragma once
// Between Qt's coordinates (device-independent pixels) and the desktop's own
// pixels, and placing the program's AutoFill dialogs over a target window.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <optional>

#include "platform/desktop.h"

class QWidget;

namespace quillock {

// A global position of Qt in the desktop's pixels, and back.
QPoint ToDesktopPoint(const QPoint& globalPos);
QRect FromDesktopRect(const platform::ScreenRect& rect);

// The window's rectangle in Qt's coordinates, when the desktop can tell.
std::optional<QRect> TargetRect(platform::Desktop& desktop, platform::WindowHandle window);

// Places a dialog over the target window: centred horizontally on it, its
// top edge two thirds of its own height above the target's top edge, kept
// on the screen. Without a rectangle the dialog keeps its place.
void PlaceOverTarget(QWidget* dialog, platform::Desktop& desktop, platform::WindowHandle target);

// A window of ours that steps aside while the user points at other windows
// and comes back where it was: the place is given before the window is
// shown again, so that a window manager does not place it anew.
QByteArray HideWindow(QWidget* window);
void ShowWindowAgain(QWidget* window, const QByteArray& geometry);

}  // namespace quillock
