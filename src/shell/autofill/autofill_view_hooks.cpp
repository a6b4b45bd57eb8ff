/*
 * Builds the callbacks the AutoFill controller uses to reach the main view. Each lambda captures
 * the view or the options by reference, so the returned hooks must not outlive them. The
 * lock-related hooks do nothing, or report unlocked, while the view has no lock controller.
 */
#include "shell/autofill/autofill_view_hooks.h"

#include <QWidget>

#include "shell/app/app_options.h"
#include "shell/lock/lock_controller.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {

CAutoFillViewHooks MakeAutoFillViewHooks(CMainView& view, const CAppOptions& options) {
  CAutoFillViewHooks hooks;
  hooks.mainWindow = [&view] { return view.window(); };
  hooks.showEntry = [&view](int32_t id) {
    // "Open application": the main window (or the compact window) shown and
    // in front, out of the tray.
    if (CLockController* lock = view.Locker()) {
      lock->OpenApplication();
    } else {
      QWidget* main = view.window();
      // A minimized window is restored first, since show() alone would leave it minimized.
      if (main->isMinimized()) main->showNormal();
      if (!main->isVisible()) main->show();
      main->raise();
      main->activateWindow();
    }
    // (An open compact window follows the selection.)
    view.SelectEntryById(id);
    view.Tree()->setFocus();
  };
  hooks.refresh = [&view] {
    view.UpdateSpecialNodes();
    view.RefreshRightPane();
  };
  // Any nonzero value of the option counts as enabled.
  hooks.isEnabled = [&options] { return options.autoFill != 0; };
  hooks.isLocked = [&view] { return view.Locker() != nullptr && view.Locker()->IsLocked(); };
  hooks.scriptRunning = [&view](bool) {
    if (CLockController* lock = view.Locker()) lock->UpdateTray();
  };
  hooks.userActivity = [&view] {
    if (CLockController* lock = view.Locker()) lock->Rearm();
  };
  return hooks;
}

}  // namespace quillock
