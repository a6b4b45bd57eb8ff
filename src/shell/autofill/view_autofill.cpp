/*
 * Ties AutoFill into the main view's command handling. It builds a CAutoFillController with the
 * view's hooks, and editor hooks on top of it, and it serves three Tools commands by toggling an
 * option and saving it under "Settings", or by resetting the controller. While the object lives,
 * the view's lock controller, if there is one, can ask whether a script is running. The destructor
 * removes that query before the controller is freed.
 */
#include "shell/autofill/view_autofill.h"

#include "shell/app/app_options.h"
#include "shell/app/settings.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/autofill/autofill_editor_hooks.h"
#include "shell/autofill/autofill_view_hooks.h"
#include "shell/lock/lock_controller.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");

}  // namespace

CViewAutoFill::CViewAutoFill(CMainView& view, CAppOptions& options, platform::Desktop& desktop,
                             platform::Keyboard& keyboard, CTemporaryFileList* temporaryFiles)
    : CViewPart(view),
      m_options(options),
      m_controller(std::make_unique<CAutoFillController>(
          desktop, keyboard, MakeAutoFillViewHooks(view, options), temporaryFiles)),
      m_editorHooks(std::make_unique<CAutoFillEditorHooks>(*m_controller)) {
  // The lambda holds a raw controller pointer, which is why the destructor clears this query.
  if (CLockController* lock = view.Locker())
    lock->SetAutoFillRunningQuery(
        [controller = m_controller.get()] { return controller->IsScriptRunning(); });
}

CViewAutoFill::~CViewAutoFill() {
  if (CLockController* lock = m_view.Locker()) lock->SetAutoFillRunningQuery(nullptr);
  // The editor hooks were built on *m_controller, so they are destroyed before it.
  m_editorHooks.reset();
  m_controller.reset();
}

void CViewAutoFill::SetDocument(CMainDoc* doc) {
  m_controller->SetDocument(doc);
}

bool CViewAutoFill::Handles(int id) const {
  return id == cmd::kEnableAutoFill || id == cmd::kResetAutoFill || id == cmd::kEnableAutoNew;
}

// All three commands are available only while a document is open.
bool CViewAutoFill::CanExecute(int) const {
  return HasDocument();
}

bool CViewAutoFill::IsChecked(int id) const {
  if (id == cmd::kEnableAutoFill) return m_options.autoFill != 0;
  if (id == cmd::kEnableAutoNew) return m_options.autoNew != 0;
  return false;
}

void CViewAutoFill::Execute(int id) {
  switch (id) {
    case cmd::kEnableAutoFill:
      // Toggles between 0 and 1 and saves the value at once; IsChecked treats any nonzero value as
      // on.
      m_options.autoFill = m_options.autoFill ? 0 : 1;
      settings::SetInt(kSettings, QStringLiteral("AutoFill"), m_options.autoFill);
      break;
    case cmd::kResetAutoFill:
      // The next scan sees every window as new.
      m_controller->Reset();
      break;
    case cmd::kEnableAutoNew:
      m_options.autoNew = m_options.autoNew ? 0 : 1;
      settings::SetInt(kSettings, QStringLiteral("AutoNew"), m_options.autoNew);
      break;
    default:
      break;
  }
}

}  // namespace quillock
