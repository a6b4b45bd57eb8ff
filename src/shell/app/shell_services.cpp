#include "shell/app/shell_services.h"

#include "shell/common/dialog_positions.h"
#include "shell/common/mem_dialog.h"

namespace quillock {

void InstallShellServices() {
  InstallAlertRenderer();
  CDialogPositionKeeper::Install();
}

}  // namespace quillock
