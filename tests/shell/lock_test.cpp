// Locking the running program: auto-lock after the idle time, the unlock
// dialog with wrong and right passwords, open dialogs closed by the lock,
// the lock sources and what the options make of them, the tray and its
// menu, the clipboard routine and the decoy keystrokes of password fields.
#include <sys/mount.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QtTest>

#include "app_test_support.h"
#include "framework/no_lock.h"
#include "framework/positions.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "platform/idle_time.h"
#include "platform/sim/sim_keyboard.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/common/clipboard_guard.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/key_noise.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/lock/auto_lock_dlg.h"
#include "shell/lock/device_removal_source.h"
#include "shell/lock/enter_password_dlg.h"
#include "shell/lock/idle_lock_source.h"
#include "shell/lock/lock_controller.h"
#include "shell/lock/tray_handler.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/view_tree_edit.h"

using namespace quillock;
using namespace quillock::test;
using namespace std::chrono_literals;

namespace {

// The desktop's idle time as the test sets it.
class FakeIdleTime : public platform::IdleTime {
 public:
  // The pointer is read again on every call, so changing the test's variable changes the idle time
  // the next check sees; nullopt stands for no reading.
  explicit FakeIdleTime(std::optional<std::chrono::milliseconds>* idle) : m_idle(idle) {}
  std::optional<std::chrono::milliseconds> SinceLastInput() override { return *m_idle; }

 private:
  // Not owned: the pointed-to optional must outlive this object.
  std::optional<std::chrono::milliseconds>* m_idle;
};

// A source whose event the test fires.
class FakeSource : public CLockSource {
 public:
  QString Name() const override { return QStringLiteral("fake"); }
  bool IsAvailable() const override { return true; }
  // Emits the source's lock request with the given reason, as a real source would.
  void Fire(LockReason reason) { emit lockRequested(reason); }
};

std::filesystem::path Fs(const QString& path) {
  // Converts through toStdString, which gives UTF-8 bytes.
  return std::filesystem::path(path.toStdString());
}

// Everything a test needs: a password file with the sample tree (password
// "pw" unless the file has none), the running program on it, a tray.
struct Running {
  // `at`: where the file is made (empty: in the test's configuration folder).
  explicit Running(uint32_t cipher = 2, const QString& at = QString()) {
    // The tray counts as available for every Running. The destructor hands the choice back by
    // clearing the override.
    CTrayHandler::SetTrayAvailableForTests(true);
    file = at.isEmpty() ? config.Path(QStringLiteral("lock.kvault")) : at;
    {
      // Saved and closed again: an open document keeps others from writing the file.
      CMainDoc doc;
      // Cipher 5 makes a file with an empty password; every other cipher uses "pw".
      doc.NewDocument(cipher, cipher == 5 ? u"" : u"pw", true);
      doc.SaveAs(Fs(file));
    }
    AnswerStartup(app);
    started = app.InitInstance({file});
    // When start fails, the rest is skipped and tests check started first.
    if (!started) return;
    frame()->show();
    // The lock count-down is shortened to 300 ms so a lock requested in a test finishes quickly.
    locker()->SetCountdown(300ms);
  }
  ~Running() { CTrayHandler::SetTrayAvailableForTests(std::nullopt); }

  CMainFrame* frame() const { return app.Frame(); }
  CMainView* view() const { return app.Frame()->View(); }
  CLockController* locker() const { return view()->Locker(); }
  CMainDoc* doc() const { return app.Document(); }
  CEntry* Hotmail() const { return doc()->FindEntryByBarPath(u"Internet | Hotmail"); }
  int TopLevelRows() const { return view()->TreeModel()->rowCount(); }

  // Answers the next unlock dialog with the passwords in turn.
  void AnswerUnlock(QStringList passwords, QList<int>* waits = nullptr) {
    // The passwords are captured by value because the handler runs later, inside the dialog's
    // modal loop. Retry waits are recorded, not slept, and the loop stops as soon as the dialog
    // hides after success or the last allowed try.
    WhenModal<CEnterPasswordDlg>([passwords, waits](CEnterPasswordDlg* dlg) {
      dlg->Retries().SetWaitFunction([waits](int seconds) {
        if (waits) *waits << seconds;
      });
      for (const QString& password : passwords) {
        if (!dlg->isVisible()) break;
        dlg->PasswordField()->Edit()->setText(password);
        dlg->OkButton()->click();
      }
    });
  }

