// The master password dialogs, the strength meter and "Password Tips",
// driven through their real widgets.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <optional>

#include "app_test_support.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/common/message_box.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/dialogs/password_widgets.h"
#include "storage/crypt_object.h"

using namespace quillock;

namespace {

// Clears the inner edit and then sends real key clicks, so each call replaces the text and the
// dialog reacts to every keystroke (meter, warning line) as it would to typing; setText would skip
// that per-key path.
void Type(CProtectedEdit* field, const QString& text) {
  field->Edit()->clear();
  QTest::keyClicks(field->Edit(), text);
}

// Finds a dialog control by its numeric id through FindControl; the cast yields null when no
// control has the id or the control is not a radio button.
QRadioButton* Radio(QWidget* dialog, int id) {
  return qobject_cast<QRadioButton*>(FindControl(dialog, id));
}

}  // namespace

// Each slot starts with a fresh message recorder and with the shared key logger protection
// switched off.
class PasswordDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The recorder collects the texts of the messages the dialogs raise, which the slots compare
    // exactly or by their last entry.
    m_messages.emplace();
    // CKeyProtection::Instance is one object for all slots, and
    // keyLoggerProtectionColoursEveryField switches it on, so every slot resets it to OFF first.
    CKeyProtection::Instance().SetOn(false);
  }
  // Dropping the recorder keeps one slot's messages out of the next slot's comparisons.
  void cleanup() { m_messages.reset(); }

  void newPasswordMustBeRepeated() {
    // The constructor flag picks the initial samples choice: true checks kIdCreateSamples here,
    // and false checks kIdNoSamples in the next slot.
    CNewPasswordDlg dialog(true);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Choosing a Master Password"));
    QCOMPARE(dialog.EncryptionCombo()->currentText(), QString("Blowfish (448 bits)"));
    QVERIFY(Radio(&dialog, CNewPasswordDlg::kIdCreateSamples)->isChecked());
    Type(dialog.PasswordField(), "Secret1!");
    Type(dialog.RepeatField(), "Secret1?");
    // A refused OK returns false, raises exactly one message and leaves the dialog open, so the
    // user can correct the repeat field.
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts, QStringList{"The first password does not match the second."});
    QVERIFY(dialog.isVisible());

    Type(dialog.RepeatField(), "Secret1!");
    // Combo index 2 is the entry that the later check maps to kCipherAES.
    dialog.EncryptionCombo()->setCurrentIndex(2);
    Radio(&dialog, CNewPasswordDlg::kIdNoSamples)->setChecked(true);
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetCipherType(), uint32_t{kCipherAES});
    // The key is compared with one built directly from the cipher and text, so the dialog must
    // derive it the same way CMasterKey::Make does.
    QVERIFY(dialog.GetMasterKey() == CMasterKey::Make(kCipherAES, u"Secret1!"));
    QVERIFY(!dialog.GetCreateSamples());
    // The fields hold nothing once the dialog has ended.
    QVERIFY(dialog.PasswordField()->Edit()->text().isEmpty());
    QVERIFY(dialog.RepeatField()->Edit()->text().isEmpty());
  }

  // Choosing "No Password" (index 3) disables both fields and skips the comparison, so "typed"
  // against an empty repeat field is accepted without a message, and the key carries kCipherNone.
  void noPasswordDisablesFieldsAndSkipsComparison() {
    CNewPasswordDlg dialog(false);
    dialog.show();
    QVERIFY(Radio(&dialog, CNewPasswordDlg::kIdNoSamples)->isChecked());
    Type(dialog.PasswordField(), "typed");
    dialog.EncryptionCombo()->setCurrentIndex(3);
    QVERIFY(!dialog.PasswordField()->isEnabled());
    QVERIFY(!dialog.RepeatField()->isEnabled());
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QVERIFY(m_messages->texts.isEmpty());
    QCOMPARE(dialog.GetCipherType(), uint32_t{kCipherNone});
    QCOMPARE(dialog.GetMasterKey().GetType(), uint32_t{kCipherNone});
    // Going back to a cipher enables the fields again.
    dialog.EncryptionCombo()->setCurrentIndex(0);
    QVERIFY(dialog.PasswordField()->isEnabled());
  }

  // The meter follows the first field; no minimum length is enforced.
  void meterAndTipsFollowTheFirstField() {
    // An empty field rates 0; the ten-character mixed password below is expected to rate exactly
    // 95.
    CNewPasswordDlg dialog(true);
    dialog.show();
    QCOMPARE(dialog.Meter()->Quality().GetQuality(), 0);
    Type(dialog.PasswordField(), "aB3!eF6?hI");
    QCOMPARE(dialog.Meter()->Quality().GetQuality(), 95);
    auto* tipsLink = qobject_cast<QLabel*>(FindControl(&dialog, CNewPasswordDlg::kIdTips));
    QVERIFY(tipsLink);
    // Emitting the label's signal directly opens the tips without needing the link's position on
    // screen.
    emit tipsLink->linkActivated("#");
    CPWTipsDlg* tips = dialog.Meter()->TipsWindow();
    QVERIFY(tips && tips->isVisible());
    QCOMPARE(tips->windowTitle(), QString("Password Tips"));
    QVERIFY(tips->PlainText().contains("The password has a very good security level."));
    QVERIFY(!tips->PlainText().contains("To extend the password strength"));
    // The tips window stays open while the field changes, and its text must follow the new
    // five-character password without reopening it.
    Type(dialog.PasswordField(), "abcde");
    QVERIFY(tips->PlainText().contains("The password too short."));
    QVERIFY(tips->PlainText().contains("163 seconds"));
    QVERIFY(tips->PlainText().contains("use digits (123...)"));
    // Closing hides the window; opening again shows the same one.
    tips->close();
    QVERIFY(!tips->isVisible());
    emit tipsLink->linkActivated("#");
    // Reopening returns the same window pointer, so closing only hides the window and does not
    // destroy it.
    QCOMPARE(dialog.Meter()->TipsWindow(), tips);
    QVERIFY(tips->isVisible());

    Type(dialog.RepeatField(), "abcde");
    // A short but matching password is accepted, and ending the dialog also hides the tips window.
    QVERIFY(dialog.EndWithCommand(kIdOk));  // the meter only advises
    QVERIFY(!tips->isVisible());
  }

  // Both dialogs warn under the meter while the new password is weak for a
  // master password; the link opens "Password Tips"; OK still takes it.
  void aWeakMasterPasswordIsWarnedOfNeverRefused() {
    CCryptObject key;
    key.NewSalt();
    key.SetPassword(kCipherAES, u"old one");
    CNewPasswordDlg newDialog(true);
    CChangePasswordDlg changeDialog(key);
    // Both dialogs are driven through their common base, each paired with the field that holds its
    // new password.
    const std::pair<CMasterPasswordDlg*, CProtectedEdit*> dialogs[] = {
        {&newDialog, newDialog.PasswordField()}, {&changeDialog, changeDialog.NewField()}};
    for (auto [dialog, field] : dialogs) {
      dialog->show();
      QLabel* warning = dialog->WeakWarningLine();
      QVERIFY(warning && !warning->isVisible());  // nothing typed yet
      QVERIFY(warning->text().contains("billions of passwords a second"));
      // Each case gives the text typed and whether the warning must show: a weak ten-character or
      // three-character text shows it, the thirteen-character text hides it, and an empty field
      // hides it.
      const std::pair<QString, bool> cases[] = {
          {"aB3!eF6?hI", true}, {"aB3dE6gH1jK2m", false}, {"abc", true}, {"", false}};
      for (const auto& [text, shown] : cases) {
        Type(field, text);
        QVERIFY2(warning->isVisible() == shown, qPrintable(text));
      }
      Type(field, "aB3!eF6?hI");
      // The dialog grows so that the wrapped line is shown whole.
      QTRY_VERIFY(warning->height() >= warning->heightForWidth(warning->width()));
      emit warning->linkActivated("#tips");
      QVERIFY(dialog->Meter()->TipsWindow() && dialog->Meter()->TipsWindow()->isVisible());
      // The warning depends on the cipher as well as the text: it hides for index 3 and returns
      // for index 2 while the text is unchanged.
      dialog->EncryptionCombo()->setCurrentIndex(3);  // "No Password": no key to attack
      QVERIFY(!warning->isVisible());
      dialog->EncryptionCombo()->setCurrentIndex(2);
      QVERIFY(warning->isVisible());
    }
    // Only the new-password dialog is finished: the weak password passes OK with no message, so
    // the warning never blocks the dialog.
    Type(newDialog.RepeatField(), "aB3!eF6?hI");
    QVERIFY(newDialog.EndWithCommand(kIdOk));
    QVERIFY(m_messages->texts.isEmpty());
    QVERIFY(newDialog.GetMasterKey() == CMasterKey::Make(kCipherAES, u"aB3!eF6?hI"));
  }

  void tipsForAnEmptyPassword() {
    // A meter on its own, with nothing typed, opens tips whose whole text is the empty-password
    // message.
    CPasswordQualityCtrl meter;
    meter.show();
    CPWTipsDlg* tips = meter.ShowTips();
    QCOMPARE(tips->PlainText(), QString("No password entered."));
  }

  void changePasswordChecksTheCurrentOneOnACopy() {
    CCryptObject key;
    key.NewSalt();
    key.SetPassword(kCipherTwofish, u"old one");
    // The dialog receives the file's key object, and the combo is expected to start on that cipher
    // (Twofish, index 1).
    CChangePasswordDlg dialog(key);
    dialog.show();
    QCOMPARE(dialog.EncryptionCombo()->currentIndex(), 1);  // the file's cipher
    QVERIFY(dialog.CurrentField()->isEnabled());
    Type(dialog.CurrentField(), "wrong");
    Type(dialog.NewField(), "new one");
    Type(dialog.RepeatField(), "new one");
    // A wrong current password is refused with its own message, and focus moves back to the
    // current-password edit.
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts, QStringList{"The current master password is not correct."});
    QCOMPARE(dialog.focusWidget(), dialog.CurrentField()->Edit());
    // The file's key object still decrypts.
    QVERIFY(key.HasCipher());
    // A round trip through the caller's key proves that checking the wrong password left that key
    // able to encrypt and decrypt.
    const std::vector<uint8_t> sealed = key.EncryptText(u"value");
    QCOMPARE(key.DecryptText(sealed).ToU16String(), std::u16string(u"value"));

    Type(dialog.CurrentField(), "old one");
    Type(dialog.RepeatField(), "new 1");
    // Once the current password is right, the repeat mismatch is the next check; texts.last() is
    // used because the earlier message is still in the list.
    QVERIFY(!dialog.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts.last(), QString("The first password does not match the second."));

    Type(dialog.RepeatField(), "new one");
    // Index 0 is the entry that the final check maps to kCipherBlowfish.
    dialog.EncryptionCombo()->setCurrentIndex(0);
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QVERIFY(dialog.GetMasterKey() == CMasterKey::Make(kCipherBlowfish, u"new one"));
    QVERIFY(dialog.CurrentField()->Edit()->text().isEmpty());
    QVERIFY(dialog.NewField()->Edit()->text().isEmpty());
  }

  void fileWithoutPasswordHasNoCurrentPassword() {
    CCryptObject key;
    key.NewSalt();
    key.SetPassword(kCipherNone, u"");
    // A file saved with kCipherNone opens on "No Password" with both fields disabled.
    CChangePasswordDlg dialog(key);
    dialog.show();
    QCOMPARE(dialog.EncryptionCombo()->currentIndex(), 3);
    QVERIFY(!dialog.CurrentField()->isEnabled());
    QVERIFY(!dialog.NewField()->isEnabled());
    // Switching to a cipher enables the new-password fields but not the current one, so no current
    // password is checked and no message appears.
    dialog.EncryptionCombo()->setCurrentIndex(2);
    Type(dialog.NewField(), "first");
    Type(dialog.RepeatField(), "first");
    QVERIFY(dialog.EndWithCommand(kIdOk));
    QVERIFY(m_messages->texts.isEmpty());
    QVERIFY(dialog.GetMasterKey() == CMasterKey::Make(kCipherAES, u"first"));
  }

  // The command re-keys the document: it opens with the new password only.
  void changeMasterPasswordCommand() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"old", true);
    // RunChangeMasterPassword shows the dialog modally, so the script is queued before the call
    // and runs inside that modal loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<CChangePasswordDlg*>(QApplication::activeModalWidget());
      // A failed QVERIFY here returns from the lambda only, but the failure is still recorded for
      // the slot.
      QVERIFY(dialog);
      Type(dialog->CurrentField(), "old");
      Type(dialog->NewField(), "brand new");
      Type(dialog->RepeatField(), "brand new");
      dialog->EncryptionCombo()->setCurrentIndex(2);
      QVERIFY(dialog->EndWithCommand(kIdOk));
    });
    QVERIFY(RunChangeMasterPassword(nullptr, doc));
    QVERIFY(m_messages->texts.isEmpty());
    QVERIFY(doc.IsModified());
    // The written bytes are checked from scratch: the old password must throw on the header, the
    // new one must yield an AES key, and that key must load the sample entry back.
    const std::vector<uint8_t> bytes = doc.WriteToBytes();
    QVERIFY_THROWS_EXCEPTION(CDocumentException,
                             CMainDoc::ReadHeaderOnly(bytes)->VerifyPassword(u"old"));
    const CMasterKey key = CMainDoc::ReadHeaderOnly(bytes)->VerifyPassword(u"brand new");
    QCOMPARE(key.GetType(), uint32_t{kCipherAES});
    CMainDoc reopened;
    reopened.LoadFromBytes(bytes, key);
    QVERIFY(reopened.FindEntryByPath(u"Internet | Hotmail"));
  }

  void mobileCopyKeepsItsPassword() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    // With a main-file id set, the document counts as a copy, and the command refuses with a
    // message.
    doc.SetMainFileId({1, 2});
    QVERIFY(!RunChangeMasterPassword(nullptr, doc));
    QCOMPARE(m_messages->texts,
             QStringList{"The master password can only be changed in the main file."});
    doc.SetReadOnly(true);
    // Clearing the recorder lets the read-only case prove it refuses without adding any message.
    m_messages->texts.clear();
    QVERIFY(!RunChangeMasterPassword(nullptr, doc));
    QVERIFY(m_messages->texts.isEmpty());
  }

  void keyLoggerProtectionColoursEveryField() {
    CNewPasswordDlg dialog(true);
    dialog.show();
    auto* button =
        qobject_cast<QPushButton*>(FindControl(&dialog, CNewPasswordDlg::kIdKeyProtection));
    QVERIFY(button);
    QCOMPARE(button->text(), QString("Key logger protection is OFF"));
    QCOMPARE(dialog.PasswordField()->Edit()->palette().color(QPalette::Base),
             CProtectedEdit::UnprotectedColor());
    // The spy is attached before the click so it counts exactly one change of the shared
    // protection state.
    QSignalSpy spy(&CKeyProtection::Instance(), &CKeyProtection::changed);
    button->click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(CKeyProtection::Instance().IsOn());
    QCOMPARE(button->text(), QString("Key logger protection is ON"));
    // Both fields change their base colour with the shared state, while the echo mode stays
    // Password.
    QCOMPARE(dialog.PasswordField()->Edit()->palette().color(QPalette::Base),
             QColor(0xEB, 0xFF, 0xEB));
    QCOMPARE(dialog.RepeatField()->Edit()->palette().color(QPalette::Base),
             QColor(0xEB, 0xFF, 0xEB));
    QVERIFY(dialog.PasswordField()->Edit()->echoMode() == QLineEdit::Password);
  }

 private:
  // Held in an optional so init and cleanup can bound the recording to a single slot.
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(PasswordDialogsTest)
#include "dialogs_password_test.moc"
