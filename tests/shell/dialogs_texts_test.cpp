// The dialogs show only texts of the string table: under a table whose every
// text begins with a mark, every title, caption, label, button, item, tab and
// tip of a dialog begins with it too. Data shown in them comes from the table
// as well (the sample document, labels the test gives), and Qt's own standard
// buttons and texts without a letter (symbol buttons, "-") are left out.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "app_test_support.h"
#include "autofill/window_info.h"
#include "framework/string_table.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/tan_list.h"
#include "model/text_objects.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "shell/app/startup_dlg.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/autofill/autofill_page.h"
#include "shell/autofill/autofill_prompts.h"
#include "shell/autofill/autofill_wizard.h"
#include "shell/autofill/recognize_window_dlg.h"
#include "shell/autofill/script_command_dlg.h"
#include "shell/autofill/window_finder_dlg.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/data_page.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/field_dialog.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/mainwindow/sort_dlg.h"
#include "shell/sync/backup_dlg.h"
#include "shell/sync/copy_mobile_dlg.h"
#include "shell/sync/sync_dlg.h"
#include "shell/sync/sync_file_message_dlg.h"
#include "shell/sync/update_dlg.h"
#include "shell/tools/edit_tan_dlg.h"
#include "shell/tools/generator_dlg.h"
#include "shell/tools/get_tan_dlg.h"
#include "shell/tools/keyboard_dlg.h"
#include "shell/tools/learn_dialogs.h"
#include "shell/tools/tan_list_dlg.h"
#include "shell/tools/tool_dialogs.h"
#include "storage/crypt_object.h"

using namespace quillock;

namespace {

// The prefix initTestCase puts in front of every line of every string-table text; any text shown
// without it did not come from the table.
const QChar kMark = QChar(0x00A7);  // "§"

// True only for a text that has at least one letter and does not begin with the mark: "OK" gives
// true, "§OK" false, "-" false and "" false.
bool Unmarked(const QString& text) {
  bool letter = false;
  for (QChar c : text) letter = letter || c.isLetter();
  return letter && !text.startsWith(kMark);
}

// The texts of `root` and its children that do not begin with the mark, each
// with the class of the widget that shows it.
QStringList UnmarkedTexts(QWidget* root) {
  QStringList found;
  // Each finding records the widget's class name with the text, so a failure message shows which
  // kind of control showed it.
  auto check = [&found](const QWidget* widget, const QString& text) {
    if (Unmarked(text))
      found << QStringLiteral("%1: %2").arg(widget->metaObject()->className(), text);
  };
  // findChildren searches recursively, and the root is prepended so its own tool tip is checked
  // too; only the root's window title is checked.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  check(root, root->windowTitle());
  // Tags are stripped from rich-text labels so that "<b>§Save</b>" is checked as "§Save"; the
  // regex is static so it is compiled once.
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  for (QWidget* widget : widgets) {
    check(widget, widget->toolTip());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QString text = label->text();
      if (label->textFormat() != Qt::PlainText) text.remove(tags);
      check(widget, text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
      // Standard buttons of a QDialogButtonBox keep Qt's own texts and are skipped; custom buttons
      // in a box and every other button are checked.
      if (!box || box->standardButton(button) == QDialogButtonBox::NoButton)
        check(widget, button->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // Every item of a combo is checked, not only the current one; tabs are handled the same way.
      for (int i = 0; i < combo->count(); ++i) check(widget, combo->itemText(i));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) check(widget, tabs->tabText(i));
    }
  }
  return found;
}

// Fails with the texts found unless there are none.
#define VERIFY_NONE(texts)                                                        \
  do {                                                                            \
    const QStringList m_found = (texts);                                          \
    QVERIFY2(m_found.isEmpty(), qPrintable(m_found.join(QStringLiteral(" | ")))); \
  } while (false)

// Runs `action` on the next popup or modal window other than `owner`.
void WhenShown(QWidget* owner, std::function<void(QWidget*)> action) {
  // Polls every 20 ms, up to 250 times (about five seconds), then stops and schedules the timer
  // for deletion; the action runs at most once, on the first widget found that is not the owner.
  auto* timer = new QTimer;
  // The counter sits in a shared_ptr so the captured copy can be decremented although the lambda
  // is not mutable.
  auto tries = std::make_shared<int>(250);
  QObject::connect(timer, &QTimer::timeout, [timer, owner, action, tries] {
    QWidget* shown = QApplication::activePopupWidget();
    // An active popup wins; when there is none, or the popup is the owner, the active modal widget
    // is used.
    if (!shown || shown == owner) shown = QApplication::activeModalWidget();
    // Short-circuiting means a try is used up only on a tick where nothing suitable was found.
    if ((shown && shown != owner) || --*tries <= 0) {
      timer->stop();
      // deleteLater rather than delete, because this runs inside the timer's own timeout signal.
      timer->deleteLater();
      if (shown && shown != owner) action(shown);
    }
  });
  timer->start(20);
}

}  // namespace

class DialogTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Every built-in text is copied with the mark at its start and after every newline, so "A\nB"
    // becomes "§A\n§B"; the copy is installed as the string source for the whole run.
    auto marked = std::make_shared<StringTable>();
    // Every line is marked: some texts are cut at a line break (a prompt and its tool tip).
    for (const auto& [id, text] : BuiltInStrings().strings()) {
      std::u16string lines = u"\u00A7" + text;
      // Each search restarts at at+1, which now holds the inserted mark and not a newline, so each
      // newline is marked exactly once.
      for (size_t at = lines.find(u'\n'); at != std::u16string::npos;
           at = lines.find(u'\n', at + 1))
        lines.insert(at + 1, u"\u00A7");
      marked->Set(id, lines);
    }
    SetStringSource(marked);
  }
  // Passing nullptr restores the string source used before the test case.
  void cleanupTestCase() { SetStringSource(nullptr); }
  void init() { m_messages.emplace(); }
  void cleanup() { m_messages.reset(); }

  void masterPasswordDialogs() {
    CNewPasswordDlg created(true);
    created.show();
    VERIFY_NONE(UnmarkedTexts(&created));
    // setText is enough here, since only the texts shown after a refused OK are checked, not the
    // per-key behaviour.
    created.PasswordField()->Edit()->setText(QStringLiteral("one"));
    created.RepeatField()->Edit()->setText(QStringLiteral("two"));
    QVERIFY(!created.EndWithCommand(kIdOk));
    CPWTipsDlg* tips = created.Meter()->ShowTips();
    VERIFY_NONE(UnmarkedTexts(tips));

    CCryptObject key;
    key.NewSalt();
    key.SetPassword(kCipherAES, u"old");
    CChangePasswordDlg changed(key);
    changed.show();
    VERIFY_NONE(UnmarkedTexts(&changed));
    changed.CurrentField()->Edit()->setText(QStringLiteral("wrong"));
    QVERIFY(!changed.EndWithCommand(kIdOk));

    // The mismatch and the wrong current password each raise one message, and both must carry the
    // mark too.
    QCOMPARE(m_messages->texts.size(), 2);
    for (const QString& message : m_messages->texts)
      QVERIFY2(!Unmarked(message), qPrintable(message));
  }

  void fieldDialogs() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", true);
    // The sample document is built from the marked table, so its folder and entry names carry the
    // mark and the path must include it.
    CEntry* hotmail = doc.FindEntryByPath(u"\u00A7Internet | \u00A7Hotmail");
    QVERIFY(hotmail);
    // One dialog of each kind: single-line text, URL and memo.
    std::vector<int32_t> kinds;
    // One dialog is opened per distinct kind of data object; the checks after the loop require
    // memo and URL among the kinds seen.
    for (const auto& object : hotmail->GetDataObjects()) {
      const int32_t kind = object->GetKind();
      if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) continue;
      kinds.push_back(kind);
      CFieldDlg dialog(*object);
      dialog.show();
      VERIFY_NONE(UnmarkedTexts(&dialog));
    }
    QVERIFY(std::find(kinds.begin(), kinds.end(), kKindMemo) != kinds.end());
    QVERIFY(std::find(kinds.begin(), kinds.end(), kKindURL) != kinds.end());
  }

  // The editor in every mode, its "More" popup and its question on cancel.
  void entryEditor() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", true);
    CEntry* hotmail = doc.FindEntryByPath(u"\u00A7Internet | \u00A7Hotmail");
    QVERIFY(hotmail);
    hotmail->SetCreated(0);
    hotmail->SetModified(0);
    // Each of the three editor modes is built on the same entry and checked.
    for (int mode : {kEditorEditEntry, kEditorDisplayEntry, kEditorEditTemplate}) {
      CEditFrame editor(&doc, *hotmail, mode, nullptr, false);
      editor.show();
      VERIFY_NONE(UnmarkedTexts(&editor));
    }

    CEditFrame editor(&doc, *hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    CDataPage* page = editor.DataPage();
    QVERIFY(page->RowCount() > 0);
    // The "not shown" sentinel stays in the list if no popup appears, so VERIFY_NONE fails with
    // that text instead of passing on an empty list.
    QStringList popupTexts{QStringLiteral("not shown")};
    // The watcher is started before ShowMore, and the check right after the call relies on the
    // action having run by then.
    WhenShown(&editor, [&popupTexts](QWidget* popup) {
      popupTexts = UnmarkedTexts(popup);
      popup->close();
    });
    page->ShowMore(0);
    VERIFY_NONE(popupTexts);

    QStringList questionTexts{QStringLiteral("not shown")};
    WhenShown(&editor, [&questionTexts](QWidget* shown) {
      auto* box = qobject_cast<QMessageBox*>(shown);
      QVERIFY(box);
      questionTexts = UnmarkedTexts(box);
      box->escapeButton()->click();  // "Back": the editor stays open
    });
    // Typing into the name field changes the entry, so reject asks the question; its escape button
    // is expected to keep the editor open, which the last check confirms.
    QTest::keyClicks(editor.NameField(), QStringLiteral("x"));
    editor.reject();
    VERIFY_NONE(questionTexts);
    QVERIFY(editor.isVisible());
  }

  // The AutoFill page, its dialogs, the fill dialogs and the wizard's pages.
  void autoFillDialogs() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", true);
    CEntry* hotmail = doc.FindEntryByPath(u"\u00A7Internet | \u00A7Hotmail");
    QVERIFY(hotmail);
    // A setting named from string-table id 20124 gives the AutoFill page a marked entry to list.
    auto setting = std::make_unique<CAutoFillData>(&doc.GetKeyObject());
    setting->SetName(LoadString(20124));
    hotmail->GetAutoFill().push_back(std::move(setting));
    // Simulated desktop and keyboard objects supply the windows and key input that the AutoFill
    // dialogs use.
    platform::SimDesktop desktop;
    platform::SimKeyboard keyboard(&desktop);
    CAutoFillController controller(desktop, keyboard, {}, nullptr);
    controller.SetDocument(&doc);
    CAutoFillDlg page(desktop, &controller, &doc, *hotmail, false, nullptr, nullptr);
    page.show();
    VERIFY_NONE(UnmarkedTexts(&page));
    CAddAutoFillDlg add(LoadString(20124), true);
    VERIFY_NONE(UnmarkedTexts(&add));
    CScriptEditContext context;
    context.desktop = &desktop;
    context.entry = hotmail;
    context.doc = &doc;
    // (SubScript's types are file types, not texts.)
    for (int type = kFirstCmdType; type < kCmdSubScript; ++type) {
      CScriptCommandDlg command(CScriptCmd(type, u""), context);
      VERIFY_NONE(UnmarkedTexts(&command));
    }
    CWindowFinderDlg find(desktop);
    VERIFY_NONE(UnmarkedTexts(&find));
    CRecognizeWindowDlg recognize(desktop, *hotmail->GetAutoFill()[0]);
    VERIFY_NONE(UnmarkedTexts(&recognize));

    // The simulated window has a marked title and class, so any window data the fill dialogs show
    // carries the mark.
    const WindowHandle window = desktop.AddWindow(u"\u00A7Login", u"\u00A7Dialog");
    CWindowInfo target(desktop, window);
    target.Refresh(window);
    QWidget main;
    main.show();
    CStartAutoFillDlg start(desktop, target, *hotmail, &main, [] {});
    VERIFY_NONE(UnmarkedTexts(&start));
    const CAutoFillCandidate candidate{hotmail, hotmail->GetAutoFill()[0].get()};
    CSelectAutoFillDlg select(desktop, target, std::span(&candidate, 1), &main, nullptr);
    VERIFY_NONE(UnmarkedTexts(&select));
    CScriptMessageDlg message(desktop, target, LoadQString(20124), 5, &main);
    VERIFY_NONE(UnmarkedTexts(&message));
    CSelectCharDlg pick(desktop, target, u"1234", 2, &main);
    VERIFY_NONE(UnmarkedTexts(&pick));

    CAutoFillData fresh(&doc.GetKeyObject());
    CAFWizard wizard(desktop, fresh, *hotmail);
    wizard.show();
    VERIFY_NONE(UnmarkedTexts(&wizard));
    // DefineTarget must succeed before next() can advance; the two following pages are each
    // checked after they appear.
    QVERIFY(wizard.DefineTarget(window));
    for (int step = 0; step < 2; ++step) {
      wizard.next();
      VERIFY_NONE(UnmarkedTexts(&wizard));
    }
  }

  // The password tools: generator, learn mode, virtual keyboard, TAN lists.
  void toolDialogs() {
    InstallToolDialogs();
    CPWGeneratorDlg generator(CPWGenData(), true, nullptr);
    generator.show();
    VERIFY_NONE(UnmarkedTexts(&generator));

    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    CEntry* entry = doc.InsertEntry(nullptr, doc.CreateEntry(u"\u00A7entry", false), true);
    // The value "secret" is left unmarked, so any learn dialog that showed the stored value as
    // text would fail the check.
    auto* text = static_cast<CSingleText*>(
        entry->AddDataObject(CreateDataObject<CSingleText>(&doc.GetKeyObject(), u"\u00A7pw")));
    text->SetValue(u"secret");
    text->SetLearnTitle(u"\u00A7title");
    CLearnTitleDlg title(*text, false, nullptr);
    title.show();
    VERIFY_NONE(UnmarkedTexts(&title));
    CLearnModeDlg learn(doc, CollectLearnItems(doc.GetRoot()), nullptr);
    learn.show();
    VERIFY_NONE(UnmarkedTexts(&learn));
    // Two tests around a wrong answer put the dialog into its state after a failed answer, which
    // is then checked as well.
    learn.OnTest();
    learn.AnswerField()->setText(QStringLiteral("wrong"));
    learn.OnTest();
    VERIFY_NONE(UnmarkedTexts(&learn));
    CLearnStatusDlg status(learn.Session(), nullptr);
    status.show();
    VERIFY_NONE(UnmarkedTexts(&status));

    QDialog fieldDialog;
    auto* field = new CProtectedEdit(&fieldDialog);
    fieldDialog.show();
    // Open returns the keyboard window for the given edit; its layout menu must hold six
    // non-separator actions, each marked.
    CKeyboardDlg* keyboard = CKeyboardDlg::Open(field->Edit());
    VERIFY_NONE(UnmarkedTexts(keyboard));
    QStringList layouts;
    for (QAction* action : keyboard->LayoutButton()->menu()->actions()) {
      if (!action->isSeparator()) layouts << action->text();
    }
    QCOMPARE(layouts.size(), 6);
    for (const QString& name : layouts) QVERIFY2(!Unmarked(name), qPrintable(name));
    keyboard->close();

    auto* tans = static_cast<CTANList*>(
        entry->AddDataObject(CreateDataObject<CTANList>(&doc.GetKeyObject(), u"\u00A7tans")));
    // One TAN is marked as used now and the list is set to iTAN, so the TAN dialogs show those
    // states.
    tans->AddTAN(u"1", u"111").SetUsageTime(NowFileTime());
    tans->AddTAN(u"2", u"222");
    tans->SetITAN(true);
    CGetTANDlg getTan(*tans, nullptr);
    getTan.show();
    VERIFY_NONE(UnmarkedTexts(&getTan));
    // Asking for TAN 2 moves the dialog into its result state, which is checked as well.
    getTan.IndexField()->setText(QStringLiteral("2"));
    getTan.OnGet();
    VERIFY_NONE(UnmarkedTexts(&getTan));
    CTANListDlg list(*tans, nullptr);
    list.show();
    VERIFY_NONE(UnmarkedTexts(&list));
    // The three sub-dialogs are parented to the list dialog, so they are deleted along with it.
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{new CAddTansDlg(&list), new CIndexTansDlg(true, &list),
                                         new CEditTANDlg(tans->GetTANs()[0], &list)}) {
      dialog->show();
      VERIFY_NONE(UnmarkedTexts(dialog));
    }
  }

  void startAndSortDialogs() {
    // The first run has every control, some of them hidden.
    CStartupDlg firstRun(QString(), {}, true, 0);
    VERIFY_NONE(UnmarkedTexts(&firstRun));
    CSortDlg sort(QStringLiteral("\u00A7folder"), true, 0, false);
    VERIFY_NONE(UnmarkedTexts(&sort));
  }

  // Synchronisation, mobile copy, backup target and update check; paths
  // and computer names shown in them are data, not texts.
  void synchronisationDialogs() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    // The sync record's computer name and path are marked, because these dialogs show them as
    // data.
    auto record = std::make_unique<CSyncData>(&doc.GetKeyObject());
    record->SetComputerName(u"\u00A7elsewhere");
    record->SetPath(u"\u00A7/stick/x.kvault");
    doc.GetSyncRecords().push_back(std::move(record));
    CSyncDlg sync(doc, false);
    VERIFY_NONE(UnmarkedTexts(&sync));
    CSyncFileMessageDlg message(doc, LoadQString(20288));
    VERIFY_NONE(UnmarkedTexts(&message));
    CCopyMobileDlg copy(doc, {u"pc", {}, nullptr});
    VERIFY_NONE(UnmarkedTexts(&copy));
    // The computer name passed in is marked for the same reason.
    CBackupDlg backup(CBackupDlg::kOneFile, CBackupTarget::New(), QStringLiteral("\u00A7pc"));
    VERIFY_NONE(UnmarkedTexts(&backup));
    CUpdateDlg update(CUpdateSettings{}, 9);
    VERIFY_NONE(UnmarkedTexts(&update));
  }

 private:
  // Created per slot so message-box texts raised by the dialogs can be checked.
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(DialogTextsTest)
#include "dialogs_texts_test.moc"
