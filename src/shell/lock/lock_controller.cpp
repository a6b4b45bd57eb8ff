/*
 * Locks and unlocks the open document, and runs auto-lock and the tray icon for the main view. A
 * 250-millisecond timer drives Tick: it turns input seen by the event filter into a restart of the
 * idle time, keeps the idle limit and the watched files up to date, keeps the windows hidden while
 * locked, and polls every source. The sources' lockRequested signals come to OnLockRequested and
 * then HandleRequest, which weighs each reason against the options before it calls Lock. Lock and
 * Unlock share m_locked and m_locking with the tray menu, and both end by refreshing the tray and
 * emitting lockedChanged.
 */
#include "shell/lock/lock_controller.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QMenu>

#include "framework/no_lock.h"
#include "framework/paths.h"
#include "model/main_doc.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/clipboard_guard.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/lock/auto_lock_dlg.h"
#include "shell/lock/device_removal_source.h"
#include "shell/lock/enter_password_dlg.h"
#include "shell/lock/idle_lock_source.h"
#include "shell/lock/logind_sources.h"
#include "shell/lock/minimize_source.h"
#include "shell/lock/open_dialogs.h"
#include "shell/lock/screen_saver_source.h"
#include "shell/lock/tray_handler.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "storage/enc_algorithm.h"