  // Temporary configuration folder that Running's file and the program's settings live in.
  TempConfig config;
  MessageRecorder messages;
  QString file;
  CTheApp app;
  bool started = false;
};

}  // namespace

class LockTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  void IdleTimeLocksAndOnlyTheRightPasswordUnlocks();
  void FourWrongPasswordsKeepTheProgramLocked();
  void LockClosesTheEntryEditorAndAMessageBox();
  void CancelInTheCountdownKeepsTheProgramUnlocked();
  void SourcesLockAsTheOptionsSay();
  void RemovedDeviceLocksAndEndsTheProgram();
  void UnmountingTheFilesDeviceLocksAndEndsWithoutAQuestion();
  void MinimizingFollowsTheMinimizeType();
  void FileWithoutMasterPasswordIsNeverLocked();
  void StartTypeLockedStartsLocked();
  void TrayStateFollowsTheProgram();
  void TrayMenuCommands();
  void ClipboardIsEmptiedOnlyWhileItHoldsOurText();
  void PasswordFieldTypesAndDropsDecoys();
};

void LockTest::IdleTimeLocksAndOnlyTheRightPasswordUnlocks() {
  // The desktop's idle time outlives the program, as the application's does.
  std::optional<std::chrono::milliseconds> desktopIdle = 0ms;
  FakeIdleTime fakeIdle(&desktopIdle);
  Running run;
  QVERIFY(run.started);
  // The locker polls the idle source through the fake, so only desktopIdle decides whether the
  // user counts as idle.
  run.locker()->AddSource(std::make_unique<CIdleLockSource>(&fakeIdle));
  run.locker()->SetAutoLockUnit(10ms);
  run.app.Options().autoLock = 1;
  // The auto-lock time counts in units set above: 20 × 10 ms = 200 ms.
  run.app.Options().autoLockTime = 20;  // 200 ms here
  CEntry* hotmail = run.Hotmail();
  QVERIFY(run.view()->SelectEntryById(hotmail->GetId()));
  const int32_t selected = run.view()->SelectedId();

  // Input in another program keeps the program unlocked.
  QTest::qWait(400);
  QVERIFY(!run.locker()->IsLocked());
  QVERIFY(run.locker()->AutoLockTimeLeft().has_value());

  // Nobody touches anything: locked.
  desktopIdle = 10s;
  // With 10 s desktop idle, far over 200 ms, the next check locks. The key is locked, the tree is
  // emptied, the frame hidden and the tray shows the locked state.
  QTRY_VERIFY_WITH_TIMEOUT(run.locker()->IsLocked(), 2000);
  QVERIFY(run.doc()->IsKeyLocked());
  QCOMPARE(run.TopLevelRows(), 0);
  QVERIFY(!run.frame()->isVisible());
  QVERIFY(run.locker()->Tray() && run.locker()->Tray()->IsShown());
  QCOMPARE(run.locker()->Tray()->State().icon, tray::kLocked);
  QCOMPARE(run.locker()->Tray()->State().tooltip,
           QStringLiteral("Tarnwick Quillock [lock] (Locked)"));
  // The document cannot decrypt anything and stays hidden.
  QVERIFY(hotmail->GetName().empty());
  run.frame()->show();
  // A tick while locked hides a frame shown by someone else again, and no auto-lock time is
  // counted while locked.
  run.locker()->Tick();
  QVERIFY(!run.frame()->isVisible());
  QVERIFY(!run.locker()->AutoLockTimeLeft().has_value());

  // A wrong password, then the right one.
  desktopIdle = 0ms;
  QList<int> waits;
  run.AnswerUnlock({QStringLiteral("wrong"), QStringLiteral("pw")}, &waits);
  QVERIFY(run.locker()->Unlock(true));
  QCOMPARE(run.messages.texts.count(QStringLiteral("Password is not correct.")), 1);
  // One wrong try records a single wait of 0 seconds before the second try.
  QCOMPARE(waits, QList<int>{0});
  QVERIFY(!run.doc()->IsKeyLocked());
  QCOMPARE(hotmail->GetName().ToU16String(), u"Hotmail");
  QVERIFY(run.frame()->isVisible());
  QVERIFY(run.TopLevelRows() > 0);
  // Unlocking restores the selection held before the lock.
  QCOMPARE(run.view()->SelectedId(), selected);
  QVERIFY(run.locker()->Tray()->State().icon != tray::kLocked);
}

