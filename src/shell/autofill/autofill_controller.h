#pragma once
// CAutoFillController: the AutoFill monitor at work in the desktop program.
// The main view keeps one: the application's idle processing asks it to
// scan (at most once a second), its own 250 ms timer starts the pending and
// the delayed fills, and it answers the monitor's and the scripts' questions
// with the program's dialogs. What it needs of the main window comes through
// the hooks the view gives it.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "autofill/autofill_monitor.h"
#include "framework/no_lock.h"

class QWidget;

namespace quillock {

class CMainDoc;
class CTemporaryFileList;

struct CAutoFillViewHooks {
  // The main window: parent of the dialogs, hidden on request.
  std::function<QWidget*()> mainWindow;
  // Shows the main window and selects the entry (the tree gets the focus).
  std::function<void(int32_t entryId)> showEntry;
  // After a fill: the tree's special nodes and the right pane again.
  std::function<void()> refresh;
  // The option "AutoFill".
  std::function<bool()> isEnabled;
  // Whether the program is locked (nothing is scanned or started then).
  std::function<bool()> isLocked;
  // A script starts or ends (the tray shows it; automatic locking waits).
  std::function<void(bool running)> scriptRunning;
  // A fill counts as activity: the auto-lock countdown starts again.
  std::function<void()> userActivity;
};

class CAutoFillController : public QObject, public IAutoFillHost {
  Q_OBJECT
 public:
  static constexpr int kTimerMs = 250;

  // temporaryFiles: where SubScript writes (the list of opened copies).
  CAutoFillController(platform::Desktop& desktop, platform::Keyboard& keyboard,
                      CAutoFillViewHooks hooks, CTemporaryFileList* temporaryFiles,
                      QObject* parent = nullptr);
  ~CAutoFillController() override;

  void SetDocument(CMainDoc* doc);
  CMainDoc* Document() const { return m_monitor.Document(); }

  // The idle step: a scan when one is due.
  void OnIdle();
  // Timer 1: the pending fill and the delayed fills that are due.
  void OnTimer();
  // "Reset AutoFill".
  void Reset() { m_monitor.Reset(); }
  // "&Test" of the AutoFill page: starts the setting on the window at once.
  FillResult TestRun(const CAutoFillData& setting, CWindowInfo& target, CEntry& entry);

  // Whether a script is running (the tray shows it).
  bool IsScriptRunning() const { return m_scriptsRunning > 0; }

  CAutoFillMonitor& Monitor() { return m_monitor; }
  platform::Desktop& GetDesktop() const { return m_desktop; }
  platform::Keyboard& GetKeyboard() const { return m_keyboard; }

  // --- IAutoFillHost --------------------------------------------------------------
  bool ShowScriptMessage(const CWindowInfo& target, std::u16string_view text,
                         int closeAfterSeconds) override;
  std::optional<SecureString> SelectCharacters(const CWindowInfo& target, std::u16string_view text,
                                               int count) override;
  void SelectEntry(int32_t entryId, std::u16string_view path) override;
  void ShowScriptError(std::u16string_view message) override;
  bool WaitForProcess(IExternalProcess& process) override;
  bool Sleep(int milliseconds) override;
  bool ConfirmStart(const CWindowInfo& target, CEntry& entry, bool allowGotoEntry) override;
  std::optional<std::size_t> ChooseCandidate(
      const CWindowInfo& target, std::span<const CAutoFillCandidate> candidates) override;
  void ShowEntry(CEntry& entry) override;
  void AfterFill() override;
  void ScriptRunning(bool running) override;
  bool IsLocked() const override;
  bool IsAutoFillEnabled() const override;
  bool IsMainWindowFree() const override;

 private:
  QWidget* MainWindow() const;

  platform::Desktop& m_desktop;
  platform::Keyboard& m_keyboard;
  CAutoFillViewHooks m_hooks;
  CAutoFillMonitor m_monitor;
  QTimer m_timer;
  QElapsedTimer m_clock;
  // While a script runs the program is not locked automatically.
  int m_scriptsRunning = 0;
  std::unique_ptr<CNoLockScope> m_noLock;
};

}  // namespace quillock
