/*
 * Connects the AutoFill monitor to the desktop program. The constructor starts a clock and a
 * repeating 250 ms timer whose ticks go to the monitor's OnTimer, while OnIdle passes the clock's
 * elapsed milliseconds to Scan. The IAutoFillHost answers open the program's modal dialogs with
 * the main window from the hooks. Every hook is checked before it is called, so an unset hook acts
 * as a no-op or a fixed default. ScriptRunning keeps a nesting count that holds a no-lock scope
 * while any script runs.
 */
#include "shell/autofill/autofill_controller.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/autofill/autofill_prompts.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {

CAutoFillController::CAutoFillController(platform::Desktop& desktop, platform::Keyboard& keyboard,
                                         CAutoFillViewHooks hooks,
                                         CTemporaryFileList* temporaryFiles, QObject* parent)
    : QObject(parent),
      m_desktop(desktop),
      m_keyboard(keyboard),
      m_hooks(std::move(hooks)),
      m_monitor(desktop, keyboard, *this, temporaryFiles) {
  // The clock starts at construction, so the times passed to Scan count from here.
  m_clock.start();
  m_timer.setInterval(kTimerMs);
  connect(&m_timer, &QTimer::timeout, this, &CAutoFillController::OnTimer);
  m_timer.start();
}

CAutoFillController::~CAutoFillController() = default;

void CAutoFillController::SetDocument(CMainDoc* doc) {
  m_monitor.SetDocument(doc);
}

void CAutoFillController::OnIdle() {
  m_monitor.Scan(m_clock.elapsed());
}

void CAutoFillController::OnTimer() {
  m_monitor.OnTimer();
}

FillResult CAutoFillController::TestRun(const CAutoFillData& setting, CWindowInfo& target,
                                        CEntry& entry) {
  // Without a document the test is declined and the monitor is not started.
  if (Document() == nullptr) return FillResult::kDeclined;
  CAutoFillSuspension suspended;
  const FillResult result = m_monitor.Start(setting, target, entry, kStartTest);
  // Refresh and activity follow every test run, whatever its result.
  AfterFill();
  return result;
}

QWidget* CAutoFillController::MainWindow() const {
  return m_hooks.mainWindow ? m_hooks.mainWindow() : nullptr;
}

bool CAutoFillController::ShowScriptMessage(const CWindowInfo& target, std::u16string_view text,
                                            int closeAfterSeconds) {
  CScriptMessageDlg dialog(m_desktop, target, ToQString(text), closeAfterSeconds, MainWindow(),
                           QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

std::optional<SecureString> CAutoFillController::SelectCharacters(const CWindowInfo& target,
                                                                  std::u16string_view text,
                                                                  int count) {
  CSelectCharDlg dialog(m_desktop, target, text, count, MainWindow(), QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Picked();
}

void CAutoFillController::SelectEntry(int32_t entryId, std::u16string_view path) {
  CMainDoc* doc = Document();
  if (doc == nullptr) return;
  // An id of 0 means the entry is looked up by its path instead.
  CEntry* entry = entryId != 0 ? doc->FindEntryById(entryId) : doc->FindEntryByPath(path);
  // Unknown entries and the root are silently ignored.
  if (entry != nullptr && !entry->IsRoot() && m_hooks.showEntry) m_hooks.showEntry(entry->GetId());
}

void CAutoFillController::ShowScriptError(std::u16string_view message) {
  QWidget* parent = QApplication::activeWindow();
  MessageBox(parent, message, QMessageBox::Ok, QMessageBox::Warning);
}

bool CAutoFillController::WaitForProcess(IExternalProcess& process) {
  CWaitProcessDlg dialog(process, QApplication::activeWindow());
  return dialog.Wait();
}

bool CAutoFillController::Sleep(int milliseconds) {
  // Zero or negative waits return at once without entering an event loop.
  if (milliseconds <= 0) return true;
  // The program stays alive (painting, timers) but takes no input meanwhile.
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return true;
}

bool CAutoFillController::ConfirmStart(const CWindowInfo& target, CEntry& entry,
                                       bool allowGotoEntry) {
  // Left empty when going to the entry is not allowed, so the dialog gets no callback for it.
  std::function<void()> gotoEntry;
  if (allowGotoEntry) {
    const int32_t id = entry.GetId();
    // Captures the id rather than the entry reference; the entry is looked up again when the
    // callback fires.
    gotoEntry = [this, id] {
      if (m_hooks.showEntry) m_hooks.showEntry(id);
    };
  }
  CStartAutoFillDlg dialog(m_desktop, target, entry, MainWindow(), gotoEntry,
                           QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

std::optional<std::size_t> CAutoFillController::ChooseCandidate(
    const CWindowInfo& target, std::span<const CAutoFillCandidate> candidates) {
  CSelectAutoFillDlg dialog(
      m_desktop, target, candidates, MainWindow(),
      [this](const CAutoFillCandidate& chosen) {
        if (m_hooks.showEntry) m_hooks.showEntry(chosen.entry->GetId());
      },
      QApplication::activeWindow());
  // A negative choice is treated like a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.Choice() < 0) return std::nullopt;
  return static_cast<std::size_t>(dialog.Choice());
}

void CAutoFillController::ShowEntry(CEntry& entry) {
  if (m_hooks.showEntry) m_hooks.showEntry(entry.GetId());
}

void CAutoFillController::AfterFill() {
  if (m_hooks.refresh) m_hooks.refresh();
  if (m_hooks.userActivity) m_hooks.userActivity();
}

void CAutoFillController::ScriptRunning(bool running) {
  if (running) {
    // Only the first start creates the scope. For example, two nested scripts count 0→1 (scope
    // created) and 1→2; their ends count 2→1 and then 1→0, and only the last end releases the
    // scope.
    if (m_scriptsRunning++ == 0) m_noLock = std::make_unique<CNoLockScope>();
  } else if (m_scriptsRunning > 0 && --m_scriptsRunning == 0) {
    m_noLock.reset();
  }
  // The hook sees every start and end, nested ones included.
  if (m_hooks.scriptRunning) m_hooks.scriptRunning(running);
}

bool CAutoFillController::IsLocked() const {
  // With no hook set the program counts as unlocked.
  return m_hooks.isLocked && m_hooks.isLocked();
}

bool CAutoFillController::IsAutoFillEnabled() const {
  // With no hook set AutoFill counts as enabled.
  return !m_hooks.isEnabled || m_hooks.isEnabled();
}

bool CAutoFillController::IsMainWindowFree() const {
  // Any open modal widget makes the main window busy; with no main window at all, it counts as
  // free.
  if (QApplication::activeModalWidget() != nullptr) return false;
  QWidget* main = MainWindow();
  return main == nullptr || main->isEnabled();
}

}  // namespace quillock