void LockTest::FourWrongPasswordsKeepTheProgramLocked() {
  Running run;
  QVERIFY(run.started);
  QVERIFY(run.locker()->Lock(true));
  QList<int> waits;
  run.AnswerUnlock({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                    QStringLiteral("d"), QStringLiteral("pw")},
                   &waits);
  QVERIFY(!run.locker()->Unlock(true));
  // Four wrong passwords end the dialog before "pw" is tried. Waits of 0, 1 and 2 seconds come
  // before tries two, three and four.
  QCOMPARE(waits, (QList<int>{0, 1, 2}));
  QCOMPARE(run.messages.texts.count(QStringLiteral("Password is not correct.")), 4);
  QVERIFY(run.locker()->IsLocked());
  QVERIFY(run.doc()->IsKeyLocked());
  QVERIFY(!run.frame()->isVisible());
  // Locked, no command but unlocking and leaving runs.
  run.frame()->UpdateCommandStates();
  // Every listed command is off while locked, only Exit stays on.
  for (int id : {cmd::kNew, cmd::kOpen, cmd::kSave, cmd::kEditEntry, cmd::kFind, cmd::kLock})
    QVERIFY2(!run.frame()->Action(id)->isEnabled(), qPrintable(QString::number(id)));
  QVERIFY(run.frame()->Action(cmd::kExit)->isEnabled());

  // "E&xit" in the unlock dialog ends the program.
  WhenModal<CEnterPasswordDlg>([](CEnterPasswordDlg* dlg) { dlg->ExitButton()->click(); });
  QVERIFY(!run.locker()->Unlock(true));
  // Exit goes through the normal shutdown, which stores the main window placement; its presence
  // shows the program ended.
  QTRY_VERIFY(AppPositions().ReadWindowPlacement(u"MainFrame").has_value());
}

void LockTest::LockClosesTheEntryEditorAndAMessageBox() {
  Running run;
  QVERIFY(run.started);
  CEntry* hotmail = run.Hotmail();
  QVERIFY(run.view()->SelectEntryById(hotmail->GetId()));
  int boxResult = -1;
  QString countdownLine;
  bool editorClosed = false;
  // Three nested modal loops: the entry editor, a message box opened from it, then the lock
  // command issued 50 ms later while both are open.
  WhenModal<CEditFrame>([&](CEditFrame* editor) {
    connect(editor, &QDialog::finished, [&] { editorClosed = true; });
    editor->NameField()->setText(QStringLiteral("Changed but not saved"));
    // Queued on the editor so the box's exec runs inside the editor's modal loop.
    QTimer::singleShot(0, editor, [&, editor] {
      QMessageBox box(QMessageBox::Question, QStringLiteral("Quillock"),
                      QStringLiteral("Delete everything?"), QMessageBox::Yes | QMessageBox::No,
                      editor);
      QTimer::singleShot(50, [&] {
        // F12 while both are open: the count-down announces the lock.
        WhenModal<CAutoLockDlg>(
            [&](CAutoLockDlg* countdown) { countdownLine = countdown->CountdownLine()->text(); });
        run.frame()->OnCommand(cmd::kLock);
      });
      boxResult = box.exec();
    });
  });
  // The lock closes the box with No and cancels the editor, so EditEntry returns false.
  QVERIFY(!run.view()->TreeEdit().EditEntry(hotmail));
  QVERIFY(editorClosed);
  QCOMPARE(boxResult, int(QMessageBox::No));
  QCOMPARE(countdownLine, QStringLiteral("Lock application in 1 second."));
  QVERIFY(run.locker()->IsLocked());
  QCOMPARE(run.TopLevelRows(), 0);
  // The editor was cancelled without asking: nothing was stored.
  run.AnswerUnlock({QStringLiteral("pw")});
  QVERIFY(run.locker()->Unlock(true));
  QCOMPARE(hotmail->GetName().ToU16String(), u"Hotmail");
  // The name typed in the editor was never stored, so the document is unmodified after unlocking.
  QVERIFY(!run.doc()->IsModified());
}

