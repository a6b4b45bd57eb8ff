#pragma once
// CLockController: locking, unlocking, auto-lock and the tray icon of the
// main window. A part of the main view (view_part.h) with the commands Lock
// Application, Unlock Application and Open application; it decides on the
// requests of the lock sources (idle time, screen saver, session lock,
// suspend, minimise, device removal) by the options. While the program is
// locked the view runs no other command.
//
// Locked means: the open dialogs are closed, the tree and the right pane are
// empty, the document's key object has discarded its cipher (nothing can be
// decrypted until the master password is entered again), our text is gone
// from the clipboard and the windows are hidden. With a tray they stay
// hidden until the user unlocks from the tray; without one (a desktop with
// no notification area) they are minimised instead, and restoring one asks
// for the password. Files without a master password are never locked.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "shell/lock/lock_source.h"
#include "shell/mainwindow/view_part.h"

class QMenu;
class QWidget;

namespace quillock {

namespace platform {
class IdleTime;
}

class CAutoLockDlg;
class CDeviceRemovalSource;
class CEnterPasswordDlg;
class CIdleLockSource;
class CMainDoc;
class CMainView;
class CMinimizeLockSource;
class CScreenSaverLockSource;
class CTheApp;
class CTrayHandler;

class CLockController : public QObject, public CViewPart {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTickInterval{250};

  CLockController(CMainView& view, CTheApp& app);
  ~CLockController() override;

  // CViewPart: Lock Application, Unlock Application, Open application.
  bool Handles(int id) const override;
  // Whether a command may run now: while locked only the lock's commands,
  // minimising and Exit do.
  bool Allows(int id) const;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // --- sources ----------------------------------------------------------------
  // The constructor makes the sources that need no desktop service: the idle
  // time of this program's input, and minimising.
  // The desktop's sources: the desktop's idle time (the X server's, which
  // the application's desktop gives; it must outlive this object) in place
  // of the first, the screen saver, the session lock and suspend through
  // D-Bus, and device removal. The application adds them at start on a real
  // desktop; each one whose service is missing stays silent.
  void AddDesktopSources(platform::IdleTime* desktopIdle);
  // Takes a source (tests add fakes). A CIdleLockSource replaces the current
  // one.
  void AddSource(std::unique_ptr<CLockSource> source);
  QList<CLockSource*> Sources() const { return m_sources; }
  CIdleLockSource* IdleSource() const { return m_idle; }

  // --- locking ----------------------------------------------------------------
  bool IsLocked() const { return m_locked; }
  // Lock: with `ask`, open dialogs are announced by CAutoLockDlg first and
  // Cancel there keeps the program unlocked. True when locked afterwards.
  bool Lock(bool ask);
  // Unlock with the master password. showWindow: also show the window
  // (tray double click, "Open application"); without it the program stays in
  // the tray ("Unlock Application"). True when unlocked afterwards.
  bool Unlock(bool showWindow);
  // "Open application": unlocks (with the window) or, when not locked, shows
  // the window hidden in the tray.
  void OpenApplication();
  // The unlock dialog while it is shown.
  CEnterPasswordDlg* UnlockDialog() const { return m_unlockDialog; }
  // The count-down dialog while it is shown.
  CAutoLockDlg* CountdownDialog() const { return m_countdownDialog; }

  // The document was replaced or opened: watched files, auto-lock, tray.
  void DocumentChanged();
  // Input to the program: auto-lock starts again.
  void Rearm();
  // The time until auto-lock; nothing while it is not armed.
  std::optional<std::chrono::milliseconds> AutoLockTimeLeft() const;
  // Whether the document can be locked (it has a master password).
  bool CanLock() const;

  // --- tray ---------------------------------------------------------------------
  // Null until the first minimise to the tray or lock.
  CTrayHandler* Tray() const { return m_tray.get(); }
  // The tray's menu, rebuilt each time it opens.
  QMenu* TrayMenu() const { return m_trayMenu.get(); }
  void RebuildTrayMenu();
  void UpdateTray();

  // --- hooks ----------------------------------------------------------------------
  // Whether an AutoFill script is running (the tray shows it).
  void SetAutoFillRunningQuery(std::function<bool()> query) {
    m_autoFillRunning = std::move(query);
  }
  // The count-down of CAutoLockDlg (tests shorten it).
  void SetCountdown(std::chrono::milliseconds countdown) { m_countdown = countdown; }
  // What one unit of "AutoLockTime" is: a minute (tests shorten it).
  void SetAutoLockUnit(std::chrono::milliseconds unit) { m_autoLockUnit = unit; }

  // One tick of the 250-millisecond timer (tests call it directly).
  void Tick();

 signals:
  void lockedChanged(bool locked);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnLockRequested(LockReason reason);
  void HandleRequest(LockReason reason);
  void MinimizeToTray(QWidget* window);
  void DeviceRemoved(bool fileGone);
  void HideWindows();
  void ShowWindow();
  void KeepHidden();
  void ArmIdleSource();
  void WatchDocumentFiles();
  CTrayHandler* EnsureTray();
  CMainDoc* Document() const;
  QWidget* Frame() const;
  QWidget* Compact() const;
  QString DocumentTitle() const;

  CTheApp& m_app;
  QList<CLockSource*> m_sources;
  CIdleLockSource* m_idle = nullptr;
  CMinimizeLockSource* m_minimize = nullptr;
  CDeviceRemovalSource* m_device = nullptr;
  QString m_watchedFile;

  bool m_locked = false;
  bool m_locking = false;
  bool m_activity = false;
  bool m_unlockPromptPending = false;
  bool m_saidNoTray = false;
  CEnterPasswordDlg* m_unlockDialog = nullptr;  // while shown (it lives on the stack)
  CAutoLockDlg* m_countdownDialog = nullptr;
  std::chrono::milliseconds m_countdown;
  std::chrono::milliseconds m_autoLockUnit = std::chrono::minutes(1);

  std::unique_ptr<CTrayHandler> m_tray;
  std::unique_ptr<QMenu> m_trayMenu;
  std::function<bool()> m_autoFillRunning;
  QTimer m_timer;
  QElapsedTimer m_clock;
};

}  // namespace quillock
