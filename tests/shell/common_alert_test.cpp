// FormAlert through the shell's renderer: real dialogs with caption, icon,
// bound fields, buttons, Escape, count-down, and the error box for a bad text.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "app_test_support.h"
#include "framework/alert.h"
#include "shell/binding/dx_control_set.h"
#include "shell/binding/dx_types.h"
#include "shell/common/mem_dialog.h"
#include "shell/common/message_box.h"

using namespace quillock;

namespace {

// Runs `action` on the alert once it is up; the alert's result. An alert a
// failed check left open is closed with -99.
int WithAlert(const std::function<int()>& formAlert, const std::function<void(QDialog*)>& action) {
  // The zero-delay timer fires only once FormAlert's modal loop is running, so it has to be queued
  // before the call below. The handler then finds the alert as the active modal widget.
  QTimer::singleShot(0, [action] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    // QVERIFY returns from the function it is written in. Wrapping the checks in this lambda means
    // a failed check still reaches the cleanup below, so FormAlert can return instead of hanging.
    [&] {
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      action(dialog);
    }();
    if (QTest::currentTestFailed() && dialog->isVisible()) dialog->done(-99);
  });
  return formAlert();
}

void Key(QDialog* dialog, Qt::Key key) {
  // Keys go to the focused control, as a user's keystrokes would. With the name edit focused,
  // Return still triggers the dialog's default button.
  QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
  QTest::keyClick(target, key);
}

}  // namespace

class AlertTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InstallAlertRenderer(); }
  // Each test function gets a new, empty recorder, so counts of shown messages start at zero.
  void init() { m_messages.emplace(); }
  void cleanup() { m_messages.reset(); }

  // The program's own prompt: a field bound through the caller's binding set.
  void RenameBoundByControlId() {
    std::u16string name = u"Settings";
    PDXControlSet set;
    // The edit is bound to `name`. It starts with "Settings" and receives the typed text only when
    // the alert is confirmed.
    set.Bind(DXCode(kDXString, kDXCtlEdit), kAlertFirstDataControlId, &name);
    // With a lower bound of 1, the empty text tried below is expected to be refused with exactly
    // one message while the dialog stays open.
    set.SetRange(kAlertFirstDataControlId, int64_t{1}, int64_t{32});
    set.SetLabel(kAlertFirstDataControlId, QStringLiteral("Name"));
    const int result = WithAlert(
        [&] { return FormAlert(u"[Rename AutoFill Settings][?,24SName:][!|~]", &set); },
        [this](QDialog* dialog) {
          QCOMPARE(dialog->windowTitle(), QStringLiteral("Rename AutoFill Settings"));
          auto* edit = qobject_cast<QLineEdit*>(FindControl(dialog, kAlertFirstDataControlId));
          QVERIFY(edit);
          QCOMPARE(edit->text(), QStringLiteral("Settings"));
          QCOMPARE(dialog->focusWidget(), edit);
          // An empty name is refused and the dialog stays.
          edit->clear();
          Key(dialog, Qt::Key_Return);
          QCOMPARE(m_messages->texts.size(), 1);
          QVERIFY(dialog->isVisible());
          QTest::keyClicks(edit, QStringLiteral("Bank"));
          Key(dialog, Qt::Key_Return);
        });
    // Result 1 is the first button, "!", which Return pressed as the default. Only then is "Bank"
    // written back to `name`.
    QCOMPARE(result, 1);
    QCOMPARE(name, std::u16string(u"Bank"));
  }

  // Controls bound to the argument list; the cancel button stores nothing.
  void ArgumentListStoredOnlyByOtherButtons() {
    // Both buttons are tried in turn. Button 2 is the "~" one, after which `remember` and `text`
    // must keep their starting values.
    for (const int pressed : {1, 2}) {
      bool remember = false;
      std::u16string text = u"abc";
      // The arguments pair up with the data controls in order: the checkbox takes the first data
      // control id and the edit the next one.
      const AlertArgument args[] = {&remember, &text};
      const int result = WithAlert(
          [&] {
            return FormAlert(u"[Question][?][Keep this?|?CRemember|?sCode:][!Yes|~No]", nullptr,
                             std::span<const AlertArgument>(args));
          },
          [pressed](QDialog* dialog) {
            QVERIFY(FindControl(dialog, kAlertIconId));
            QCOMPARE(qobject_cast<QLabel*>(FindControl(dialog, kAlertFirstTextLineId))->text(),
                     QStringLiteral("Keep this?"));
            auto* box = qobject_cast<QCheckBox*>(FindControl(dialog, kAlertFirstDataControlId));
            QVERIFY(box && !box->isChecked());
            box->setChecked(true);
            auto* edit =
                qobject_cast<QLineEdit*>(FindControl(dialog, kAlertFirstDataControlId + 1));
            QVERIFY(edit);
            QCOMPARE(edit->text(), QStringLiteral("abc"));
            edit->setText(QStringLiteral("xyz"));
            // Button n has control id 200 + n, and clicking it makes FormAlert return n.
            auto* button = qobject_cast<QPushButton*>(FindControl(dialog, 200 + pressed));
            QCOMPARE(button->text(), pressed == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
            button->click();
          });
      QCOMPARE(result, pressed);
      QCOMPARE(remember, pressed == 1);
      QCOMPARE(text, pressed == 1 ? std::u16string(u"xyz") : std::u16string(u"abc"));
    }
  }

  void EscapeAndClose() {
    struct Case {
      const char16_t* text;
      int escapeResult;  // 0: Escape is ignored, then the window is closed
    };
    // A "~" button is what Escape presses; its position gives the result: 1 for a lone "!", 2 when
    // it is second. Without any "~" button, Escape does nothing.
    const Case cases[] = {
        {u"[Just a line][!]", 1},
        {u"[A line][!|~]", 2},
        {u"[A line][!|~Stop|Later]", 2},
        {u"[A line][!|Later]", 0},
    };
    for (const Case& c : cases) {
      const int result = WithAlert([&] { return FormAlert(c.text); },
                                   [&c](QDialog* dialog) {
                                     QTest::keyClick(dialog, Qt::Key_Escape);
                                     if (c.escapeResult == 0) {
                                       QVERIFY(dialog->isVisible());
                                       // With no button pressed, closing the window makes
                                       // FormAlert return 0.
                                       dialog->close();
                                     }
                                   });
      QCOMPARE(result, c.escapeResult);
    }
  }

  // Without fields the default button has the focus; the count-down line
  // shows the seconds left and presses the default button at the end.
  void CountDownPressesDefaultButton() {
    QString shown;
    // No key is sent here. The label is read as soon as the alert opens, showing the starting
    // count 1 in place of %1. The count-down then presses "!Now", the second button, so the result
    // is 2.
    const int result = WithAlert(
        [] { return FormAlert(u"[Locking][?1TLocking in %1 s][Go|!Now|~]"); },
        [&shown](QDialog* dialog) {
          shown = qobject_cast<QLabel*>(FindControl(dialog, kAlertFirstTextLineId))->text();
          // Control 202 is the default "!Now" button, which has the focus because the alert has no
          // fields.
          QCOMPARE(dialog->focusWidget(), FindControl(dialog, 202));
        });
    QCOMPARE(shown, QStringLiteral("Locking in 1 s"));
    QCOMPARE(result, 2);
  }

  void InvalidTextShowsTheErrorBox() {
    for (const char16_t* text : {u"[only one group]", u"[?3ZOdd][!]"}) {
      QString message;
      // The error box is modal too, so its handler is queued before FormAlert runs. It records the
      // text and accepts the box, after which FormAlert returns -1.
      QTimer::singleShot(0, [&message] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        message = box->text();
        box->accept();
      });
      QCOMPARE(FormAlert(text), -1);
      QCOMPARE(message, QStringLiteral("FormAlert:\nInvalid Format-String"));
    }
  }

 private:
  // Held in an optional so that init and cleanup can create and drop it around each test function.
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(AlertTest)
#include "common_alert_test.moc"