void LockTest::CancelInTheCountdownKeepsTheProgramUnlocked() {
  Running run;
  QVERIFY(run.started);
  // A 10 s count-down cannot run out while the test acts on the dialog.
  run.locker()->SetCountdown(10s);
  bool counting = false;
  bool stoppedByInput = false;
  bool lockedResult = true;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quillock"), QStringLiteral("Note"),
                  QMessageBox::Ok, run.frame());
  // The lock is requested from inside the box's modal loop, so the count-down dialog opens over an
  // already open dialog.
  QTimer::singleShot(0, [&] {
    WhenModal<CAutoLockDlg>([&](CAutoLockDlg* countdown) {
      counting = countdown->IsCountingDown() && !countdown->CountdownLine()->text().isEmpty();
      // Input stops the count-down; the dialog then waits for OK or Cancel.
      QTest::keyClick(countdown, Qt::Key_Shift);
      stoppedByInput = !countdown->IsCountingDown() && countdown->CountdownLine()->text().isEmpty();
      countdown->reject();
    });
    lockedResult = run.locker()->Lock(true);
    box.accept();
  });
  box.exec();
  QVERIFY(counting);
  QVERIFY(stoppedByInput);
  QVERIFY(!lockedResult);
  QVERIFY(!run.locker()->IsLocked());
  QVERIFY(!run.doc()->IsKeyLocked());
  QVERIFY(run.TopLevelRows() > 0);
}

void LockTest::SourcesLockAsTheOptionsSay() {
  Running run;
  QVERIFY(run.started);
  auto owned = std::make_unique<FakeSource>();
  FakeSource* source = owned.get();
  run.locker()->AddSource(std::move(owned));
  struct Case {
    LockReason reason;
    int screenSaverLock;
    bool noLockScope;
    bool locks;
  };
  // Screen saver and session lock follow the screenSaverLock option. A no-lock scope holds them
  // back, but suspend locks even with option 0 and the scope.
  const Case cases[] = {
      {LockReason::ScreenSaver, 0, false, false}, {LockReason::ScreenSaver, 1, false, true},
      {LockReason::SessionLock, 0, false, false}, {LockReason::SessionLock, 1, false, true},
      {LockReason::ScreenSaver, 1, true, false},  // e.g. an AutoFill script runs
      {LockReason::Suspend, 0, true, true},       // suspend always locks
  };
  for (const Case& c : cases) {
    run.app.Options().screenSaverLock = c.screenSaverLock;
    {
      std::optional<CNoLockScope> scope;
      if (c.noLockScope) scope.emplace();
      source->Fire(c.reason);
      // The wait stays inside the scope so whatever the request starts runs while the scope still
      // exists.
      QTest::qWait(20);
    }
    QCOMPARE(run.locker()->IsLocked(), c.locks);
    if (c.locks) {
      // Each locking case is unlocked again before the next case, so every case starts unlocked.
      run.AnswerUnlock({QStringLiteral("pw")});
      QVERIFY(run.locker()->Unlock(true));
    }
  }

  // Suspend does not ask: open dialogs are closed without a count-down.
  bool countdownShown = false;
  // The handler runs only if a count-down dialog appears within 500 ms. The 600 ms wait below
  // outlasts that window.
  IfModal<CAutoLockDlg>(
      [&](CAutoLockDlg* d) {
        countdownShown = true;
        d->reject();
      },
      500);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Quillock"), QStringLiteral("Go on?"),
                  QMessageBox::Yes | QMessageBox::No, run.frame());
  // Suspend is fired from inside the box's loop. The lock closes the box with No, and no
  // count-down is shown.
  QTimer::singleShot(0, [&] { source->Fire(LockReason::Suspend); });
  QCOMPARE(box.exec(), int(QMessageBox::No));
  QVERIFY(run.locker()->IsLocked());
  QTest::qWait(600);
  QVERIFY(!countdownShown);
}

