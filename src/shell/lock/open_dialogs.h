#pragma once
// The program's open dialogs and message boxes, as the lock finds and closes
// them.
#include <QList>
#include <QPointer>
#include <QWidget>

namespace quillock {

// The visible top-level dialogs of the program except `excluded` (the main
// frame, the compact window), owned dialogs before their owners.
QList<QPointer<QWidget>> CollectOpenDialogs(const QList<QWidget*>& excluded = {});

// Closes the dialogs in list order: each is sent CloseForAutoLockEventType();
// one that does not accept it is closed through its Cancel button, else its
// No button, else its Escape button (message boxes), else rejected or closed.
// Dialogs closed meanwhile are skipped. Open pop-up menus are closed first.
void CloseForAutoLock(const QList<QPointer<QWidget>>& dialogs);

}  // namespace quillock
