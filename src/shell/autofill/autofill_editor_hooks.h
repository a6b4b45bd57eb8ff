#pragma once
// Puts AutoFill into the entry editor: its AutoFill page and the wizard of
// its start page, over the controller's desktop. The hooks stay while the
// object lives.
#include <QWidget>

#include "shell/autofill/autofill_page.h"

namespace quillock {

class CAutoFillController;

// Runs the wizard for a new setting of the entry; the main window steps
// aside while it runs. True when it finished.
bool RunAutoFillWizard(platform::Desktop& desktop, CAutoFillData& setting, CEntry& entry,
                       QWidget* parent);

class CAutoFillEditorHooks {
 public:
  explicit CAutoFillEditorHooks(CAutoFillController& controller);
  ~CAutoFillEditorHooks();
  CAutoFillEditorHooks(const CAutoFillEditorHooks&) = delete;
  CAutoFillEditorHooks& operator=(const CAutoFillEditorHooks&) = delete;
};

}  // namespace quillock
