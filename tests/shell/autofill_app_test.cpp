// AutoFill in the running program on a simulated desktop: the idle step and
// the view's timer fill a login window that appears, the log shows in the
// tree, the Tools commands switch and reset the monitor, and the lock holds
// every fill back until the program is unlocked.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app_test_support.h"
#include "autofill/script_values.h"
#include "framework/no_lock.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "shell/app/app_desktop.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/lock/enter_password_dlg.h"
#include "shell/lock/lock_controller.h"
#include "shell/lock/tray_handler.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"

using namespace quillock;
using namespace quillock::test;
using platform::WindowHandle;

namespace {

// The program on a password file of the sample tree (password "pw") whose
// entry Hotmail has one setting for windows titled "Login*" that types the
// user name at once.
struct Running {
  Running() {
    CTrayHandler::SetTrayAvailableForTests(true);
    file = config.Path(QStringLiteral("autofill.kvault"));
    {
      CMainDoc doc;
      doc.NewDocument(kCipherAES, u"pw", true);
      CEntry* hotmail = doc.FindEntryByBarPath(u"Internet | Hotmail");
      auto setting = std::make_unique<CAutoFillData>(&doc.GetKeyObject());
      setting->SetName(u"Login");
      setting->m_flags = AF_TITLE;
      setting->SetTitle(u"Login*");
      setting->m_action = kAFStartScript;
      setting->SetScriptFromDisplay(u"SendKeys \"abc\"", ScriptObjectsOf(*hotmail));
      hotmail->GetAutoFill().push_back(std::move(setting));
      doc.SaveAs(std::filesystem::path(file.toStdString()));
    }
    app.SetDesktop(CAppDesktop::Borrowed(desktop, keyboard));
    AnswerStartup(app);
    started = app.InitInstance({file});
    if (started) app.Frame()->show();
  }
  ~Running() { CTrayHandler::SetTrayAvailableForTests(std::nullopt); }

  CMainView* view() const { return app.Frame()->View(); }
  CLockController* locker() const { return view()->Locker(); }

  // A login window with the focus in its edit field.
  WindowHandle OpenLogin() {
    const WindowHandle login = desktop.AddWindow(u"Login - Mail", u"#32770");
    field = desktop.AddControl(login, u"Edit", 1001);
    desktop.SetFocus(field);
    return login;
  }
  bool Filled() { return desktop.Text(field) == u"abc"; }
  void Command(int id) { app.Frame()->OnCommand(id); }

  TempConfig config;
  MessageRecorder messages;
  platform::SimDesktop desktop;
  platform::SimKeyboard keyboard{&desktop};
  QString file;
  CTheApp app;
  bool started = false;
  WindowHandle field = platform::kNoWindow;
};

// Long enough for at least one scan (a second apart) and the timer after it.
constexpr int kScanWaitMs = 2500;

}  // namespace

class AutoFillAppTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  // A window that appears is filled by the program on its own; the fill is
  // logged and the log shows as the tree's AutoFill node.
  void aLoginWindowIsFilledAndLogged() {
    Running run;
    QVERIFY(run.started);
    QVERIFY(!run.view()->TreeModel()->IndexOfSpecial(kNodeAutoFill).isValid());
    run.OpenLogin();
    QTRY_VERIFY_WITH_TIMEOUT(run.Filled(), kScanWaitMs);
    QCOMPARE(run.app.Document()->GetAutoFillLog().size(), size_t{1});
    QTRY_VERIFY(run.view()->TreeModel()->IndexOfSpecial(kNodeAutoFill).isValid());
    QVERIFY(run.messages.texts.isEmpty());
  }

  // "&Enable AutoFill" switches the monitor off and on and is stored;
  // "&Reset AutoFill" offers a window that stays open once more.
  void toolsCommandsSwitchAndReset() {
    Running run;
    QVERIFY(run.started);
    QAction* enable = run.app.Frame()->Action(cmd::kEnableAutoFill);
    run.app.Frame()->UpdateCommandStates();
    QVERIFY(enable->isChecked());
    run.Command(cmd::kEnableAutoFill);
    run.app.Frame()->UpdateCommandStates();
    QVERIFY(!enable->isChecked());
    QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("AutoFill"), 1), 0);
    run.OpenLogin();
    QTest::qWait(kScanWaitMs);
    QVERIFY(!run.Filled());

    run.Command(cmd::kEnableAutoFill);
    QTRY_VERIFY_WITH_TIMEOUT(run.Filled(), kScanWaitMs);
    // Offered once while it stays open...
    run.desktop.SetText(run.field, u"");
    QTest::qWait(kScanWaitMs);
    QCOMPARE(run.desktop.Text(run.field), std::u16string());
    // ...and again after a reset.
    run.Command(cmd::kResetAutoFill);
    QTRY_VERIFY_WITH_TIMEOUT(run.Filled(), kScanWaitMs);
    QCOMPARE(run.app.Document()->GetAutoFillLog().size(), size_t{2});
  }

  // While the program is locked nothing is scanned or filled; once it is
  // unlocked the window is offered.
  void nothingIsFilledWhileLocked() {
    Running run;
    QVERIFY(run.started);
    QVERIFY(run.locker()->Lock(false));
    run.OpenLogin();
    QTest::qWait(kScanWaitMs);
    QVERIFY(!run.Filled());
    QVERIFY(run.app.Document()->GetAutoFillLog().empty());
    // Not even scanned: the window list is as empty as the desktop was.
    QVERIFY(run.view()->AutoFill()->Monitor().Windows().empty());
    WhenModal<CEnterPasswordDlg>([](CEnterPasswordDlg* dlg) {
      dlg->PasswordField()->Edit()->setText(QStringLiteral("pw"));
      dlg->OkButton()->click();
    });
    QVERIFY(run.locker()->Unlock(true));
    QTRY_VERIFY_WITH_TIMEOUT(run.Filled(), kScanWaitMs);
  }

  // A running script holds automatic locking back and shows in the tray.
  void aRunningScriptHoldsTheLockBack() {
    Running run;
    QVERIFY(run.started);
    CAutoFillController* controller = run.view()->AutoFill();
    QVERIFY(controller);
    QCOMPARE(CNoLockScope::Count(), 0);
    controller->ScriptRunning(true);
    QCOMPARE(CNoLockScope::Count(), 1);
    QVERIFY(controller->IsScriptRunning());
    run.locker()->UpdateTray();
    QVERIFY(!run.locker()->Tray() || run.locker()->Tray()->State().icon == tray::kAutoFill);
    controller->ScriptRunning(false);
    QCOMPARE(CNoLockScope::Count(), 0);
  }
};

QTEST_MAIN(AutoFillAppTest)
#include "autofill_app_test.moc"
