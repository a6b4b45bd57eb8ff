// The AutoFill page of the entry editor on the simulated desktop: the
// settings and their criteria, the finder tool, Find Window and Recognize
// Window, Add / Rename / Delete / Move, the script editor with its command
// dialogs, Test, and the whole entry stored, saved and read back.
#include "shell/autofill/autofill_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app_test_support.h"
#include "autofill/script_values.h"
#include "framework/format.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/autofill/autofill_editor_hooks.h"
#include "shell/autofill/recognize_window_dlg.h"
#include "shell/autofill/script_command_dlg.h"
#include "shell/autofill/script_list.h"
#include "shell/autofill/window_finder_dlg.h"
#include "shell/autofill/window_finder_tool.h"
#include "shell/dialogs/entry_editor.h"
#include "storage/master_key.h"
#include "support/doc_builder.h"

using namespace quillock;
using platform::SimDesktop;
using platform::WindowHandle;

namespace {

// Converts a SecureString to a plain UTF-16 string so QCOMPARE can check it against literal
// expectations.
std::u16string Text(const SecureString& text) {
  return text.ToU16String();
}

// Types into a field as the user does (its edit signals follow).
void Retype(QLineEdit* field, const QString& text) {
  // Selecting everything first makes the typed keys replace the field's contents rather than
  // insert at the caret.
  field->selectAll();
  QTest::keyClicks(field, text);
}

}  // namespace

