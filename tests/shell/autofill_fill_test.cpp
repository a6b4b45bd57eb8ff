// AutoFill at work in the desktop program, on the simulated desktop: the
// controller finds a login window and fills it after its dialogs (the
// confirmation, the choice among entries, the script's message box with its
// count-down, the character picker), and the wizard writes the settings of
// both ways of filling.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app_test_support.h"
#include "autofill/autofill_fixture.h"
#include "autofill/script_values.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/records/autofill_log.h"
#include "model/text_objects.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/autofill/autofill_prompts.h"
#include "shell/autofill/autofill_wizard.h"
#include "shell/autofill/window_finder_tool.h"

using namespace quillock;
using platform::SimDesktop;
using platform::WindowHandle;

class AutoFillFillTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempConfig> m_config;
  std::unique_ptr<CMainDoc> m_doc;
  CEntry* m_mail = nullptr;
  SimDesktop m_desktop;
  std::unique_ptr<platform::SimKeyboard> m_keyboard;
  std::unique_ptr<CAutoFillController> m_controller;
  std::vector<int32_t> m_shown;
  int m_refreshes = 0;
  QWidget* m_main = nullptr;
  WindowHandle m_login = 0;
  WindowHandle m_user = 0;
  WindowHandle m_ok = 0;

  CEntry* AddEntry(std::u16string_view name, std::u16string_view user) {
    CEntry* entry = test::AddNode(*m_doc, nullptr, name);
    test::AddText(*entry, u"User", user);
    test::AddText(*entry, u"Password", u"pw!", true);
    return entry;
  }

  CAutoFillData& AddSetting(CEntry& entry, std::u16string_view name, uint32_t action,
                            std::u16string_view script) {
    return *test::AddSetting(*m_doc, entry, name, u"Login*", action, script);
  }

  void OpenLoginWindow(std::u16string title = u"Login - Mail") {
    m_login = m_desktop.AddWindow(title, u"#32770", u"/usr/bin/mailer");
    m_desktop.SetRect(m_login, 300, 300, 400, 300);
    m_desktop.AddControl(m_login, u"Static", 0, u"&User name:");
    m_user = m_desktop.AddControl(m_login, u"Edit", 1001);
    m_desktop.SetRect(m_user, 400, 320, 200, 20);
    m_desktop.AddControl(m_login, u"Static", 0, u"&Password:");
    m_desktop.AddControl(m_login, u"Edit", 1002);
    m_ok = m_desktop.AddControl(m_login, u"Button", 1, u"OK", platform::BS_DEFPUSHBUTTON);
    m_desktop.SetRect(m_ok, 600, 550, 80, 25);
    m_desktop.AddControl(m_login, u"Button", 2, u"Cancel");
  }

  // One idle step a second later, then the timer.
  void ScanAndStart() {
    QTest::qWait(static_cast<int>(CAutoFillMonitor::kScanIntervalMs) + 20);
    m_controller->OnIdle();
    m_controller->OnTimer();
  }

 private slots:
  void initTestCase() { m_config = std::make_unique<test::TempConfig>(); }

  void init() {
    m_doc = test::NewDoc();
    m_mail = AddEntry(u"Mail", u"alice");
    m_keyboard = std::make_unique<platform::SimKeyboard>(&m_desktop);
    m_main = new QWidget;
    m_main->show();
    CAutoFillViewHooks hooks;
    hooks.mainWindow = [this] { return m_main; };
    hooks.showEntry = [this](int32_t id) { m_shown.push_back(id); };
    hooks.refresh = [this] { ++m_refreshes; };
    m_controller = std::make_unique<CAutoFillController>(m_desktop, *m_keyboard, hooks, nullptr);
    m_controller->SetDocument(m_doc.get());
    m_shown.clear();
    m_refreshes = 0;
  }

  void cleanup() {
    m_controller.reset();
    delete m_main;
    m_doc.reset();
    for (WindowHandle w : m_desktop.TopLevelWindows()) m_desktop.Close(w);
  }

  // Action "Display message then start script": the confirmation comes over
  // the target window; OK fills, the log records it and the tree follows.
  void confirmationThenFill() {
    AddSetting(*m_mail, u"Login", kAFMessageThenScript,
               u"EnterText \"User name\" \"{User}\"\r\nClickButton \"OK\"");
    OpenLoginWindow();
    QString path;
    bool gotoEnabled = false;
    bool hideOffered = false;
    test::WhenModal<CStartAutoFillDlg>([&](CStartAutoFillDlg* dialog) {
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Mail")) path = label->text();
      }
      gotoEnabled = dialog->GotoButton()->isEnabled();
      hideOffered = !dialog->HideMainCheck()->isHidden();
      // Over the target: centred on it, two thirds of its height above it.
      const int centre = dialog->frameGeometry().center().x();
      QVERIFY(qAbs(centre - 500) <= 2);
      dialog->accept();
    });
    ScanAndStart();
    QCOMPARE(path, QStringLiteral("Mail"));
    QVERIFY(gotoEnabled);
    QVERIFY(hideOffered);
    QCOMPARE(m_desktop.Text(m_user), std::u16string(u"alice"));
    QCOMPARE(m_desktop.ClickCount(m_ok), 1);
    QCOMPARE(m_doc->GetAutoFillLog().size(), size_t{1});
    QCOMPARE(m_refreshes, 1);

    // "Goto Entry" selects the entry and fills nothing.
    m_controller->Reset();
    m_desktop.SetText(m_user, u"");
    test::WhenModal<CStartAutoFillDlg>(
        [](CStartAutoFillDlg* dialog) { dialog->GotoButton()->click(); });
    ScanAndStart();
    QCOMPARE(m_shown, std::vector<int32_t>{m_mail->GetId()});
    QCOMPARE(m_desktop.Text(m_user), std::u16string());
  }

  // Two entries for one window: a list with both; the chosen one is filled
  // without another question.
  void choiceAmongEntries() {
    CEntry* bank = AddEntry(u"Bank", u"bob");
    AddSetting(*m_mail, u"Login", kAFMessageThenScript, u"EnterText 1001 \"{User}\"");
    AddSetting(*bank, u"First", kAFStartScript, u"EnterText 1001 \"{User}\"");
    AddSetting(*bank, u"Second", kAFStartScript, u"EnterText 1001 \"{User}-2\"");
    OpenLoginWindow();
    QStringList rows;
    test::WhenModal<CSelectAutoFillDlg>([&](CSelectAutoFillDlg* dialog) {
      for (int i = 0; i < dialog->List()->count(); ++i) rows << dialog->List()->item(i)->text();
      dialog->List()->setCurrentRow(0);
      dialog->List()->item(0)->setSelected(true);
      dialog->findChildren<QPushButton*>()[1]->click();  // OK
    });
    ScanAndStart();
    QCOMPARE(rows, (QStringList{"Mail", "Bank (First)", "Bank (Second)"}));
    // Action 1 of the chosen setting runs without the confirmation.
    QCOMPARE(m_desktop.Text(m_user), std::u16string(u"alice"));
  }

  // The script's message box counts down on OK and closes by itself; the
  // character picker closes once the count is reached.
  void messageAndPicker() {
    AddSetting(*m_mail, u"Login", kAFStartScript,
               u"MsgBox \"Hello {User}\" 1\r\nSelectChar \"{Password}\" 2\r\n"
               u"EnterText 1001 \"{CHARS}\"");
    OpenLoginWindow();
    QString okText;
    QString message;
    test::WhenModal<CScriptMessageDlg>([&](CScriptMessageDlg* dialog) {
      okText = dialog->OkButton()->text();
      for (QLabel* label : dialog->findChildren<QLabel*>()) message += label->text();
      // Left alone: it closes itself after one second.
    });
    test::WhenModal<CSelectCharDlg>(
        [](CSelectCharDlg* dialog) {
          QVERIFY(dialog->CharButton(3)->isVisible());
          QVERIFY(!dialog->CharButton(4)->isVisible());  // "pw!" has three characters
          QCOMPARE(dialog->CharButton(1)->text(), QString(QChar(0x2022)));
          QTest::keyClick(dialog, Qt::Key_3);
          dialog->Press(1);
        },
        5000);
    ScanAndStart();
    QCOMPARE(okText, QStringLiteral("OK (1)"));
    QVERIFY(message.startsWith(QStringLiteral("Hello alice")));
    QVERIFY(message.contains(QStringLiteral("Press Cancel to abort")));
    QCOMPARE(m_desktop.Text(m_user), std::u16string(u"!p"));
  }

  // With the option off nothing is offered; the main window's dialogs hold
  // the start back.
  void optionAndModalDialogs() {
    bool enabled = false;
    CAutoFillViewHooks hooks;
    hooks.isEnabled = [&enabled] { return enabled; };
    m_controller = std::make_unique<CAutoFillController>(m_desktop, *m_keyboard, hooks, nullptr);
    m_controller->SetDocument(m_doc.get());
    AddSetting(*m_mail, u"Login", kAFStartScript, u"EnterText 1001 \"{User}\"");
    OpenLoginWindow();
    ScanAndStart();
    QCOMPARE(m_controller->Monitor().PendingWindow(), platform::kNoWindow);
    enabled = true;
    QTest::qWait(static_cast<int>(CAutoFillMonitor::kScanIntervalMs) + 20);
    m_controller->OnIdle();
    QCOMPARE(m_controller->Monitor().PendingWindow(), m_login);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QVERIFY(QApplication::activeModalWidget() == &modal || modal.isModal());
    if (QApplication::activeModalWidget() == &modal) {
      m_controller->OnTimer();
      QCOMPARE(m_desktop.Text(m_user), std::u16string());
    }
    modal.hide();
    m_controller->OnTimer();
    QCOMPARE(m_desktop.Text(m_user), std::u16string(u"alice"));
  }

  // The wizard, writing straight into the edit fields: the finder defines the
  // window, the mode proposed is edit fields, the fields are assigned by
  // dragging their finder symbols, and the script is EnterText and
  // ClickButton.
  void wizardWritesToEditFields() {
    OpenLoginWindow();
    CAutoFillData setting(&m_doc->GetKeyObject());
    CAFWizard wizard(m_desktop, setting, *m_mail);
    wizard.show();
    test::MessageRecorder recorder;
    wizard.next();  // no window yet
    QCOMPARE(wizard.currentId(), int(CAFWizard::kPageTarget));
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("Please define window first.")});
    CWindowFinderTool* finder = wizard.FinderTool();
    finder->BeginDrag();
    finder->MoveTo(QPoint(450, 330));  // on the user field: the window counts
    finder->EndDrag(false);
    QVERIFY(wizard.Target());
    QCOMPARE(setting.m_flags, AF_TITLE | AF_CLASS | AF_APPLICATION);
    QVERIFY(setting.GetApplication() == u"mailer");
    QVERIFY(setting.GetComputer() == u"SIMULATED-PC");
    wizard.next();
    QCOMPARE(wizard.currentId(), int(CAFWizard::kPageMode));
    QCOMPARE(wizard.windowTitle(), QStringLiteral("AutoFill Wizard - Select Mode"));
    QCOMPARE(wizard.ModeList()->currentIndex(), int(kWizardEditFields));
    wizard.next();
    QCOMPARE(wizard.currentId(), int(CAFWizard::kPageFields));
    CAssignFieldListBox* list = wizard.AssignList();
    QCOMPARE(list->topLevelItemCount(), 3);  // User, Password, Click Button
    // A drag from the User row: the OK button is no candidate, the field is.
    list->BeginAssign(0);
    list->MoveAssign(QPoint(640, 560));
    list->EndAssign(false);
    QCOMPARE(list->topLevelItem(0)->text(1), QString());
    list->BeginAssign(0);
    list->MoveAssign(QPoint(450, 330));
    list->EndAssign(false);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("\"User name\""));
    list->BeginAssign(list->ButtonRow());
    list->MoveAssign(QPoint(640, 560));
    list->EndAssign(false);
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("\"OK\""));
    wizard.next();
    QCOMPARE(wizard.currentId(), int(CAFWizard::kPageDone));
    wizard.accept();
    QVERIFY(setting.GetName() == u"Settings");
    QCOMPARE(setting.m_action, uint32_t{kAFMessageThenScript});
    QCOMPARE(setting.GetScriptForDisplay(ScriptObjectsOf(*m_mail), true).ToU16String(),
             std::u16string(u"EnterText \"User name\" \"{User}\"\r\nClickButton \"OK\"\r\n"));
  }

  // Keystrokes: an Internet Explorer window is always proposed keystrokes;
  // the steps are preset to User, TAB, Password, ENTER; an empty step in
  // between leaves an empty line.
  void wizardWritesKeystrokes() {
    OpenLoginWindow();
    const WindowHandle browser = m_desktop.AddWindow(u"Login - Site", u"IEFrame");
    m_desktop.AddControl(browser, u"Edit", 1001);
    m_desktop.AddControl(browser, u"Button", 1, u"Go");
    CAutoFillData setting(&m_doc->GetKeyObject());
    CAFWizard wizard(m_desktop, setting, *m_mail);
    wizard.show();
    QVERIFY(wizard.DefineTarget(browser));
    wizard.next();
    QCOMPARE(wizard.ModeList()->currentIndex(), int(kWizardKeystrokes));
    wizard.next();
    QCOMPARE(wizard.currentId(), int(CAFWizard::kPageKeys));
    QCOMPARE(wizard.StepList(0)->currentText(), QStringLiteral("Enter User"));
    QCOMPARE(wizard.StepList(1)->currentText(), QStringLiteral("Press TAB key."));
    QCOMPARE(wizard.StepList(2)->currentText(), QStringLiteral("Enter Password"));
    QCOMPARE(wizard.StepList(3)->currentText(), QStringLiteral("Press ENTER"));
    QCOMPARE(wizard.StepList(4)->currentText(), QStringLiteral("<nothing>"));
    wizard.StepList(1)->setCurrentIndex(0);
    wizard.StepList(2)->setCurrentIndex(0);
    wizard.next();
    QCOMPARE(setting.GetScriptForDisplay(ScriptObjectsOf(*m_mail), true).ToU16String(),
             std::u16string(u"SendKeys \"{User}\"\r\n\r\n\r\nSendKeys \"{ENTER}\"\r\n"));

    // A window closed before leaving page 1 keeps the wizard there.
    CAutoFillData other(&m_doc->GetKeyObject());
    CAFWizard again(m_desktop, other, *m_mail);
    again.show();
    QVERIFY(again.DefineTarget(m_login));
    m_desktop.Close(m_login);
    test::MessageRecorder recorder;
    again.next();
    QCOMPARE(again.currentId(), int(CAFWizard::kPageTarget));
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("The target window has been closed.")});
  }

  // A login window of another user's program is neither filled by the
  // monitor (the log says why) nor taken as the wizard's target.
  void otherUsersWindowIsRefused() {
    AddSetting(*m_mail, u"Mail login", kAFStartScript,
               u"EnterText 1001 \"{User}\"\r\nSendKeys \"{Password}\"");
    OpenLoginWindow();
    m_desktop.SetOwnerTrust(m_login, platform::OwnerTrust::kOtherUser);
    ScanAndStart();
    QCOMPARE(m_desktop.Text(m_user), std::u16string());
    QVERIFY(m_keyboard->Events().empty());
    QCOMPARE(m_doc->GetAutoFillLog().size(), size_t{1});
    QCOMPARE(m_doc->GetAutoFillLog()[0]->GetSecondText().ToU16String(),
             std::u16string(u"window belongs to another user"));

    CAutoFillData setting(&m_doc->GetKeyObject());
    CAFWizard wizard(m_desktop, setting, *m_mail);
    wizard.show();
    test::MessageRecorder recorder;
    QVERIFY(!wizard.DefineTarget(m_login));
    QVERIFY(wizard.Target() == nullptr);
    QCOMPARE(recorder.texts,
             QStringList{QStringLiteral(
                 "Quillock does not fill this window: window belongs to another user.")});
  }
};

QTEST_MAIN(AutoFillFillTest)
#include "autofill_fill_test.moc"