void LockTest::RemovedDeviceLocksAndEndsTheProgram() {
  Running run;
  QVERIFY(run.started);
  const std::string folder = QFileInfo(run.file).absolutePath().toStdString();
  // Injected mount table: the file's folder lies on its own device, and everything else on the
  // root device.
  std::vector<platform::MountPoint> table = {{"/dev/root", "/", "ext4"},
                                             {"/dev/sdb1", folder, "vfat"}};
  auto owned = std::make_unique<CDeviceRemovalSource>([&table] { return table; });
  CDeviceRemovalSource* device = owned.get();
  run.locker()->AddSource(std::move(owned));
  // A tick reads the table, so the file's mount is known before the device is removed.
  run.locker()->Tick();
  QVERIFY(device->FileMount().has_value());
  QVERIFY(!device->ProgramMount().has_value());  // the program is on the root file system

  // The stick is pulled while the file is modified: locked, asked, ended.
  QVERIFY(run.view()->TreeEdit().ApplyRename(run.Hotmail(), QStringLiteral("Mail")));
  // Dropping the file's mount from the table looks like a removed device to the next Recheck.
  table.pop_back();
  run.messages.answer = QMessageBox::No;
  device->Recheck();
  QVERIFY(run.locker()->IsLocked());
  QVERIFY(run.doc()->IsKeyLocked());
  QVERIFY(run.messages.texts.last().startsWith(
      QStringLiteral("The device which contains the application or the password file has been "
                     "removed.\n\nThe current password file has been modified, but cannot be "
                     "saved to the original position.")));
  // The renamed, unsaved change is dropped: after the one warning the document is no longer
  // modified and the program ends.
  QVERIFY(!run.doc()->IsModified());
  // Exit follows without another question: the placement is stored on the way out.
  QTRY_VERIFY(AppPositions().ReadWindowPlacement(u"MainFrame").has_value());
  // Exactly one message: the removal notice. Exit asks nothing more.
  QCOMPARE(run.messages.texts.size(), 1);
}

void LockTest::UnmountingTheFilesDeviceLocksAndEndsWithoutAQuestion() {
  // A real mount that goes away: the kernel tells through the mount table.
  const QString point = QDir::temp().filePath(
      QStringLiteral("quillock-stick-%1").arg(QCoreApplication::applicationPid()));
  QVERIFY(QDir().mkpath(point));
  // Scope guards run in reverse order of creation, so the file system is unmounted before its
  // folder is removed.
  auto removePoint = qScopeGuard([&point] { QDir().rmdir(point); });
  // Mounting needs privileges, so without them the test is skipped.
  if (::mount("none", point.toLocal8Bit().constData(), "tmpfs", 0, "size=1m") != 0)
    QSKIP("no right to mount here");
  auto unmount = qScopeGuard([&point] { ::umount2(point.toLocal8Bit().constData(), MNT_DETACH); });

  Running run(2, point + QStringLiteral("/stick.kvault"));
  QVERIFY(run.started);
  // Without an injected table the source reads the system's mount table.
  auto owned = std::make_unique<CDeviceRemovalSource>();
  CDeviceRemovalSource* device = owned.get();
  QVERIFY(device->IsAvailable());
  run.locker()->AddSource(std::move(owned));
  run.locker()->Tick();
  QVERIFY(device->FileMount().has_value());
  QCOMPARE(QString::fromStdString(device->FileMount()->path), point);

  // The stick is pulled while the file is unmodified: locked, no question, ended.
  QCOMPARE(::umount2(point.toLocal8Bit().constData(), MNT_DETACH), 0);
  QTRY_VERIFY(run.locker()->IsLocked());
  QVERIFY(run.doc()->IsKeyLocked());
  QTRY_VERIFY(AppPositions().ReadWindowPlacement(u"MainFrame").has_value());
  // The file was unmodified, so locking and ending show no message at all.
  QVERIFY(run.messages.texts.isEmpty());
}