namespace quillock {
namespace {

constexpr uint32_t kIdOpenApplication = 20029;  // "Open application"
constexpr uint32_t kIdExit = 20030;             // "E&xit"
constexpr uint32_t kIdLock = 20103;             // "Lock Application"
constexpr uint32_t kIdUnlock = 20104;           // "Unlock Application"
constexpr uint32_t kIdQuickAccess = 20164;      // "Quick Access"
constexpr uint32_t kIdNew = 20165;              // "New"
// The question after a device removal is put together from three texts:
// "The device which contains ... has been removed.", then what can be
// saved, then the note that the program is locked.
constexpr uint32_t kIdDeviceRemoved = 21707;
constexpr uint32_t kIdCannotSaveThere = 21708;
constexpr uint32_t kIdSaveNow = 21709;
constexpr uint32_t kIdLockedNote = 21710;
constexpr uint32_t kIdNoTray = 21711;  // "The desktop has no notification area ..."
// Left edge of a window placed off the screen on purpose.
constexpr int kOffScreenLeft = -2000;

// The program's own executable; it is the first file handed to the device-removal source.
QString ProgramFile() {
  return QCoreApplication::applicationFilePath();
}

}  // namespace

// The sources made here need no desktop service; AddDesktopSources replaces the idle source later
// and adds the rest.
CLockController::CLockController(CMainView& view, CTheApp& app)
    : CViewPart(view), m_app(app), m_countdown(CAutoLockDlg::kCountdown) {
  m_clock.start();
  // No desktop idle time: only input to this program, reported by Rearm, counts until
  // AddDesktopSources gives a desktop one.
  AddSource(std::make_unique<CIdleLockSource>(nullptr));
  // The minimise source reacts only to the main frame or the compact window, not to dialogs.
  AddSource(std::make_unique<CMinimizeLockSource>(
      [this](QWidget* window) { return window == Frame() || (Compact() && window == Compact()); }));
  // Input anywhere in the program is activity.
  qApp->installEventFilter(this);
  // Tick does all the polling, so the state can lag by up to one interval.
  m_timer.setInterval(static_cast<int>(kTickInterval.count()));
  connect(&m_timer, &QTimer::timeout, this, &CLockController::Tick);
  m_timer.start();
}

// qApp may already be gone at shutdown. Clearing the menu deletes the text actions it owns, whose
// lambdas capture this.
CLockController::~CLockController() {
  if (qApp) qApp->removeEventFilter(this);
  if (m_trayMenu) m_trayMenu->clear();
}

// --- commands -------------------------------------------------------------------

bool CLockController::Handles(int id) const {
  return id == cmd::kLock || id == cmd::kUnlock || id == cmd::kOpenApplication;
}

bool CLockController::Allows(int id) const {
  // Handles(id) lets the lock's own commands through while locked, so the user can still unlock or
  // open the application.
  return !m_locked || Handles(id) || id == cmd::kExit || id == cmd::kMinimize;
}

bool CLockController::CanExecute(int id) const {
  // All three commands are disabled while no document is open.
  if (!HasDocument()) return false;
  switch (id) {
    case cmd::kLock:
      return !m_locked && CanLock();
    case cmd::kUnlock:
      return m_locked;
    default:
      return true;
  }
}

void CLockController::Execute(int id) {
  switch (id) {
    case cmd::kLock:
      Lock(true);
      break;
    case cmd::kUnlock:
      Unlock(false);
      break;
    default:
      // Handles admits only one further id, so Open application is the only command that ends up
      // here.
      OpenApplication();
      break;
  }
}

// --- sources --------------------------------------------------------------------

void CLockController::AddDesktopSources(platform::IdleTime* desktopIdle) {
  AddSource(std::make_unique<CIdleLockSource>(desktopIdle));
  AddSource(std::make_unique<CScreenSaverLockSource>(QDBusConnection::sessionBus()));
  AddSource(std::make_unique<CSessionLockSource>(QDBusConnection::systemBus()));
  AddSource(std::make_unique<CSuspendLockSource>(QDBusConnection::systemBus()));
  AddSource(std::make_unique<CDeviceRemovalSource>());
}

// Ownership passes to Qt: the controller becomes the parent and deletes the source with itself.
void CLockController::AddSource(std::unique_ptr<CLockSource> owned) {
  CLockSource* source = owned.release();
  source->setParent(this);
  if (auto* idle = qobject_cast<CIdleLockSource*>(source)) {
    // Only one idle source and one device source are kept. The old one is removed from m_sources
    // before it is deleted, so Tick never touches a freed source.
    if (m_idle) {
      m_sources.removeOne(m_idle);
      delete m_idle;
    }
    m_idle = idle;
  } else if (auto* device = qobject_cast<CDeviceRemovalSource*>(source)) {
    if (m_device) {
      m_sources.removeOne(m_device);
      delete m_device;
    }
    m_device = device;
    // A value unequal to any watched file, including the empty one, so the next WatchDocumentFiles
    // sees a change and hands the files to the new source.
    m_watchedFile = QStringLiteral("?");  // noted again at the next tick
  } else if (auto* minimize = qobject_cast<CMinimizeLockSource*>(source)) {
    m_minimize = minimize;
  }
  m_sources << source;
  connect(source, &CLockSource::lockRequested, this, &CLockController::OnLockRequested);
  // A new idle source gets the current limit at once instead of waiting for the next tick.
  ArmIdleSource();
}

// --- state ------------------------------------------------------------------------

CMainDoc* CLockController::Document() const {
  return m_view.Document();
}

QWidget* CLockController::Frame() const {
  return m_view.window();
}

QWidget* CLockController::Compact() const {
  return m_view.CompactWindow();
}

QString CLockController::DocumentTitle() const {
  // The frame may be a window that is not a CMainFrame; then the tray gets an empty title.
  auto* frame = qobject_cast<CMainFrame*>(Frame());
  return frame ? frame->DocumentTitle() : QString();
}

bool CLockController::CanLock() const {
  const CMainDoc* doc = Document();
  // A key object without a cipher means the file has no master password, so there is nothing to
  // lock.
  return doc && doc->GetKeyObject().GetType() != kCipherNone;
}

void CLockController::DocumentChanged() {
  // The flag is cleared only when it was set, so lockedChanged(false) is emitted once per change.
  if (m_locked) {
    // A new document is never locked.
    m_locked = false;
    emit lockedChanged(false);
  }
  WatchDocumentFiles();
  Rearm();
  UpdateTray();
}

// SetWatchedFiles is called only when the path changes, although Tick calls this at every tick.
// With no document or an unsaved one the file is empty.
void CLockController::WatchDocumentFiles() {
  const CMainDoc* doc = Document();
  const QString file =
      doc && !doc->GetPath().empty() ? ToQString(FromFsPath(doc->GetPath())) : QString();
  if (file == m_watchedFile) return;
  m_watchedFile = file;
  if (m_device) m_device->SetWatchedFiles(ProgramFile(), file);
}

// Example: autoLock on, autoLockTime 5, unit one minute gives a limit of 300000 ms. The source is
// disarmed while locked, with the option off, with a time of 0 or less, or without a master
// password.
void CLockController::ArmIdleSource() {
  if (!m_idle) return;
  const CAppOptions& options = m_app.Options();
  if (!m_locked && options.autoLock && options.autoLockTime > 0 && CanLock())
    m_idle->SetLimit(m_autoLockUnit * options.autoLockTime);
  else
    m_idle->SetLimit(std::nullopt);
}

void CLockController::Rearm() {
  // The limit is set first, so NoteActivity restarts the count against the current limit.
  ArmIdleSource();
  if (m_idle) m_idle->NoteActivity();
}

std::optional<std::chrono::milliseconds> CLockController::AutoLockTimeLeft() const {
  return m_idle ? m_idle->TimeLeft() : std::nullopt;
}

// Only raises a flag; the restart waits for the next tick, so many events cost one Rearm per
// interval. The event is passed on, never consumed.
bool CLockController::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      m_activity = true;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void CLockController::Tick() {
  // Activity is applied before the sources' Tick, so input within the last interval keeps the idle
  // source from asking for a lock.
  if (m_activity) {
    m_activity = false;
    Rearm();
  }
  ArmIdleSource();  // the options may have changed
  WatchDocumentFiles();
  // While locked, a window brought back by the window manager or task bar is hidden again, or its
  // restore leads to the password prompt.
  if (m_locked) KeepHidden();
  for (CLockSource* source : m_sources) source->Tick();
  // Last, so the tray shows the state after any lock this tick caused directly.
  UpdateTray();
}

// --- requests of the sources ----------------------------------------------------------

void CLockController::OnLockRequested(LockReason reason) {
  // Suspend and removal are handled inside the signal. Idle, screen saver and minimise requests
  // are queued, so Lock's count-down dialog does not run inside a source's Tick.
  switch (reason) {
    case LockReason::Suspend:
    case LockReason::SessionLock:
    case LockReason::FileDeviceRemoved:
    case LockReason::ProgramDeviceRemoved:
      // At once: the system may be going to sleep, the device is gone.
      HandleRequest(reason);
      break;
    default:
      // Posted, as the view's timer posts the Lock command.
      QMetaObject::invokeMethod(
          this, [this, reason] { HandleRequest(reason); }, Qt::QueuedConnection);
      break;
  }
}

void CLockController::HandleRequest(LockReason reason) {
  const CAppOptions& options = m_app.Options();
  // Lock holds a CNoLockScope, and any other holder does the same, so automatic requests that
  // arrive during a lock or in such a scope are dropped. The Command reason ignores this.
  const bool automaticAllowed = CNoLockScope::Count() == 0 && !m_locking;
  switch (reason) {
    case LockReason::Command:
      Lock(true);
      break;
    case LockReason::Idle:
      if (!m_locked && automaticAllowed && options.autoLock) {
        // A failed lock (count-down cancelled, or a dialog closed the file) restarts the idle
        // time; without it the idle source would ask again at every tick.
        if (!Lock(true)) Rearm();
      }
      break;
    case LockReason::ScreenSaver:
    case LockReason::SessionLock:
      if (!m_locked && automaticAllowed && options.screenSaverLock) Lock(true);
      break;
    case LockReason::Suspend:
      // A count-down in progress gives way: the lock happens now.
      if (m_countdownDialog) m_countdownDialog->accept();
      // No count-down is shown and the options are not asked: suspend always locks.
      if (!m_locked && !m_locking) Lock(false);
      break;
    case LockReason::Minimize: {
      QWidget* window = m_minimize ? m_minimize->LastMinimized() : nullptr;
      // The request was queued, so the window may have been restored in the meantime; then nothing
      // happens.
      if (!window || !window->isMinimized()) break;
      if (options.minimizeType == CAppOptions::kMinimizeToTray)
        MinimizeToTray(window);
      else if (options.minimizeType == CAppOptions::kMinimizeLock && !m_locked && automaticAllowed)
        Lock(true);
      break;
    }
    case LockReason::FileDeviceRemoved:
    case LockReason::ProgramDeviceRemoved:
      DeviceRemoved(reason == LockReason::FileDeviceRemoved);
      break;
  }
}

void CLockController::MinimizeToTray(QWidget* window) {
  if (!CTrayHandler::IsTrayAvailable()) {
    // The window stays minimised in the task bar; that is said once.
    if (!m_saidNoTray) {
      m_saidNoTray = true;
      MessageBox(nullptr, LoadQString(kIdNoTray), QMessageBox::Ok, QMessageBox::Information);
    }
    return;
  }
  // The tray exists before the window is hidden, so the hidden window can be reached again.
  EnsureTray();
  window->hide();
  UpdateTray();
}

void CLockController::DeviceRemoved(bool fileGone) {
  if (!Document()) return;
  // Lock without a count-down, since the device is already gone.
  Lock(false);
  CMainDoc* doc = Document();
  // Saving needs the document unlocked, so a Yes still needs the master password. Cancelling the
  // password dialog skips the save.
  if (doc->IsModified() && doc->CanSave()) {
    const QString text = LoadQString(kIdDeviceRemoved) +
                         LoadQString(fileGone ? kIdCannotSaveThere : kIdSaveNow) +
                         LoadQString(kIdLockedNote);
    if (MessageBox(nullptr, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) ==
            QMessageBox::Yes &&
        Unlock(false)) {
      // When the file's own device is gone, saving in place is impossible, so the user must choose
      // another place.
      if (fileGone)
        m_app.OnFileSaveAs();
      else
        m_app.OnFileSave();
    }
  }
  // The program ends after every removal that concerns it; what was not
  // saved now is given up.
  if (Document()) Document()->SetModifiedFlag(false);
  // Exit is queued so the message box and this call unwind before the application closes.
  QMetaObject::invokeMethod(
      &m_app, [app = &m_app] { app->OnAppExit(); }, Qt::QueuedConnection);
}

// --- lock and unlock -----------------------------------------------------------------------

bool CLockController::Lock(bool ask) {
  // Locking an already locked program only hides the windows again and counts as success.
  if (m_locked) {
    HideWindows();
    return true;
  }
  // m_locking guards against re-entry from requests handled during the count-down dialog's event
  // loop.
  if (m_locking || !CanLock()) return false;
  CNoLockScope noLock;
  m_locking = true;
  // The main frame and the compact window are kept open; only other dialogs are closed.
  const QList<QWidget*> excluded = {Frame(), Compact()};
  QList<QPointer<QWidget>> open = CollectOpenDialogs(excluded);
  // The count-down is shown only when dialogs are open and asking was requested; otherwise they
  // are closed at once.
  if (!open.isEmpty() && ask) {
    CAutoLockDlg countdown(nullptr, m_countdown);
    m_countdownDialog = &countdown;
    const int result = countdown.exec();
    m_countdownDialog = nullptr;
    if (result != QDialog::Accepted) {
      m_locking = false;
      Rearm();
      return false;
    }
    // Dialogs may have opened or closed while the count-down ran, so they are collected again.
    open = CollectOpenDialogs(excluded);
  }
  CloseForAutoLock(open);
  m_locking = false;
  // m_locking is already cleared here, so later requests are not shut out after this early return.
  if (!Document() || !CanLock()) return false;  // a dialog closed the file

  if (CTrayHandler::IsTrayAvailable()) EnsureTray();
  m_locked = true;
  m_view.SetLocked(true);
  Document()->LockKey();
  CClipboardGuard::Instance().EmptyIfOurs();
  // m_locked is already true, so this disarms the idle source while locked.
  ArmIdleSource();
  HideWindows();
  UpdateTray();
  emit lockedChanged(true);
  return true;
}

// When not locked there is no password to ask; the window is shown if requested, and the result is
// true.
bool CLockController::Unlock(bool showWindow) {
  if (!m_locked) {
    if (showWindow) ShowWindow();
    return true;
  }
  // A second request while the password dialog is shown brings it forward and reports failure
  // instead of opening another.
  if (m_unlockDialog) {
    m_unlockDialog->raise();
    m_unlockDialog->activateWindow();
    return false;
  }
  // The dialog checks each password through the document's UnlockKey; a missing document counts as
  // a wrong password.
  CEnterPasswordDlg dialog([this](std::u16string_view password) {
    CMainDoc* doc = Document();
    return doc && doc->UnlockKey(password);
  });
  m_unlockDialog = &dialog;
  const int result = dialog.exec();
  m_unlockDialog = nullptr;
  // The dialog's own exit result ends the program by a queued exit and leaves it locked.
  if (result == CEnterPasswordDlg::kExit) {
    QMetaObject::invokeMethod(
        &m_app, [app = &m_app] { app->OnAppExit(); }, Qt::QueuedConnection);
    return false;
  }
  // On cancel the result reports whether the program got unlocked by another path, for example
  // DocumentChanged while the dialog ran.
  if (result != QDialog::Accepted || !m_locked) return !m_locked;
  m_locked = false;
  m_view.SetLocked(false);
  if (showWindow) ShowWindow();
  // The idle time starts from the unlock, not from before the lock.
  Rearm();
  UpdateTray();
  emit lockedChanged(false);
  return true;
}

void CLockController::OpenApplication() {
  Unlock(true);
}

void CLockController::HideWindows() {
  // The compact window takes precedence when it exists; the other window is dealt with by
  // KeepHidden at the next tick.
  QWidget* window = Compact() ? Compact() : Frame();
  if (!window) return;
  if (CTrayHandler::IsTrayAvailable()) {
    window->hide();
  } else {
    // Without a tray a hidden window could not be found again.
    window->showMinimized();
  }
}

void CLockController::KeepHidden() {
  const bool tray = CTrayHandler::IsTrayAvailable();
  for (QWidget* window : {Frame(), Compact()}) {
    if (!window || !window->isVisible()) continue;
    if (tray) {
      window->hide();
    } else if (!window->isMinimized() && !m_unlockDialog && !m_unlockPromptPending) {
      // Restored from the task bar: the password first.
      m_unlockPromptPending = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            m_unlockPromptPending = false;
            // A cancelled prompt minimises the windows again while still locked, so the next
            // restore asks again.
            if (m_locked && !Unlock(true) && m_locked) HideWindows();
          },
          Qt::QueuedConnection);
    }
  }
}

