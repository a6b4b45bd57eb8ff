/*
 * Installs two entry-editor hooks that route AutoFill through the controller's desktop: a factory
 * that builds the AutoFill page, and a handler that runs the wizard for a brand-new setting and
 * appends it to the working copy only when the wizard finishes. Both use RunAutoFillWizard, which
 * hides the main window around the modal wizard and restores its geometry afterwards. The
 * destructor clears both hooks, so the object must outlive every use of them.
 */
#include "shell/autofill/autofill_editor_hooks.h"

#include <QApplication>
#include <QPointer>

#include "model/entry.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/autofill/autofill_wizard.h"
#include "shell/autofill/desktop_geometry.h"
#include "shell/dialogs/entry_editor.h"

namespace quillock {

bool RunAutoFillWizard(platform::Desktop& desktop, CAutoFillData& setting, CEntry& entry,
                       QWidget* parent) {
  // The main window steps aside (the editor, a running dialog, cannot).
  QPointer<QWidget> main = parent ? parent->window()->parentWidget() : nullptr;
  if (main) main = main->window();
  // Only a visible, non-modal main window is hidden; HideWindow returns the geometry that
  // ShowWindowAgain later restores.
  const bool hideMain = main && main->isVisible() && !main->isModal();
  const QByteArray geometry = hideMain ? HideWindow(main) : QByteArray();
  CAFWizard wizard(desktop, setting, entry, parent);
  const bool finished = wizard.exec() == QDialog::Accepted;
  // main is a QPointer, so a main window destroyed while the wizard ran reads as null and is
  // skipped.
  if (hideMain && main) ShowWindowAgain(main, geometry);
  return finished;
}

CAutoFillEditorHooks::CAutoFillEditorHooks(CAutoFillController& controller) {
  CAutoFillController* c = &controller;
  SetAutoFillPageFactory([c](CMainDoc* doc, CEntry& workingCopy, bool readOnly,
                             std::function<void()> changed, QWidget* parent) -> QWidget* {
    platform::Desktop& desktop = c->GetDesktop();
    return new CAutoFillDlg(
        desktop, c, doc, workingCopy, readOnly, std::move(changed),
        [&desktop](CAutoFillData& setting, CEntry& entry, QWidget* from) {
          return RunAutoFillWizard(desktop, setting, entry, from);
        },
        parent);
  });
  SetAutoFillWizardHandler([c](CEntry& workingCopy, QWidget* parent) {
    // The new setting gets the working copy's key object; if the wizard is cancelled, the
    // unique_ptr frees it and the entry is left unchanged.
    auto setting = std::make_unique<CAutoFillData>(workingCopy.GetKeyObject());
    if (!RunAutoFillWizard(c->GetDesktop(), *setting, workingCopy, parent)) return false;
    workingCopy.GetAutoFill().push_back(std::move(setting));
    return true;
  });
}

CAutoFillEditorHooks::~CAutoFillEditorHooks() {
  SetAutoFillPageFactory(nullptr);
  SetAutoFillWizardHandler(nullptr);
}

}  // namespace quillock
