// The virtual keyboard on a dialog with protected fields: clicks type into
// the field, the physical keyboard is blocked while it is open (and only
// then), Tab and Enter act on the field's dialog, the layout is remembered.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "shell/app/settings.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/tools/keyboard_dlg.h"
#include "shell/tools/tool_dialogs.h"
#include "tools/keyboard_keys.h"

using namespace quillock;

namespace {

// A dialog with two protected fields, a plain field, OK and a shortcut.
struct FieldsDialog {
  FieldsDialog() {
    auto* layout = new QVBoxLayout(&dialog);
    first = new CProtectedEdit(&dialog);
    second = new CProtectedEdit(&dialog);
    plain = new QLineEdit(&dialog);
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(plain);
    layout->addWidget(ok);
    shortcut = new QAction(&dialog);
    shortcut->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    dialog.addAction(shortcut);
    dialog.show();
    dialog.activateWindow();
    active = QTest::qWaitForWindowActive(&dialog);
  }
  QDialog dialog;
  CProtectedEdit* first;
  CProtectedEdit* second;
  QLineEdit* plain;
  QPushButton* ok;
  QAction* shortcut;
  bool active = false;
};

int SlotOf(int content) {
  for (int slot = 0; slot < kKeyboardSlots; ++slot) {
    if (SlotContent(slot) == content) return slot;
  }
  return -1;
}

void Click(CKeyboardDlg* keyboard, int content) {
  CKeyboardCtl* control = keyboard->Control();
  QTest::mouseClick(control, Qt::LeftButton, {}, control->SlotCenter(SlotOf(content)));
}

void PointAt(CKeyboardDlg* keyboard, int content) {
  CKeyboardCtl* control = keyboard->Control();
  QCursor::setPos(control->mapToGlobal(control->SlotCenter(SlotOf(content))));
}

void WaitClosed() {
  QTRY_VERIFY(!CKeyboardDlg::IsOpen());
}

}  // namespace

class KeyboardDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallToolDialogs(); }
  void init() { settings::Store().WriteInt(u"Settings", u"OSKLayout", 245); }
  void cleanup() {
    if (CKeyboardDlg* open = CKeyboardDlg::Current()) open->close();
    WaitClosed();
  }

  void clicksTypeIntoTheFieldWithDeadKeys() {
    FieldsDialog f;
    QVERIFY(f.first->KeyboardButton()->isEnabled());
    QTest::mouseClick(f.first->KeyboardButton(), Qt::LeftButton);
    CKeyboardDlg* keyboard = CKeyboardDlg::Current();
    QVERIFY(keyboard);
    QCOMPARE(keyboard->Field(), f.first->Edit());
    QCOMPARE(keyboard->LayoutName()->text(), QStringLiteral("German"));
    // The keyboard lies below the field, right edges aligned.
    const QRect field(f.first->Edit()->mapToGlobal(QPoint(0, 0)), f.first->Edit()->size());
    QCOMPARE(keyboard->frameGeometry().right(), field.right());
    QVERIFY(keyboard->frameGeometry().top() == field.bottom() + 1 ||
            keyboard->frameGeometry().bottom() == field.top() - 1);

    Click(keyboard, 0x0D);  // the acute dead key
    QCOMPARE(keyboard->Keyboard().PendingDeadKey(), u'\u00b4');
    Click(keyboard, 0x12);
    Click(keyboard, kKeyShift);
    Click(keyboard, 0x15);
    Click(keyboard, 0x15);
    QCOMPARE(f.first->Edit()->text(), QStringLiteral("\u00e9Zz"));
    // A password field shows the characters masked.
    QCOMPARE(f.first->Edit()->displayText().size(), 3);
    QVERIFY(f.first->Edit()->displayText() != f.first->Edit()->text());
    Click(keyboard, kKeyBackspace);
    QCOMPARE(f.first->Edit()->text(), QStringLiteral("\u00e9Z"));
    // Clicks in the gaps between keys do nothing.
    QTest::mouseClick(keyboard->Control(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(f.first->Edit()->text(), QStringLiteral("\u00e9Z"));
  }

  void physicalKeysAreBlockedWhileOpenOnly() {
    FieldsDialog f;
    QVERIFY(f.active);
    QSignalSpy shortcuts(f.shortcut, &QAction::triggered);
    QTest::mouseClick(f.first->KeyboardButton(), Qt::LeftButton);
    CKeyboardDlg* keyboard = CKeyboardDlg::Current();
    QVERIFY(keyboard);
    f.first->Edit()->setFocus();
    QTest::keyClicks(f.first->Edit(), QStringLiteral("abc"));
    QTest::keyClick(f.plain, Qt::Key_Q);
    QCOMPARE(QApplication::activeWindow(), &f.dialog);
    QTest::keyClick(f.first->Edit(), Qt::Key_X, Qt::AltModifier);
    QVERIFY(f.first->Edit()->text().isEmpty());
    QVERIFY(f.plain->text().isEmpty());
    QCOMPARE(shortcuts.count(), 0);
    // Space, Ctrl and Shift press the key under the pointer.
    PointAt(keyboard, 0x1E);
    QTest::keyClick(f.first->Edit(), Qt::Key_Space);
    QTest::keyClick(f.first->Edit(), Qt::Key_Control);
    QTest::keyClick(f.first->Edit(), Qt::Key_Shift);
    QCOMPARE(f.first->Edit()->text(), QStringLiteral("aaA"));
    // Enter on the keyboard is the dialog's OK.
    QSignalSpy accepted(&f.dialog, &QDialog::accepted);
    Click(keyboard, kKeyEnter);
    QCOMPARE(accepted.count(), 1);
    keyboard->close();
    WaitClosed();

    // Closed: keys and shortcuts reach the program again.
    f.dialog.show();
    f.dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.dialog));
    QTest::keyClicks(f.plain, QStringLiteral("free"));
    QCOMPARE(f.plain->text(), QStringLiteral("free"));
    QTest::keyClick(f.plain, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(shortcuts.count(), 1);
    FieldsDialog other;
    QTest::keyClicks(other.first->Edit(), QStringLiteral("typed"));
    QCOMPARE(other.first->Edit()->text(), QStringLiteral("typed"));
  }

  void tabMovesToTheNextProtectedFieldOrCloses() {
    FieldsDialog f;
    QTest::mouseClick(f.first->KeyboardButton(), Qt::LeftButton);
    CKeyboardDlg* keyboard = CKeyboardDlg::Current();
    QVERIFY(keyboard);
    Click(keyboard, 0x2D);
    Click(keyboard, kKeyTab);
    QCOMPARE(keyboard->Field(), f.second->Edit());
    Click(keyboard, 0x2D);
    QCOMPARE(f.first->Edit()->text(), QStringLiteral("x"));
    QCOMPARE(f.second->Edit()->text(), QStringLiteral("x"));
    // Shift + Tab goes back.
    Click(keyboard, kKeyShift);
    Click(keyboard, kKeyTab);
    QCOMPARE(keyboard->Field(), f.first->Edit());
    Click(keyboard, kKeyTab);
    Click(keyboard, kKeyTab);  // to the plain field: the keyboard closes
    WaitClosed();
    QCOMPARE(f.dialog.focusWidget(), f.plain);
  }

  void layoutChoiceIsRemembered() {
    FieldsDialog f;
    QTest::mouseClick(f.first->KeyboardButton(), Qt::LeftButton);
    CKeyboardDlg* keyboard = CKeyboardDlg::Current();
    QVERIFY(keyboard);
    keyboard->ChooseLayout(243);
    QCOMPARE(keyboard->LayoutName()->text(), QStringLiteral("English"));
    QCOMPARE(settings::Store().GetInt(u"Settings", u"OSKLayout", 0), 243);
    Click(keyboard, 0x15);
    Click(keyboard, kKeyCapsLock);
    Click(keyboard, 0x02);
    QCOMPARE(f.first->Edit()->text(), QStringLiteral("y!"));
    // Without an X server the system layout has no characters, but a name.
    keyboard->ChooseLayout(0);
    QCOMPARE(keyboard->LayoutName()->text(), QStringLiteral("System"));
    // An identifier the menu does not know shows no name.
    keyboard->ChooseLayout(252);
    QCOMPARE(keyboard->LayoutName()->text(), QString());
    QCOMPARE(keyboard->Keyboard().Layout().Key(0x10).normal, u'\u0439');
    // Only one keyboard: the second field's button turns it to that field.
    QTest::mouseClick(f.second->KeyboardButton(), Qt::LeftButton);
    QCOMPARE(CKeyboardDlg::Current(), keyboard);
    QCOMPARE(keyboard->Field(), f.second->Edit());
  }
};

QTEST_MAIN(KeyboardDialogTest)
#include "tools_keyboard_test.moc"