void CLockController::ShowWindow() {
  QWidget* window = Compact() ? Compact() : Frame();
  if (!window) return;
  // A frame left far off the screen on purpose gets its saved placement back before it is shown.
  if (window == Frame() && window->x() < kOffScreenLeft)
    settings::RestoreWindowPlacement(window, QStringLiteral("MainFrame"));
  // The minimised bit is cleared first; show alone would leave a minimised window minimised.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

// --- tray ---------------------------------------------------------------------------------

CTrayHandler* CLockController::EnsureTray() {
  // Created once, at the first lock or minimise to the tray; later calls return the same handler.
  if (m_tray) return m_tray.get();
  m_tray = std::make_unique<CTrayHandler>();
  m_trayMenu = std::make_unique<QMenu>();
  // The menu is rebuilt each time it opens, so it matches the locked state and the document at
  // that moment.
  connect(m_trayMenu.get(), &QMenu::aboutToShow, this, &CLockController::RebuildTrayMenu);
  RebuildTrayMenu();
  m_tray->SetMenu(m_trayMenu.get());
  // A single click on the tray counts as input and restarts the idle time at the next tick.
  connect(m_tray.get(), &CTrayHandler::clicked, this, [this] { m_activity = true; });
  connect(m_tray.get(), &CTrayHandler::doubleClicked, this, [this] {
    // Not while another dialog of the program is open.
    if (!QApplication::activeModalWidget()) OpenApplication();
  });
  return m_tray.get();
}

void CLockController::RebuildTrayMenu() {
  if (!m_trayMenu) return;
  QMenu* menu = m_trayMenu.get();
  menu->clear();
  // clear removes the actions but not the submenus made by addMenu, which stay children of the
  // menu, so they are deleted here.
  for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
  auto* frame = qobject_cast<CMainFrame*>(Frame());
  QAction* open = menu->addAction(LoadQString(kIdOpenApplication));
  connect(open, &QAction::triggered, this, &CLockController::OpenApplication);
  menu->setDefaultAction(open);
  // While locked only Open, Unlock and Exit are offered; the frame's commands need the unlocked
  // document.
  if (m_locked) {
    connect(menu->addAction(LoadQString(kIdUnlock)), &QAction::triggered, this,
            [this] { Unlock(false); });
  } else {
    if (CanLock()) {
      connect(menu->addAction(LoadQString(kIdLock)), &QAction::triggered, this,
              [this] { Lock(true); });
    }
    if (frame) {
      menu->addSeparator();
      // Command states are refreshed first, so the frame's actions added below show whether they
      // can run now.
      frame->UpdateCommandStates();
      frame->FillNewMenu(menu->addMenu(LoadQString(kIdNew)));
      menu->addAction(frame->Action(cmd::kEnableAutoFill));
      menu->addAction(frame->Action(cmd::kResetAutoFill));
      frame->AddQuickAccessItems(menu->addMenu(LoadQString(kIdQuickAccess)));
    }
  }
  menu->addSeparator();
  connect(menu->addAction(LoadQString(kIdExit)), &QAction::triggered, &m_app,
          [app = &m_app] { app->OnAppExit(); });
  // Nothing happens while another dialog of the program is open.
  if (QApplication::activeModalWidget()) {
    for (QAction* action : menu->actions()) action->setEnabled(false);
  }
}

void CLockController::UpdateTray() {
  if (!m_tray) return;
  const auto left = AutoLockTimeLeft();
  // The AutoFill query is optional and is called only when set. The time left goes as a count of
  // milliseconds, and the clock gives the time since the controller was made.
  m_tray->SetState(ComputeTrayState(m_locked, m_autoFillRunning && m_autoFillRunning(),
                                    left ? std::optional<qint64>(left->count()) : std::nullopt,
                                    CanLock(), DocumentTitle(), m_clock.elapsed()));
}

}  // namespace quillock