void LockTest::MinimizingFollowsTheMinimizeType() {
  {
    Running run;
    QVERIFY(run.started);
    run.app.Options().minimizeType = CAppOptions::kMinimizeToTray;
    run.frame()->showMinimized();
    QTRY_VERIFY(!run.frame()->isVisible());
    // Minimised to the tray, the frame is hidden while the tray stays, and the program stays
    // unlocked, with no lock mark in the tooltip.
    QVERIFY(run.locker()->Tray() && run.locker()->Tray()->IsShown());
    QVERIFY(!run.locker()->IsLocked());
    QCOMPARE(run.locker()->Tray()->State().tooltip, QStringLiteral("Tarnwick Quillock [lock]"));
    // "Open application" brings it back.
    run.locker()->OpenApplication();
    QVERIFY(run.frame()->isVisible());
    QVERIFY(!run.frame()->isMinimized());

    run.app.Options().minimizeType = CAppOptions::kMinimizeLock;
    run.frame()->showMinimized();
    // With the lock type, minimising locks instead.
    QTRY_VERIFY(run.locker()->IsLocked());
  }
  {
    // No tray on this desktop: said once, the window stays in the task bar.
    Running run;
    QVERIFY(run.started);
    // Turned off after start, so the desktop lacks a tray when the first minimise happens.
    CTrayHandler::SetTrayAvailableForTests(false);
    run.app.Options().minimizeType = CAppOptions::kMinimizeToTray;
    for (int i = 0; i < 2; ++i) {
      run.frame()->showNormal();
      run.frame()->showMinimized();
      QTest::qWait(20);
    }
    // Two minimise rounds give one notice: it is shown only once.
    QCOMPARE(run.messages.texts.size(), 1);
    QVERIFY(run.messages.texts.first().startsWith(QStringLiteral("The desktop has no")));
    QVERIFY(run.frame()->isVisible() && run.frame()->isMinimized());
    QVERIFY(!run.locker()->Tray());
    // Locked without a tray the window is minimised, and restoring it asks
    // for the password.
    QVERIFY(run.locker()->Lock(true));
    QVERIFY(run.frame()->isMinimized());
    run.AnswerUnlock({QStringLiteral("pw")});
    run.frame()->showNormal();
    QTRY_VERIFY(!run.locker()->IsLocked());
    QVERIFY(run.frame()->isVisible());
  }
}

void LockTest::FileWithoutMasterPasswordIsNeverLocked() {
  // Cipher 5 gives a file with an empty password, which the program never locks.
  Running run(5);
  QVERIFY(run.started);
  run.frame()->UpdateCommandStates();
  QVERIFY(!run.frame()->Action(cmd::kLock)->isEnabled());
  QVERIFY(!run.locker()->Lock(false));
  run.app.Options().minimizeType = CAppOptions::kMinimizeToTray;
  run.frame()->showMinimized();
  // The tray still appears on minimise, with its own icon and no lock command in the menu.
  QTRY_VERIFY(run.locker()->Tray());
  run.locker()->RebuildTrayMenu();
  QStringList texts;
  for (QAction* a : run.locker()->TrayMenu()->actions()) texts << a->text();
  QVERIFY(!texts.contains(QStringLiteral("Lock Application")));
  QCOMPARE(run.locker()->Tray()->State().icon, tray::kNoPassword);
  QVERIFY(!run.locker()->IsLocked());
}

void LockTest::StartTypeLockedStartsLocked() {
  TempConfig config;
  MessageRecorder messages;
  CTrayHandler::SetTrayAvailableForTests(true);
  const QString file = config.Path(QStringLiteral("start.kvault"));
  {
    CMainDoc doc;
    doc.NewDocument(3, u"pw", true);
    QVERIFY(doc.SaveAs(Fs(file)));
  }
  CTheApp app;
  // The startup answer opens the file with "pw" in the locked start type, so the program comes up
  // locked, hidden and in the tray.
  AnswerStartup(app, QStringLiteral("pw"), CStartupDlg::kLocked);
  QVERIFY(app.InitInstance({file}));
  CLockController* locker = app.Frame()->View()->Locker();
  QVERIFY(locker->IsLocked());
  QVERIFY(!app.Frame()->isVisible());
  QVERIFY(app.Document()->IsKeyLocked());
  QVERIFY(locker->Tray() && locker->Tray()->IsShown());
  // Without a Running this test clears the tray override itself.
  CTrayHandler::SetTrayAvailableForTests(std::nullopt);
}

