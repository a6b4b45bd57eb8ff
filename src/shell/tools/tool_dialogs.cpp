#include "shell/tools/tool_dialogs.h"

#include <QDialog>

#include "model/tan_list.h"
#include "model/text_objects.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/key_noise.h"
#include "shell/tools/generator_dlg.h"
#include "shell/tools/get_tan_dlg.h"
#include "shell/tools/keyboard_dlg.h"
#include "shell/tools/learn_dialogs.h"
#include "shell/tools/tan_list_dlg.h"

namespace quillock {

namespace {

// The generator for a single-line text: its stored settings (ticked) or the
// defaults; after OK the object keeps the settings or loses them.
bool GenerateForObject(QWidget* parent, CSingleText& object, SecureString& password) {
  CPWGenData settings;
  if (const CPWGenData* stored = object.GetGeneratorSettings()) {
    settings.CopyFrom(*stored);
    settings.m_storeWithObject = true;
  }
  CPWGeneratorDlg dialog(settings, true, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  password = dialog.Password();
  const CPWGenData chosen = dialog.Settings();
  object.SetGeneratorSettings(chosen.m_storeWithObject ? std::make_unique<CPWGenData>(chosen)
                                                       : nullptr);
  return true;
}

}  // namespace

void InstallToolDialogs() {
  SetVirtualKeyboardHandler([](QLineEdit* field) { CKeyboardDlg::Open(field); });
  // While the keyboard takes the typing, no decoy keystrokes are typed.
  CKeyNoiseField::SetVirtualKeyboardQuery(&CKeyboardDlg::IsOpen);
  SetPasswordGeneratorHandler(&GenerateForObject);
  SetTanHandlers(
      [](QWidget* parent, CDataObject& object) {
        auto* list = DynamicDowncast<CTANList>(&object);
        return list && RunGetTanDialog(parent, *list);
      },
      [](QWidget* parent, CDataObject& object) {
        auto* list = DynamicDowncast<CTANList>(&object);
        return list && RunTanListDialog(parent, *list);
      });
  SetLearnTitleHandler(&RunLearnTitle);
}

}  // namespace quillock
