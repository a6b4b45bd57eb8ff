#pragma once
// The pictures of the main window's commands (menus, toolbar, tray): one table
// from command number to the theme icon that shows it.
#include <QIcon>

class QAction;

namespace quillock {

// The icon of command `id`, or a null icon for a command without a picture
// (the numbered items: recent files, templates, quick access).
QIcon CommandIcon(int id);

// Gives `action` (which carries command `id`) its picture, when it has one.
void ApplyCommandIcon(QAction* action, int id);

}  // namespace quillock
