/*
 * Runs the New File dialog, or a function stored in a function-local static hook in its place, so
 * that tests can answer without showing a window.
 */
#include "shell/app/new_file_prompt.h"

#include "shell/dialogs/master_password_dlg.h"

namespace quillock {
namespace {

NewFileDialogHook& Hook() {
  static NewFileDialogHook hook;
  return hook;
}

}  // namespace

void SetNewFileDialogHook(NewFileDialogHook hook) {
  Hook() = std::move(hook);
}

bool RunNewFileDialog(QWidget* parent, bool* createSamples, CMasterKey* key) {
  if (Hook()) return Hook()(parent, createSamples, key);
  // The dialog starts from the incoming createSamples value; both outputs change only on OK.
  CNewPasswordDlg dlg(*createSamples, parent);
  if (dlg.exec() != QDialog::Accepted) return false;
  *createSamples = dlg.GetCreateSamples();
  *key = dlg.GetMasterKey();
  return true;
}

}  // namespace quillock
