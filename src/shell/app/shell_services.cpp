/*
 * Installs at start the program-wide services: the alert renderer, the dialog position keeper, a
 * help handler forwarding each topic to OpenHelpTopic, and the F1 key.
 */
#include "shell/app/shell_services.h"

#include "shell/common/dialog_positions.h"
#include "shell/common/mem_dialog.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/help/help_key.h"
#include "shell/help/help_pages.h"

namespace quillock {

void InstallShellServices() {
  InstallAlertRenderer();
  CDialogPositionKeeper::Install();
  SetHelpHandler([](QWidget* from, int topic) { OpenHelpTopic(from, topic); });
  CHelpKey::Install();
}

}  // namespace quillock