// Each slot starts from a fresh document with one entry "Mail" holding User "alice" and Password
// "s3cret", a working copy of that entry, and a simulated login window with two edit controls and
// a default OK button; init builds these and cleanup tears them down.
class AutoFillPageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempConfig> m_config;
  std::unique_ptr<CMainDoc> m_doc;
  std::unique_ptr<CEntry> m_copy;  // the editor's working copy
  // The simulated desktop lives as long as the test object; cleanup empties it by closing its
  // top-level windows.
  SimDesktop m_desktop;
  std::unique_ptr<platform::SimKeyboard> m_keyboard;
  // The controller types through m_keyboard on m_desktop, so both must outlive it; cleanup resets
  // it first.
  std::unique_ptr<CAutoFillController> m_controller;
  // Window handles filled by init; they stay zero until then.
  WindowHandle m_login = 0;
  WindowHandle m_user = 0;
  WindowHandle m_password = 0;
  WindowHandle m_ok = 0;
  // Counts calls of the change callback handed to every page made by MakePage; init sets it back
  // to zero.
  int m_changes = 0;

  // The page edits m_copy directly, and each change it reports increments m_changes; readOnly true
  // gives the display-only mode. The caller owns the returned page and wraps it in a unique_ptr.
  CAutoFillDlg* MakePage(bool readOnly = false) {
    return new CAutoFillDlg(
        m_desktop, m_controller.get(), m_doc.get(), *m_copy, readOnly, [this] { ++m_changes; },
        nullptr);
  }

  // Appends a setting straight into the working copy, bypassing the page. The reference points at
  // the object the unique_ptr owns, so it stays valid when the vector of settings later grows.
  CAutoFillData& AddSetting(std::u16string_view name) {
    auto setting = std::make_unique<CAutoFillData>(&m_doc->GetKeyObject());
    setting->SetName(name);
    m_copy->GetAutoFill().push_back(std::move(setting));
    return *m_copy->GetAutoFill().back();
  }

 private slots:
  // One temporary configuration serves every slot.
  void initTestCase() { m_config = std::make_unique<test::TempConfig>(); }

  void init() {
    m_doc = test::NewDoc();
    CEntry* entry = test::AddNode(*m_doc, nullptr, u"Mail");
    test::AddText(*entry, u"User", u"alice");
    test::AddText(*entry, u"Password", u"s3cret");
    // The working copy is built on the document's row table and filled from the stored entry.
    // Copying the id lets commands that refer to the entry, such as SelectEntry, report the stored
    // entry's id.
    m_copy = std::make_unique<CEntry>(m_doc->GetRows());
    m_copy->CopyContents(*entry);
    m_copy->SetId(entry->GetId());
    // Title, class and application path are the values the finder later reads back as criteria.
    m_login = m_desktop.AddWindow(u"Login - Mail", u"#32770", u"/usr/bin/mailer");
    // The window spans x 100..500 and y 100..400, so the point (250, 125) used by the finders
    // lands on the user field at 200..400 by 120..140.
    m_desktop.SetRect(m_login, 100, 100, 400, 300);
    // Each static label comes before its edit; the tests expect the first edit to be called "User
    // name", its label without mnemonic and colon.
    m_desktop.AddControl(m_login, u"Static", 0, u"&User name:");
    m_user = m_desktop.AddControl(m_login, u"Edit", 1001);
    m_desktop.SetRect(m_user, 200, 120, 200, 20);
    m_desktop.AddControl(m_login, u"Static", 0, u"&Password:");
    m_password = m_desktop.AddControl(m_login, u"Edit", 1002);
    // The OK button at 300..380 by 350..375 lies inside the window, and the point (330, 360) in
    // commandDialogs hits it.
    m_ok = m_desktop.AddControl(m_login, u"Button", 1, u"OK", platform::BS_DEFPUSHBUTTON);
    m_desktop.SetRect(m_ok, 300, 350, 80, 25);
    m_keyboard = std::make_unique<platform::SimKeyboard>(&m_desktop);
    // Default hooks, with no overrides; scriptIsStoredWithPlaceholdersAndTested builds its own
    // controller whose hooks report AutoFill as off.
    m_controller = std::make_unique<CAutoFillController>(m_desktop, *m_keyboard,
                                                         CAutoFillViewHooks{}, nullptr);
    m_controller->SetDocument(m_doc.get());
    m_changes = 0;
  }

  // The order matters: the controller holds a pointer to the document, and working copies hold
  // rows of the document's table, so both go before the document.
  void cleanup() {
    m_controller.reset();
    m_copy.reset();
    m_doc.reset();
    // Closing every window gives the next init an empty desktop to build on.
    for (WindowHandle w : m_desktop.TopLevelWindows()) m_desktop.Close(w);
  }

  // The criteria come from the window the finder is dropped on; the status
  // follows; the URL is offered only for Internet Explorer's main window.
  void finderFillsTheCriteria() {
    AddSetting(u"Settings");
    std::unique_ptr<CAutoFillDlg> page(MakePage());
    // With no window matching the fresh setting's criteria, the status reports not found and Flash
    // stays disabled.
    QCOMPARE(page->Status()->text(), QStringLiteral("Window not found."));
    QVERIFY(page->MonitorOffNote()->isHidden());
    QVERIFY(!page->FlashButton()->isEnabled());
    CWindowFinderTool* finder = page->FinderTool();
    // BeginDrag raises the suspension count to 1 and EndDrag drops it back to 0, so each drag must
    // end with EndDrag.
    finder->BeginDrag();
    QCOMPARE(AutoFillSuspensionCount(), 1);  // the monitor rests meanwhile
    finder->MoveTo(QPoint(250, 125));        // on the user name field: its window counts
    QCOMPARE(finder->Candidate(), m_login);
    // false means the drop is accepted; true in the cancelled case below discards it.
    finder->EndDrag(false);
    QCOMPARE(AutoFillSuspensionCount(), 0);
    QCOMPARE(page->CriterionEdit(AF_TITLE)->text(), QStringLiteral("Login - Mail"));
    QVERIFY(page->CriterionCheck(AF_TITLE)->isChecked());
    QCOMPARE(page->CriterionEdit(AF_CLASS)->text(), QStringLiteral("#32770"));
    QCOMPARE(page->CriterionEdit(AF_APPLICATION)->text(), QStringLiteral("/usr/bin/mailer"));
    // The computer name is filled in but left unchecked, so the stored flags hold just title,
    // class and application.
    QCOMPARE(page->CriterionEdit(AF_COMPUTER)->text(), QStringLiteral("SIMULATED-PC"));
    QVERIFY(!page->CriterionCheck(AF_COMPUTER)->isChecked());
    // The URL criterion stays disabled because the class read from the window is "#32770", not the
    // browser frame class.
    QVERIFY(!page->CriterionCheck(AF_URL)->isEnabled());
    QCOMPARE(page->Status()->text(), QStringLiteral("Window is visible."));
    QVERIFY(page->FlashButton()->isEnabled());
    // Written through to the working copy.
    const CAutoFillData& stored = *m_copy->GetAutoFill()[0];
    QCOMPARE(stored.m_flags, AF_TITLE | AF_CLASS | AF_APPLICATION);
    QCOMPARE(Text(stored.GetTitle()), std::u16string(u"Login - Mail"));
    // Any positive count shows the page reported its edits through the callback.
    QVERIFY(m_changes > 0);

    // A cancelled drag changes nothing.
    page->CriterionEdit(AF_TITLE)->setText(QStringLiteral("x"));
    finder->BeginDrag();
    finder->MoveTo(QPoint(250, 125));
    finder->EndDrag(true);
    QCOMPARE(page->CriterionEdit(AF_TITLE)->text(), QStringLiteral("x"));

    // Typing the browser frame class into the class field is what enables the URL check.
    Retype(page->CriterionEdit(AF_CLASS), QStringLiteral("IEFrame"));
    QVERIFY(page->CriterionCheck(AF_URL)->isEnabled());
  }

  // Delay only for "Start script after", the script only for actions 1 to 3;
  // in display-only mode nothing but Test.
  void statesFollowTheAction() {
    AddSetting(u"Settings");
    std::unique_ptr<CAutoFillDlg> page(MakePage());
    // Each row gives an action index and whether the delay list and the script editor should then
    // be enabled; only index 3 uses the delay.
    const struct {
      int action;
      bool delay;
      bool script;
    } cases[] = {{0, false, false}, {1, false, true}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
      // setCurrentIndex alone does not emit QComboBox::activated, the user-interaction signal, so
      // the test emits it to make the page react.
      page->ActionList()->setCurrentIndex(c.action);
      emit page->ActionList()->activated(c.action);
      QCOMPARE(page->DelayList()->isEnabled(), c.delay);
      QCOMPARE(page->ScriptEditor()->isEnabled(), c.script);
      // The chosen index is written through to the working copy's m_action.
      QCOMPARE(m_copy->GetAutoFill()[0]->m_action, static_cast<uint32_t>(c.action));
    }
    // A second, read-only page over the same working copy: its criteria edits become read-only
    // instead of disabled, and only Test stays usable.
    std::unique_ptr<CAutoFillDlg> shown(MakePage(true));
    QVERIFY(shown->TestButton()->isEnabled());
    QVERIFY(!shown->ActionList()->isEnabled());
    QVERIFY(!shown->FinderTool()->isEnabled());
    QVERIFY(shown->CriterionEdit(AF_TITLE)->isReadOnly());
  }

  void addRenameDeleteMove() {
    // With no settings at all the proposal is the bare name "Settings".
    QCOMPARE(CAutoFillDlg::ProposedName(m_copy->GetAutoFill()), std::u16string(u"Settings"));
    AddSetting(u"Settings");
    AddSetting(u"Settings 3");
    // Two settings: "Settings 3" is taken, so "Settings 4".
    QCOMPARE(CAutoFillDlg::ProposedName(m_copy->GetAutoFill()), std::u16string(u"Settings 4"));
    std::unique_ptr<CAutoFillDlg> page(MakePage());
    // Gives the current setting a title, so a copy of it has something to carry over.
    page->CriterionCheck(AF_TITLE)->setChecked(true);
    Retype(page->CriterionEdit(AF_TITLE), QStringLiteral("Login*"));
    // kAddCopy duplicates the current setting's criteria under the new name, appends it at index 2
    // and makes it current.
    QVERIFY(page->Add(u"Copy", CAutoFillDlg::kAddCopy));
    QCOMPARE(page->CurrentIndex(), 2);
    QCOMPARE(Text(m_copy->GetAutoFill()[2]->GetTitle()), std::u16string(u"Login*"));
    QCOMPARE(Text(m_copy->GetAutoFill()[2]->GetName()), std::u16string(u"Copy"));
    // kAddEmpty appends a setting with no criteria, so its flags are 0.
    QVERIFY(page->Add(u"Empty", CAutoFillDlg::kAddEmpty));
    QCOMPARE(m_copy->GetAutoFill()[3]->m_flags, 0u);
    QVERIFY(!page->Add(u"Wizard", CAutoFillDlg::kAddWizard));  // no wizard here: nothing added
    QCOMPARE(m_copy->GetAutoFill().size(), size_t{4});

    // Rename acts on the current setting, "Empty" at index 3, and the combo box shows the new
    // name.
    QVERIFY(page->Rename(u"Renamed"));
    QCOMPARE(page->SettingsList()->currentText(), QStringLiteral("Renamed"));
    // Moving up takes the setting from index 3 to 2, and the current index follows it.
    QVERIFY(page->MoveCurrent(true));
    QCOMPARE(Text(m_copy->GetAutoFill()[2]->GetName()), std::u16string(u"Renamed"));
    QCOMPARE(page->CurrentIndex(), 2);

    // The recorder captures each message box text and answers it with the value in answer.
    test::MessageRecorder recorder;
    recorder.answer = QMessageBox::No;
    // Answering No leaves the list unchanged and DeleteCurrent returns false.
    QVERIFY(!page->DeleteCurrent());
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("Do you want to delete these settings?")});
    recorder.answer = QMessageBox::Yes;
    QVERIFY(page->DeleteCurrent());
    QCOMPARE(m_copy->GetAutoFill().size(), size_t{3});
    // After index 2 of four is deleted, the former index 3 moves into that position and stays
    // current.
    QCOMPARE(page->CurrentIndex(), 2);  // the same position
    QCOMPARE(page->SettingsList()->count(), 3);

    // The "AutoFill Settings" dialog: the proposed name, the choice remembered.
    test::WhenModal<CAddAutoFillDlg>([](CAddAutoFillDlg* dialog) {
      QCOMPARE(dialog->NameField()->text(), QStringLiteral("Settings 4"));
      dialog->ChoiceButton(CAutoFillDlg::kAddEmpty)->setChecked(true);
      dialog->accept();
    });
    QVERIFY(page->AddInteractive());
    // The next dialog opens with the empty choice still checked, so the choice is remembered
    // between dialogs; rejecting adds nothing and AddInteractive returns false.
    test::WhenModal<CAddAutoFillDlg>([](CAddAutoFillDlg* dialog) {
      QVERIFY(dialog->ChoiceButton(CAutoFillDlg::kAddEmpty)->isChecked());
      dialog->reject();
    });
    QVERIFY(!page->AddInteractive());
  }

  // The script is edited in display form and stored with placeholders; Test
  // runs it on the window at once.
  // (With "Enable AutoFill" off: the page says so, and "&Test" fills all the same.)
  void scriptIsStoredWithPlaceholdersAndTested() {
    // Hooks whose isEnabled says no; replacing m_controller destroys the one init made, and the
    // page then shows the monitor-off note.
    CAutoFillViewHooks off;
    off.isEnabled = [] { return false; };
    m_controller = std::make_unique<CAutoFillController>(m_desktop, *m_keyboard, off, nullptr);
    m_controller->SetDocument(m_doc.get());
    CAutoFillData& setting = AddSetting(u"Settings");
    setting.m_flags = AF_TITLE;
    setting.SetTitle(u"Login*");
    setting.m_action = kAFStartScript;
    std::unique_ptr<CAutoFillDlg> page(MakePage());
    QVERIFY(!page->MonitorOffNote()->isHidden());
    CScriptListBox* list = page->ScriptEditor()->List();
    // The fourth constructor argument sets quoting of the first argument: "User name" and "OK"
    // come out quoted in the stored script, while the control id 1002 does not.
    std::vector<CScriptCmd> queue = {
        CScriptCmd(kCmdEnterText, u"User name", u"{User}", true),
        CScriptCmd(kCmdEnterText, u"1002", u"{Password}"),
        CScriptCmd(kCmdClickButton, u"OK", u"", true),
    };
    // The command editor is replaced by a lambda that hands out the queued commands in order
    // instead of opening a dialog; each InsertCommand consumes one.
    list->SetCommandEditor([&queue](CScriptCmd& command, QWidget*) {
      command = queue.front();
      queue.erase(queue.begin());
      return true;
    });
    QVERIFY(list->InsertCommand(kCmdEnterText));
    QVERIFY(list->InsertCommand(kCmdEnterText));
    QVERIFY(list->InsertCommand(kCmdClickButton));
    // The entry's objects in order, User then Password; their ids build the placeholders that
    // replace {User} and {Password} in storage.
    const std::vector<ScriptObjectRef> objects = ScriptObjectsOf(*m_copy);
    // Every stored line ends with CRLF, and the second argument of EnterText is always written in
    // quotes.
    const std::u16string expected =
        u"EnterText \"User name\" \"" + CAutoFillData::Placeholder(objects[0].id) +
        u"\"\r\nEnterText 1002 \"" + CAutoFillData::Placeholder(objects[1].id) +
        u"\"\r\nClickButton \"OK\"\r\n";
    QCOMPARE(Text(m_copy->GetAutoFill()[0]->GetScript()), expected);

    // Test runs at once even with AutoFill off: both fields are filled from the entry, OK is
    // clicked once, and the run adds one record to the document's AutoFill log.
    QVERIFY(page->Test());
    QCOMPARE(m_desktop.Text(m_user), std::u16string(u"alice"));
    QCOMPARE(m_desktop.Text(m_password), std::u16string(u"s3cret"));
    QCOMPARE(m_desktop.ClickCount(m_ok), 1);
    QCOMPARE(m_doc->GetAutoFillLog().size(), size_t{1});

    // Without the window: the message, nothing run.
    m_desktop.Close(m_login);
    test::MessageRecorder recorder;
    QVERIFY(!page->Test());
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("Cannot find current window.")});
  }

  void scriptEditorCommands() {
    AddSetting(u"Settings").m_action = kAFStartScript;
    std::unique_ptr<CAutoFillDlg> page(MakePage());
    CScriptEditor* editor = page->ScriptEditor();
    CScriptListBox* list = editor->List();
    // Lines are separated by CRLF, and a leading # marks a disabled command.
    list->Load(u"Sleep 1\r\nSleep 2\r\nSleep 3\r\n#Sleep 4\r\n");
    QCOMPARE(list->count(), 5);  // and the empty end row
    // Lists the command rows, leaving out the trailing empty row.
    auto texts = [list] {
      QStringList rows;
      for (int i = 0; i < list->count() - 1; ++i) rows << list->item(i)->text();
      return rows;
    };
    // Replaces the selection with exactly the given rows.
    auto select = [list](std::initializer_list<int> rows) {
      list->clearSelection();
      for (int row : rows) list->item(row)->setSelected(true);
    };
    // Edit needs exactly one command selected; the empty end row alone is no command, so Delete
    // stays disabled as well.
    select({});
    QVERIFY(!editor->Button(scriptcmd::kEdit)->isEnabled());
    list->item(4)->setSelected(true);  // the end row is no command
    QVERIFY(!editor->Button(scriptcmd::kDelete)->isEnabled());

    // Rows 1 and 2 move as a block: moving up puts them at the top and row 0 drops below them,
    // after which Move Up is disabled.
    select({1, 2});
    QVERIFY(!editor->Button(scriptcmd::kEdit)->isEnabled());
    QVERIFY(editor->Button(scriptcmd::kMoveUp)->isEnabled());
    QVERIFY(list->MoveSelected(true));
    QCOMPARE(texts(), (QStringList{"Sleep 2", "Sleep 3", "Sleep 1", "#Sleep 4"}));
    QVERIFY(!editor->Button(scriptcmd::kMoveUp)->isEnabled());
    QVERIFY(list->MoveSelected(false));
    QCOMPARE(texts(), (QStringList{"Sleep 1", "Sleep 2", "Sleep 3", "#Sleep 4"}));

    // Mixed selection: disabling wins when fewer are disabled; then all
    // disabled, the button shows pressed.
    select({2, 3});
    QVERIFY(!editor->Button(scriptcmd::kToggle)->isChecked());
    QVERIFY(list->ToggleSelected());  // one of two disabled: enables all
    // Rows 2 and 3 were "Sleep 3" (enabled) and "#Sleep 4" (disabled); with one of two disabled,
    // the toggle enables both.
    QCOMPARE(texts()[3], QStringLiteral("Sleep 4"));
    // All three rows enabled, so the toggle disables every one of them, and disabled rows are
    // drawn in grey (128, 128, 128).
    select({1, 2, 3});
    QVERIFY(list->ToggleSelected());
    QCOMPARE(texts(), (QStringList{"Sleep 1", "#Sleep 2", "#Sleep 3", "#Sleep 4"}));
    QVERIFY(editor->Button(scriptcmd::kToggle)->isChecked());
    QCOMPARE(list->item(1)->foreground().color(), QColor(128, 128, 128));

    // Dragging a block to the end; copy and paste at the caret.
    select({0, 1});
    // Index 4 is the end row, so the block "Sleep 1", "#Sleep 2" moves behind all the other
    // commands.
    QVERIFY(list->MoveSelectedTo(4));
    QCOMPARE(texts(), (QStringList{"#Sleep 3", "#Sleep 4", "Sleep 1", "#Sleep 2"}));
    select({2});
    list->CopySelected();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Sleep 1"));
    // NoUpdate moves the caret to row 0 without touching the selection, so Paste inserts there and
    // selects the pasted row.
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QVERIFY(list->Paste());
    QCOMPARE(texts()[0], QStringLiteral("Sleep 1"));
    QVERIFY(list->item(0)->isSelected());

    test::MessageRecorder recorder;
    recorder.answer = QMessageBox::Yes;
    select({0, 1});
    // Before the delete the rows are "Sleep 1" (pasted), "#Sleep 3", "#Sleep 4", "Sleep 1",
    // "#Sleep 2"; removing the first two leaves three.
    QVERIFY(list->DeleteSelected());
    QCOMPARE(recorder.texts,
             QStringList{QStringLiteral("Do you want to delete the selected commands?")});
    QCOMPARE(texts(), (QStringList{"#Sleep 4", "Sleep 1", "#Sleep 2"}));
    // Every change reached the working copy.
    QCOMPARE(Text(m_copy->GetAutoFill()[0]->GetScript()),
             std::u16string(u"#Sleep 4\r\nSleep 1\r\n#Sleep 2\r\n"));
  }

  // Each command dialog shows its command and gives it back; the lists of
  // EnterText and ClickButton come from the target window.
  void commandDialogs() {
    CAutoFillData& setting = AddSetting(u"Settings");
    setting.m_flags = AF_TITLE;
    setting.SetTitle(u"Login - Mail");
    // The context gives the dialogs the desktop, the entry, the document, and a function naming
    // the target window, here the login window.
    CScriptEditContext context;
    context.desktop = &m_desktop;
    context.entry = m_copy.get();
    context.doc = m_doc.get();
    context.targetWindow = [this] { return m_login; };
    // Each command must come back unchanged from its dialog; "\\n" is a literal backslash-n in the
    // stored form.
    const CScriptCmd commands[] = {
        {kCmdSendKeys, u"{User}{TAB}"},
        {kCmdSleep, u"250", u"", false, true},
        {kCmdMsgBox, u"Hello\\nthere", u"10"},
        {kCmdEnterText, u"User name", u"{Password}", true},
        {kCmdClickButton, u"1"},
        {kCmdComment, u"a note"},
        {kCmdSelectChar, u"{Password}", u"3"},
        {kCmdSubScript, u"echo one\\necho two", u"bat"},
    };
    for (const CScriptCmd& command : commands) {
      CScriptCommandDlg dialog(command, context);
      QCOMPARE(dialog.Command(), command);
    }
    // The reference list holds the target window's two edit fields, the first named "User name" in
    // quotes; FieldNames lists the entry's fields.
    CScriptCommandDlg enter(CScriptCmd(kCmdEnterText, u"1002", u""), context);
    QCOMPARE(enter.ReferenceField()->count(), 2);
    QCOMPARE(enter.ReferenceField()->itemText(0), QStringLiteral("\"User name\""));
    QCOMPARE(enter.FieldNames(), (QStringList{"User", "Password"}));
    // Choosing a quoted name sets m_quoted and stores the name without its quotes.
    enter.ReferenceField()->setCurrentText(QStringLiteral("\"Password\""));
    QVERIFY(enter.Command().m_quoted);
    QCOMPARE(Text(enter.Command().m_first), std::u16string(u"Password"));
    // Its finder takes edit fields of the target only.
    enter.FinderTool()->BeginDrag();
    enter.FinderTool()->MoveTo(QPoint(330, 360));  // the OK button: no candidate
    QCOMPARE(enter.FinderTool()->Candidate(), platform::kNoWindow);
    enter.FinderTool()->MoveTo(QPoint(250, 125));
    enter.FinderTool()->EndDrag(false);
    QCOMPARE(enter.ReferenceField()->currentText(), QStringLiteral("\"User name\""));

    // With seconds "0" the auto-close box is unchecked; the choice field proposes 5, yet the
    // stored second argument stays "0".
    CScriptCommandDlg message(CScriptCmd(kCmdMsgBox, u"Hi", u"0"), context);
    QVERIFY(!message.AutoCloseCheck()->isChecked());
    QCOMPARE(message.ChoiceField()->currentText(), QStringLiteral("5"));  // proposed
    // A real newline typed into the long text is stored as backslash-n.
    message.LongTextField()->setPlainText(QStringLiteral("two\nlines"));
    QCOMPARE(Text(message.Command().m_first), std::u16string(u"two\\nlines"));
    QCOMPARE(Text(message.Command().m_second), std::u16string(u"0"));

    CScriptCommandDlg pick(CScriptCmd(kCmdSelectChar, u"x", u"0"), context);
    // For a stored count of 0 the number field proposes 2.
    QCOMPARE(pick.NumberField()->value(), 2);  // proposed for 0

    CScriptCommandDlg script(CScriptCmd(kCmdSubScript, u"x", u""), context);
    // An empty interpreter is shown as "sh".
    QCOMPARE(script.ChoiceField()->currentText(), QStringLiteral("sh"));

    CScriptCommandDlg select(CScriptCmd(kCmdSelectEntry, u"", u""), context);
    QTreeWidgetItem* mail = select.EntryList()->topLevelItem(0);
    select.EntryList()->setCurrentItem(mail);
    // Picking the entry stores its path and, as the second argument, its id in decimal.
    QCOMPARE(Text(select.Command().m_first), std::u16string(u"Mail"));
    QCOMPARE(Text(select.Command().m_second), FormText(u"%1", "%d", m_copy->GetId()));
  }

  void findAndRecognizeWindow() {
    CAutoFillData& setting = AddSetting(u"Settings");
    setting.m_flags = AF_TITLE;
    setting.SetTitle(u"Login*");
    // A second window, so Find Window lists two.
    m_desktop.AddWindow(u"Other", u"Notepad");
    {
      CWindowFinderDlg find(m_desktop);
      QCOMPARE(find.List()->topLevelItemCount(), 2);
      test::MessageRecorder recorder;
      // Accepting with nothing selected shows a message, after which the dialog can still be used.
      find.List()->setCurrentItem(nullptr);
      find.accept();
      QCOMPARE(recorder.texts, QStringList{QStringLiteral("Please select a window.")});
      find.SelectWindow(m_login);
      find.accept();
      QVERIFY(find.Chosen());
      QCOMPARE(find.Chosen()->GetApplication(), std::u16string(u"/usr/bin/mailer"));
    }

    // The setting's "Login*" title criterion picks the login window as target.
    CRecognizeWindowDlg recognize(m_desktop, setting);
    QCOMPARE(recognize.Target(), m_login);
    QCOMPARE(recognize.Status()->text(), QStringLiteral("Window is visible."));
    // Only the edits and the button are listed; the static labels are not.
    QCOMPARE(recognize.List()->topLevelItemCount(), 3);  // two edits, one button
    QCOMPARE(recognize.List()->topLevelItem(0)->text(0), QStringLiteral("Edit \"User name\""));
    // UseCurrentText copies the control's present text, "alice", into the row and checks it.
    m_desktop.SetText(m_user, u"alice");
    recognize.SelectRow(0);
    recognize.UseCurrentText();
    QVERIFY(recognize.CheckBox()->isChecked());
    QCOMPARE(recognize.List()->topLevelItem(0)->text(2), QStringLiteral("alice"));
    // Accepting stores the checked rows, here one control with id 1001 and text "alice".
    recognize.accept();
    QCOMPARE(setting.m_controls.size(), size_t{1});
    QCOMPARE(setting.m_controls[0]->m_controlId, 1001);
    QCOMPARE(Text(setting.m_controls[0]->GetText()), std::u16string(u"alice"));
  }

  // Through the entry editor: OK stores the settings in the entry, the
  // document is modified, and the file saved and read back holds the same
  // bytes.
  void editorStoresAndTheFileReadsBackByteExact() {
    CEntry* entry = m_doc->FindEntryByPath(u"Mail");
    CAutoFillEditorHooks hooks(*m_controller);
    // Clearing the flag lets IsModified afterwards prove that OK stored something.
    m_doc->SetModifiedFlag(false);
    m_copy.reset();  // working copies hold rows of the document's table while they live
    {
      // The block ends the editor's life before the entry is examined.
      CEditFrame editor(m_doc.get(), *entry, kEditorEditEntry, nullptr, false);
      editor.show();
      QPushButton* empty = nullptr;
      // The "Add Empty Settings" button is found by its caption.
      for (QPushButton* button : editor.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Add &Empty Settings")) empty = button;
      }
      QVERIFY(empty);
      // The click adds a setting named "Settings" and makes the AutoFill page available.
      empty->click();
      auto* page = editor.findChild<CAutoFillDlg*>();
      QVERIFY(page);
      QCOMPARE(page->SettingsList()->currentText(), QStringLiteral("Settings"));
      page->CriterionCheck(AF_TITLE)->setChecked(true);
      Retype(page->CriterionEdit(AF_TITLE), QStringLiteral("Login*"));
      page->ActionList()->setCurrentIndex(kAFStartScriptAfter);
      emit page->ActionList()->activated(kAFStartScriptAfter);
      // Delay index 4 is stored as 5 seconds in m_delay.
      page->DelayList()->setCurrentIndex(4);  // 5 seconds
      emit page->DelayList()->activated(4);
      QVERIFY(editor.IsChanged());
      editor.OkButton()->click();
      QVERIFY(editor.WasStored());
    }
    QVERIFY(m_doc->IsModified());
    QCOMPARE(entry->GetAutoFill().size(), size_t{1});
    QCOMPARE(entry->GetAutoFill()[0]->m_delay, 5u);

    // The bytes are read back with a key taken from their own header and verified against the
    // password "pw".
    const std::vector<uint8_t> bytes = m_doc->WriteToBytes();
    CMainDoc reread;
    const CMasterKey key = CMainDoc::ReadHeaderOnly(bytes)->VerifyPassword(u"pw");
    reread.LoadFromBytes(bytes, key);
    CEntry* again = reread.FindEntryByPath(u"Mail");
    QVERIFY(again);
    QCOMPARE(again->GetAutoFill().size(), size_t{1});
    // The setting read back equals the one stored, and writing the read document again gives the
    // same bytes, so nothing is lost or reordered in the round trip.
    QVERIFY(again->GetAutoFill()[0]->Equals(*entry->GetAutoFill()[0]));
    QCOMPARE(reread.WriteToBytes(), bytes);
  }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(AutoFillPageTest)
#include "autofill_page_test.moc"
