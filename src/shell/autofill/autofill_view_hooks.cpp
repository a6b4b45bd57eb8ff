#include "shell/autofill/autofill_view_hooks.h"

#include <QWidget>

#include "shell/app/app_options.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {

CAutoFillViewHooks MakeAutoFillViewHooks(CMainView& view, const CAppOptions& options) {
  CAutoFillViewHooks hooks;
  hooks.mainWindow = [&view] { return view.window(); };
  hooks.showEntry = [&view](int32_t id) {
    // "Open application": the main window shown and in front.
    QWidget* main = view.window();
    if (main->isMinimized()) main->showNormal();
    if (!main->isVisible()) main->show();
    main->raise();
    main->activateWindow();
    view.SelectEntryById(id);
    view.Tree()->setFocus();
  };
  hooks.refresh = [&view] {
    view.UpdateSpecialNodes();
    view.RefreshRightPane();
  };
  hooks.isEnabled = [&options] { return options.autoFill != 0; };
  return hooks;
}

}  // namespace quillock