void LockTest::TrayStateFollowsTheProgram() {
  struct Case {
    bool locked;
    bool autoFill;
    std::optional<qint64> msLeft;
    bool hasPassword;
    qint64 clock;
    int icon;
    const char* tooltip;
  };
  // 59001 ms is shown as 60 seconds, so the seconds are rounded up. 60000 ms still shows the
  // normal icon. The clock value chooses between the steady count-down icon at 200 and the
  // blinking one at 1300.
  const Case cases[] = {
      {true, true, 1000, true, 0, tray::kLocked, "Tarnwick Quillock [f] (Locked)"},
      {false, true, 1000, true, 0, tray::kAutoFill, "AutoFill"},
      {false, false, 59001, true, 200, tray::kCountdown, "Autolocking in 60 sec."},
      {false, false, 59001, true, 1300, tray::kCountdownBlink, "Autolocking in 60 sec."},
      {false, false, 60000, true, 0, tray::kNormal, "Tarnwick Quillock [f]"},
      {false, false, std::nullopt, false, 0, tray::kNoPassword, "Tarnwick Quillock [f]"},
  };
  for (const Case& c : cases) {
    const TrayState state = ComputeTrayState(c.locked, c.autoFill, c.msLeft, c.hasPassword,
                                             QStringLiteral("f"), c.clock);
    QCOMPARE(state.icon, c.icon);
    QCOMPARE(state.tooltip, QString::fromUtf8(c.tooltip));
  }
  // Nothing is sent again while neither icon nor tooltip changes.
  CTrayHandler handler;
  handler.SetState({tray::kNormal, QStringLiteral("a")});
  // A second identical state does not count as an update.
  handler.SetState({tray::kNormal, QStringLiteral("a")});
  QCOMPARE(handler.Updates(), 1);
  handler.SetState({tray::kNormal, QString(200, QLatin1Char('x'))});
  QCOMPARE(handler.Updates(), 2);
  // A 200-character tooltip counts as a change but is cut to kMaxTooltip characters.
  QCOMPARE(handler.Icon()->toolTip().size(), CTrayHandler::kMaxTooltip);
}

void LockTest::TrayMenuCommands() {
  Running run;
  QVERIFY(run.started);
  run.app.Options().minimizeType = CAppOptions::kMinimizeToTray;
  run.frame()->showMinimized();
  QTRY_VERIFY(run.locker()->Tray());
  QMenu* menu = run.locker()->TrayMenu();
  // The menu is rebuilt on aboutToShow, so both helpers emit it before reading actions. Separators
  // are listed as "-".
  auto texts = [menu] {
    emit menu->aboutToShow();
    QStringList list;
    for (QAction* a : menu->actions()) list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
  };
  // Only an enabled action with exactly this text is triggered, and false comes back if none
  // matches.
  auto trigger = [menu](const QString& text) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->text() == text && a->isEnabled()) {
        a->trigger();
        return true;
      }
    }
    return false;
  };
  QCOMPARE(texts(),
           (QStringList{QStringLiteral("Open application"), QStringLiteral("Lock Application"),
                        QStringLiteral("-"), QStringLiteral("New"),
                        QStringLiteral("&Enable AutoFill\tAlt+F8"),
                        QStringLiteral("&Reset AutoFill\tF8"), QStringLiteral("Quick Access"),
                        QStringLiteral("-"), QStringLiteral("E&xit")}));
  QCOMPARE(menu->defaultAction()->text(), QStringLiteral("Open application"));

  QVERIFY(trigger(QStringLiteral("Lock Application")));
  QVERIFY(run.locker()->IsLocked());
  // Locked, the menu shrinks to open, unlock and exit.
  QCOMPARE(texts(),
           (QStringList{QStringLiteral("Open application"), QStringLiteral("Unlock Application"),
                        QStringLiteral("-"), QStringLiteral("E&xit")}));
  // "Unlock Application" unlocks and leaves the window in the tray.
  run.AnswerUnlock({QStringLiteral("pw")});
  QVERIFY(trigger(QStringLiteral("Unlock Application")));
  QVERIFY(!run.locker()->IsLocked());
  // Unlocking from the tray leaves the window in the tray, and only "Open application" shows it.
  QVERIFY(!run.frame()->isVisible());
  QVERIFY(run.TopLevelRows() > 0);
  // "Open application" shows it.
  QVERIFY(trigger(QStringLiteral("Open application")));
  QVERIFY(run.frame()->isVisible());

  // While a dialog of the program is open the menu does nothing.
  bool allDisabled = false;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quillock"), QStringLiteral("Busy"),
                  QMessageBox::Ok, run.frame());
  // The menu is rebuilt inside the box's modal loop. With a program dialog open, each action comes
  // out disabled.
  QTimer::singleShot(0, [&] {
    emit menu->aboutToShow();
    allDisabled = true;
    for (QAction* a : menu->actions()) allDisabled = allDisabled && !a->isEnabled();
    box.accept();
  });
  box.exec();
  QVERIFY(allDisabled);

  // "E&xit" ends the program.
  QVERIFY(trigger(QStringLiteral("E&xit")));
  QVERIFY(!run.frame()->isVisible());
}

