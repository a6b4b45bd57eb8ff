// Working by keyboard: the entry editor's rows are reached with Alt+letter,
// Tab leaves a memo while Ctrl+Tab types a tab, and the New menu's template
// items get mnemonics of their own.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/common/keyboard_access.h"
#include "shell/common/message_box.h"
#include "shell/dialogs/data_page.h"
#include "shell/dialogs/entry_editor.h"
#include "storage/master_key.h"

using namespace quillock;

namespace {

// The letter of "Alt+X" in a row label's tool tip ("Go to this field: Alt+X").
QChar ShortcutLetter(const QLineEdit* label) {
  const QString hint = label->toolTip();
  const qsizetype at = hint.indexOf(QStringLiteral("Alt+"));
  return at >= 0 && at + 4 < hint.size() ? hint[at + 4] : QChar();
}

}  // namespace

class KeyboardAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void MnemonicChoice() {
    struct Case {
      QStringList texts;
      QString taken;
      QStringList expected;
    };
    const Case cases[] = {
        {{"Password entry", "PIN card", "Online banking"},
         "EF",
         {"&Password entry", "P&IN card", "&Online banking"}},
        {{"User name", "URL", "uuu"}, "N", {"&User name", "U&RL", "uuu"}},
        {{"Tom & Jerry", "2nd"}, "T", {"T&om && Jerry", "&2nd"}},
        {{"Ärger", "Übung"}, "", {"Ä&rger", "Ü&bung"}},
    };
    for (const Case& c : cases) {
      QSet<QChar> taken;
      for (QChar letter : c.taken) taken.insert(letter);
      const std::vector<QChar> letters = ChooseMnemonics(c.texts, taken);
      QStringList result;
      for (qsizetype i = 0; i < c.texts.size(); ++i)
        result << WithMnemonic(c.texts[i], letters[static_cast<size_t>(i)]);
      QCOMPARE(result, c.expected);
    }
    QCOMPARE(MnemonicOf(QStringLiteral("Save &As...")), QChar('A'));
    QCOMPARE(MnemonicOf(QStringLiteral("Tom && Jerry")), QChar());
  }

  void TabLeavesMemoCtrlTabInsertsOne() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* memo = new QPlainTextEdit(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(memo);
    layout->addWidget(after);
    MakeTabMoveOn(memo);
    window.show();
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("a"));
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("b"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\tb"));
    QTest::keyClick(memo, Qt::Key_Tab);
    QCOMPARE(memo->toPlainText(), QStringLiteral("a\tb"));
    QCOMPARE(QApplication::focusWidget(), after);
  }

  // In the editor over the sample "eBay" entry every row gets a letter the
  // dialog does not use, shown in its label's tool tip; Alt+letter reaches
  // the row's field from anywhere in the editor.
  void EditorRowsHaveShortcuts() {
    SetMessageBoxHook(
        [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; });
    CMainDoc doc;
    doc.NewDocument(kCipherTwofish, u"master", true);
    CEntry* ebay = doc.FindEntryByPath(u"Internet | eBay");
    QVERIFY(ebay);
    CEditFrame editor(&doc, *ebay, kEditorEditEntry, nullptr, false);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    CDataPage* page = editor.DataPage();
    QVERIFY(page->RowCount() >= 4);
    const QSet<QChar> editorOwn = MnemonicsIn(&editor);
    QVERIFY(editorOwn.contains(QChar('N')));  // "&Name:"
    QSet<QChar> letters;
    for (int row = 0; row < page->RowCount(); ++row) {
      const QChar letter = ShortcutLetter(page->LabelField(row));
      QVERIFY2(!letter.isNull(), qPrintable(page->LabelField(row)->text()));
      QVERIFY(!letters.contains(letter));
      QVERIFY(!editorOwn.contains(letter));
      letters.insert(letter);
    }
    for (int row = 0; row < page->RowCount(); ++row) {
      QWidget* start = editor.focusWidget();
      QVERIFY(start);
      const QChar letter = ShortcutLetter(page->LabelField(row));
      QTest::keyClick(start, static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
      QWidget* value = page->ValueField(row);
      if (value->focusPolicy() != Qt::NoFocus) QCOMPARE(QApplication::focusWidget(), value);
    }
    editor.reject();
    SetMessageBoxHook(nullptr);
  }
};

QTEST_MAIN(KeyboardAccessTest)
#include "common_keyboard_access_test.moc"
