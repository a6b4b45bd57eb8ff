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
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "framework/string_table.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/app/startup_dlg.h"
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
#include "storage/crypt_object.h"

using namespace quillock;

namespace {

const QChar kMark = QChar(0x00A7);  // "§"

QStringList g_messages;

QMessageBox::StandardButton RecordMessage(const QString& text, QMessageBox::StandardButtons) {
  g_messages << text;
  return QMessageBox::Ok;
}

bool Unmarked(const QString& text) {
  bool letter = false;
  for (QChar c : text) letter = letter || c.isLetter();
  return letter && !text.startsWith(kMark);
}

// The texts of `root` and its children that do not begin with the mark, each
// with the class of the widget that shows it.
QStringList UnmarkedTexts(QWidget* root) {
  QStringList found;
  auto check = [&found](const QWidget* widget, const QString& text) {
    if (Unmarked(text))
      found << QStringLiteral("%1: %2").arg(widget->metaObject()->className(), text);
  };
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  check(root, root->windowTitle());
  static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
  for (QWidget* widget : widgets) {
    check(widget, widget->toolTip());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QString text = label->text();
      if (label->textFormat() != Qt::PlainText) text.remove(tags);
      check(widget, text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
      if (!box || box->standardButton(button) == QDialogButtonBox::NoButton)
        check(widget, button->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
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
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(250);
  QObject::connect(timer, &QTimer::timeout, [timer, owner, action, tries] {
    QWidget* shown = QApplication::activePopupWidget();
    if (!shown || shown == owner) shown = QApplication::activeModalWidget();
    if ((shown && shown != owner) || --*tries <= 0) {
      timer->stop();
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
    auto marked = std::make_shared<StringTable>();
    for (const auto& [id, text] : BuiltInStrings().strings()) marked->Set(id, u"\u00A7" + text);
    SetStringSource(marked);
  }
  void cleanupTestCase() { SetStringSource(nullptr); }
  void init() {
    g_messages.clear();
    SetMessageBoxHook(&RecordMessage);
  }
  void cleanup() { SetMessageBoxHook(nullptr); }

  void masterPasswordDialogs() {
    CNewPasswordDlg created(true);
    created.show();
    VERIFY_NONE(UnmarkedTexts(&created));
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

    QCOMPARE(g_messages.size(), 2);
    for (const QString& message : g_messages) QVERIFY2(!Unmarked(message), qPrintable(message));
  }

  void fieldDialogs() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", true);
    CEntry* hotmail = doc.FindEntryByPath(u"\u00A7Internet | \u00A7Hotmail");
    QVERIFY(hotmail);
    // One dialog of each kind: single-line text, URL and memo.
    std::vector<int32_t> kinds;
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
    for (int mode : {kEditorEditEntry, kEditorDisplayEntry, kEditorEditTemplate}) {
      CEditFrame editor(&doc, *hotmail, mode, nullptr, false);
      editor.show();
      VERIFY_NONE(UnmarkedTexts(&editor));
    }

    CEditFrame editor(&doc, *hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    CDataPage* page = editor.DataPage();
    QVERIFY(page->RowCount() > 0);
    QStringList popupTexts{QStringLiteral("not shown")};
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
    QTest::keyClicks(editor.NameField(), QStringLiteral("x"));
    editor.reject();
    VERIFY_NONE(questionTexts);
    QVERIFY(editor.isVisible());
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
    CBackupDlg backup(CBackupDlg::kOneFile, CBackupTarget::New(), QStringLiteral("\u00A7pc"));
    VERIFY_NONE(UnmarkedTexts(&backup));
    CUpdateDlg update(CUpdateSettings{}, 9);
    VERIFY_NONE(UnmarkedTexts(&update));
  }
};

QTEST_MAIN(DialogTextsTest)
#include "dialogs_texts_test.moc"