void LockTest::ClipboardIsEmptiedOnlyWhileItHoldsOurText() {
  Running run;
  QVERIFY(run.started);
  CClipboardGuard& guard = CClipboardGuard::Instance();
  // The provider sets how long copied text stays: 150 ms here, and nullopt further down means
  // never automatically.
  guard.SetAutoEmptyProvider([] { return std::optional<std::chrono::milliseconds>(150ms); });
  QClipboard* clipboard = QGuiApplication::clipboard();

  // Marked secret for clipboard managers, emptied after its time.
  QVERIFY(guard.Copy(SecureString(u"s3cret")));
  QCOMPARE(clipboard->text(), QStringLiteral("s3cret"));
  // The copy carries an extra hint format with the value "secret" next to the text.
  QCOMPARE(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
           QByteArray("secret"));
  QVERIFY(guard.IsEmptyingDue());
  QTRY_VERIFY_WITH_TIMEOUT(clipboard->text().isEmpty(), 2000);

  // Another program copied something meanwhile: its text stays.
  QVERIFY(guard.Copy(SecureString(u"s3cret")));
  clipboard->setText(QStringLiteral("theirs"));
  // 300 ms is past the 150 ms time, and the other program's text stays because the clipboard no
  // longer holds ours.
  QTest::qWait(300);
  QCOMPARE(clipboard->text(), QStringLiteral("theirs"));

  // The lock empties our text at once.
  guard.SetAutoEmptyProvider([] { return std::optional<std::chrono::milliseconds>(); });
  QVERIFY(guard.Copy(SecureString(u"s3cret")));
  // Without a time nothing is due, yet the lock clears our text at once.
  QVERIFY(!guard.IsEmptyingDue());
  QVERIFY(run.locker()->Lock(true));
  QVERIFY(clipboard->text().isEmpty());

  // So does the exit.
  QVERIFY(guard.Copy(SecureString(u"s3cret")));
  // Exit clears our text in the same way.
  QVERIFY(run.app.OnAppExit());
  QVERIFY(clipboard->text().isEmpty());
}

void LockTest::PasswordFieldTypesAndDropsDecoys() {
  platform::SimKeyboard keyboard;
  CKeyNoiseField::SetKeyboard(&keyboard);
  // Every draw 0: the timer always fires, one character a round, an "a".
  CKeyNoiseField::SetRandomSource([] { return 0; });
  CKeyProtection::Instance().SetOn(true);
  QDialog dialog;
  auto* field = new CProtectedEdit(&dialog);
  dialog.show();
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  field->Edit()->setFocus();
  QTRY_VERIFY(field->Edit()->hasFocus());

  QTest::keyClicks(field->Edit(), QStringLiteral("xy"));
  QTRY_VERIFY(!keyboard.TypedText().empty());
  // Only decoys reach the simulated keyboard: everything typed there is 'a', never the user's x or
  // y.
  QVERIFY(keyboard.TypedText().find_first_not_of(u'a') == std::u16string::npos);
  QVERIFY(field->Noise()->PendingDecoys() > 0);
  // The decoys come back as key events: the field drops them, the user's
  // keys still count.
  const int arrived = field->Noise()->PendingDecoys();
  for (int i = 0; i < arrived; ++i) QTest::keyClick(field->Edit(), 'a');
  QTest::keyClick(field->Edit(), 'z');
  // The decoys were dropped and the user's x, y and z all count.
  QCOMPARE(field->Edit()->text(), QStringLiteral("xyz"));

  // Protection off: no decoys.
  CKeyProtection::Instance().SetOn(false);
  const std::u16string before = keyboard.TypedText();
  QTest::keyClicks(field->Edit(), QStringLiteral("de"));
  QTest::qWait(450);
  // With protection off nothing more is typed during 450 ms, and the user's keys still reach the
  // field.
  QCOMPARE(keyboard.TypedText(), before);
  QCOMPARE(field->Edit()->text(), QStringLiteral("xyzde"));
  // The keyboard and random source are process-wide, so they are cleared before the local keyboard
  // goes away.
  CKeyNoiseField::SetKeyboard(nullptr);
  CKeyNoiseField::SetRandomSource(nullptr);
}

QTEST_MAIN(LockTest)
#include "lock_test.moc"
