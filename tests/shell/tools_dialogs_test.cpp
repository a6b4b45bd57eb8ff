// The password generator, the learn dialogs and the TAN dialogs, driven
// through their real widgets.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include "app_test_support.h"
#include "framework/settings.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/tan_list.h"
#include "model/text_objects.h"
#include "shell/app/settings.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/tools/edit_tan_dlg.h"
#include "shell/tools/generator_dlg.h"
#include "shell/tools/get_tan_dlg.h"
#include "shell/tools/learn_dialogs.h"
#include "shell/tools/tan_list_dlg.h"
#include "shell/tools/tool_dialogs.h"

using namespace quillock;
using test::MessageRecorder;
using test::WhenModal;

namespace {

// A document with one entry holding a TAN list of the given TANs
// (index, TAN, used).
struct TanFixture {
  // Builds a new document with one top-level entry holding an empty TAN list. AddDataObject
  // returns the added object through a base pointer; the object created is a CTANList, so the
  // static_cast matches it.
  TanFixture() {
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    entry = doc.InsertEntry(nullptr, doc.CreateEntry(u"bank", false), true);
    list = static_cast<CTANList*>(
        entry->AddDataObject(CreateDataObject<CTANList>(&doc.GetKeyObject(), u"TANs")));
  }
  // Every TAN gets the same third argument, u"ben". A used TAN gets usage time 1 and a free one
  // gets 0, so in these tests a zero time stands for free.
  void Add(std::u16string_view index, std::u16string_view tan, bool used = false) {
    list->AddTAN(index, tan, u"ben").SetUsageTime(used ? 1 : 0);
  }
  // The document is declared before the two pointers, which point into objects it owns and are
  // only valid while it lives.
  CMainDoc doc;
  CEntry* entry = nullptr;
  CTANList* list = nullptr;
};

}  // namespace

class ToolDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before all the slots in this class.
  void initTestCase() { InstallToolDialogs(); }

  // --- the generator ------------------------------------------------------------------

  void generatorDefaultsAndClasses() {
    // Default settings and no data object, signalled by false: length 16, an empty field, and both
    // OK and the store box disabled until there is something to keep.
    CPWGeneratorDlg dialog(CPWGenData(), false, nullptr);
    dialog.show();
    QCOMPARE(dialog.LengthBox()->value(), 16);
    QVERIFY(dialog.PasswordField()->text().isEmpty());
    QVERIFY(!dialog.OkButton()->isEnabled());
    QVERIFY(!dialog.StoreBox()->isEnabled());
    QTest::mouseClick(dialog.GenerateButton(), Qt::LeftButton);
    const QString password = dialog.PasswordField()->text();
    QCOMPARE(password.size(), 16);
    // The default classes yield only ASCII letters and digits.
    for (QChar c : password) QVERIFY(c.isLetterOrNumber() && c.unicode() < 128);
    QVERIFY(dialog.OkButton()->isEnabled());
    // The meter follows the password.
    QCOMPARE(dialog.Meter()->Quality().GetLength(), 16);

    // No class: nothing to generate, clicks on the picture add nothing.
    for (int i = 0; i < 5; ++i) dialog.ClassBox(i)->setChecked(false);
    QVERIFY(!dialog.GenerateButton()->isEnabled());
    dialog.ManualButton()->setChecked(true);
    QVERIFY(!dialog.Pad()->isEnabled());
    // Own characters "aa" alone give only the letter a.
    dialog.ClassBox(4)->setChecked(true);
    dialog.OwnCharacters()->setText(QStringLiteral("aa"));
    QVERIFY(dialog.Pad()->isEnabled());
    QTest::mouseClick(dialog.ClearButton(), Qt::LeftButton);
    QVERIFY(dialog.PasswordField()->text().isEmpty());
    // Each click on the pad adds one character, and the points differ; five clicks give five 'a's.
    for (int i = 0; i < 5; ++i)
      QTest::mouseClick(dialog.Pad(), Qt::LeftButton, {}, QPoint(10 + i * 7, 20));
    QCOMPARE(dialog.PasswordField()->text(), QStringLiteral("aaaaa"));
    dialog.AutomaticButton()->setChecked(true);
    dialog.LengthBox()->setValue(257);  // refused: 256 at most
    QCOMPARE(dialog.LengthBox()->value(), 256);
    QTest::mouseClick(dialog.GenerateButton(), Qt::LeftButton);
    // Generating at the clamped length of 256 fills the field with 256 'a's, because 'a' is the
    // only character available.
    QCOMPARE(dialog.PasswordField()->text(), QString(256, QLatin1Char('a')));

    dialog.accept();
    // The password is still returned from Password() after accept, even though the field itself
    // has been cleared.
    QCOMPARE(dialog.Password().size(), size_t{256});
    // The field is wiped when the dialog ends.
    QVERIFY(dialog.PasswordField()->text().isEmpty());
    // The saved settings keep only the own-characters flag, keep the text exactly as typed
    // (duplicates included) and keep the clamped length.
    const CPWGenData settings = dialog.Settings();
    QCOMPARE(settings.m_flags, uint32_t(CPWGenData::kOwnCharacters));
    QCOMPARE(settings.m_ownCharacters, std::u16string(u"aa"));
    QCOMPARE(settings.m_length, 256u);
  }

  // The stored flags (digits only) and length 12 must preload the dialog. The callback is
  // registered before the call that opens the dialog modally, and it changes the length to 20
  // before OK.
  void generatorFromTheMenuFillsTheClipboardAndKeepsTheSettings() {
    settings::Store().WriteInt(u"PWGenerator", u"Flags", CPWGenData::kDigits);
    settings::Store().WriteInt(u"PWGenerator", u"Length", 12);
    WhenModal<CPWGeneratorDlg>([](CPWGeneratorDlg* dialog) {
      QCOMPARE(dialog->LengthBox()->value(), 12);
      QVERIFY(dialog->ClassBox(2)->isChecked() && !dialog->ClassBox(0)->isChecked());
      dialog->LengthBox()->setValue(20);
      QTest::mouseClick(dialog->GenerateButton(), Qt::LeftButton);
      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    // After OK the password is on the clipboard: 20 digits. The new length is written back to the
    // store.
    QVERIFY(RunGeneratorFromMenu(nullptr));
    const QString copied = QGuiApplication::clipboard()->text();
    QCOMPARE(copied.size(), 20);
    for (QChar c : copied) QVERIFY(c.isDigit());
    QCOMPARE(settings::Store().GetInt(u"PWGenerator", u"Length", 0), 20);
  }

  // Settings stored on the object take precedence over the menu's stored settings. Here only the
  // upper-case class (box 1) and length 8 are set.
  void generatorForAnObjectKeepsOrDropsItsSettings() {
    CSingleText text;
    auto stored = std::make_unique<CPWGenData>();
    stored->m_flags = CPWGenData::kUpper;
    stored->m_length = 8;
    text.SetGeneratorSettings(std::move(stored));
    // Stored settings are shown and the check box is ticked; unticked, OK
    // removes them.
    WhenModal<CPWGeneratorDlg>([](CPWGeneratorDlg* dialog) {
      QVERIFY(dialog->StoreBox()->isEnabled() && dialog->StoreBox()->isChecked());
      QCOMPARE(dialog->LengthBox()->value(), 8);
      QVERIFY(dialog->ClassBox(1)->isChecked() && !dialog->ClassBox(0)->isChecked());
      QTest::mouseClick(dialog->GenerateButton(), Qt::LeftButton);
      // Clearing the store box before OK removes the object's settings, but the generated password
      // is still returned.
      dialog->StoreBox()->setChecked(false);
      dialog->accept();
    });
    SecureString password;
    QVERIFY(RunPasswordGenerator(nullptr, text, password));
    QCOMPARE(password.size(), size_t{8});
    QVERIFY(!text.GetGeneratorSettings());
    // Without stored settings: the defaults (not the menu's settings), and
    // ticking the box stores them.
    WhenModal<CPWGeneratorDlg>([](CPWGeneratorDlg* dialog) {
      QVERIFY(!dialog->StoreBox()->isChecked());
      QCOMPARE(dialog->LengthBox()->value(), 16);
      dialog->LengthBox()->setValue(30);
      QTest::mouseClick(dialog->GenerateButton(), Qt::LeftButton);
      dialog->StoreBox()->setChecked(true);
      dialog->accept();
    });
    QVERIFY(RunPasswordGenerator(nullptr, text, password));
    QVERIFY(text.GetGeneratorSettings());
    QCOMPARE(text.GetGeneratorSettings()->m_length, 30u);
  }

  // --- learn mode --------------------------------------------------------------------------

  void learnTitleProposedAndRemoved() {
    // MessageRecorder captures each message box text and answers it with the value of answer.
    MessageRecorder messages;
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    auto object = CreateDataObject<CSingleText>(&doc.GetKeyObject(), u"Password");
    CSingleText& text = *object;
    // A proposal is stored first; OK with the box checked keeps the edited title.
    WhenModal<CLearnTitleDlg>([](CLearnTitleDlg* dialog) {
      QVERIFY(dialog->AddBox()->isChecked());
      QCOMPARE(dialog->TitleField()->text(), QStringLiteral("Mail\\Hotmail - Password"));
      dialog->TitleField()->setText(QStringLiteral("My mail password"));
      dialog->accept();
    });
    QVERIFY(RunLearnTitleDialog(nullptr, text, u"Mail\\Hotmail - Password"));
    QCOMPARE(text.GetLearnTitle().view(), std::u16string_view(u"My mail password"));
    // Removing a title the user gave asks first; No keeps the dialog open.
    messages.answer = QMessageBox::No;
    CLearnTitleDlg dialog(text, false, nullptr);
    dialog.show();
    dialog.AddBox()->setChecked(false);
    dialog.accept();
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(text.IsLearnItem());
    messages.answer = QMessageBox::Yes;
    dialog.accept();
    QVERIFY(!text.IsLearnItem());
    // A proposal taken out again needs no question; Cancel takes it back.
    WhenModal<CLearnTitleDlg>([](CLearnTitleDlg* d) { d->reject(); });
    QVERIFY(!RunLearnTitleDialog(nullptr, text, u"proposal"));
    QVERIFY(!text.IsLearnItem());
    // Taking out a proposal again asks nothing: the count stays at the two messages from the No
    // and Yes answers above.
    WhenModal<CLearnTitleDlg>([](CLearnTitleDlg* d) {
      d->AddBox()->setChecked(false);
      d->accept();
    });
    QVERIFY(RunLearnTitleDialog(nullptr, text, u"proposal"));
    QVERIFY(!text.IsLearnItem());
    QCOMPARE(messages.texts.size(), 2);
  }

  // The item starts at learn level 2. The modified flag is cleared so that the later IsModified
  // check proves the right answer marked the document.
  void learnDialogAsksAndMovesLevels() {
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", false);
    CEntry* entry = doc.InsertEntry(nullptr, doc.CreateEntry(u"mail", false), true);
    auto item = CreateDataObject<CSingleText>(&doc.GetKeyObject(), u"Password");
    item->SetValue(u"S3cret!");
    item->SetLearnTitle(u"Mail password");
    item->SetLearnLevel(2);
    CDataObject* object = entry->AddDataObject(std::move(item));
    doc.SetModifiedFlag(false);
    QWidget mainWindow;
    mainWindow.show();

    {
      // While the learn dialog is open, the window passed as parent is hidden; it is visible again
      // once the dialog is destroyed at the end of the block.
      CLearnModeDlg dialog(doc, CollectLearnItems(doc.GetRoot()), &mainWindow);
      dialog.show();
      QVERIFY(!mainWindow.isVisible());
      QCOMPARE(dialog.QuestionField()->text(), QStringLiteral("Mail password"));
      QCOMPARE(dialog.AnswerField()->echoMode(), QLineEdit::Password);
      QVERIFY(dialog.TestButton()->isVisible() && !dialog.ContinueButton()->isVisible());
      // A wrong answer leaves the field while it is disabled; Try again gives
      // it back to be corrected.
      QTest::keyClicks(dialog.AnswerField(), QStringLiteral("s3cret!"));
      QTest::keyClick(dialog.AnswerField(), Qt::Key_Return);
      QCOMPARE(dialog.Session().GetState(), CLearnSession::kWrong);
      QVERIFY(dialog.AnswerField()->text().isEmpty());
      QVERIFY(dialog.TryAgainButton()->isVisible() && dialog.ShowMeButton()->isVisible());
      QCOMPARE(dialog.StatePicture()->Picture(), 2);
      // Try again puts the typed text back, still masked, so the user only has to correct it.
      QTest::mouseClick(dialog.TryAgainButton(), Qt::LeftButton);
      QVERIFY(dialog.AnswerField()->isEnabled());
      QCOMPARE(dialog.AnswerField()->text(), QStringLiteral("s3cret!"));
      QCOMPARE(dialog.AnswerField()->echoMode(), QLineEdit::Password);
      // The right answer raises the level and marks the document.
      QTest::keyClick(dialog.AnswerField(), Qt::Key_Home);
      QTest::keyClick(dialog.AnswerField(), Qt::Key_Delete);
      QTest::keyClicks(dialog.AnswerField(), QStringLiteral("S"));
      QTest::mouseClick(dialog.TestButton(), Qt::LeftButton);
      QCOMPARE(dialog.Session().GetState(), CLearnSession::kCorrect);
      QCOMPARE(object->GetLearnLevel(), 3);
      QVERIFY(doc.IsModified());
      QVERIFY(dialog.ContinueButton()->isVisible() && !dialog.TestButton()->isVisible());
      QVERIFY(!dialog.AnswerField()->isEnabled());
      // Enter continues; "Show me" shows the value and costs a level.
      QTest::keyClick(&dialog, Qt::Key_Return);
      QCOMPARE(dialog.Session().GetState(), CLearnSession::kAsking);
      // Show me lowers the level from 3 to 2 and shows the value unmasked; Continue clears the
      // field and masks it again.
      QTest::mouseClick(dialog.ShowMeButton(), Qt::LeftButton);
      QCOMPARE(object->GetLearnLevel(), 2);
      QCOMPARE(dialog.AnswerField()->text(), QStringLiteral("S3cret!"));
      QCOMPARE(dialog.AnswerField()->echoMode(), QLineEdit::Normal);
      QTest::mouseClick(dialog.ContinueButton(), Qt::LeftButton);
      QVERIFY(dialog.AnswerField()->text().isEmpty());
      QCOMPARE(dialog.AnswerField()->echoMode(), QLineEdit::Password);

      // The status dialog resets the level.
      WhenModal<CLearnStatusDlg>([](CLearnStatusDlg* status) {
        QCOMPARE(status->List()->topLevelItemCount(), 1);
        QCOMPARE(status->List()->topLevelItem(0)->text(0), QStringLiteral("Mail password"));
        QVERIFY(!status->ResetButton()->isEnabled());
        status->List()->topLevelItem(0)->setSelected(true);
        QVERIFY(status->ResetButton()->isEnabled());
        MessageRecorder messages;
        messages.answer = QMessageBox::Ok;
        status->OnReset();
        QCOMPARE(messages.texts.size(), 1);
        status->accept();
      });
      QTest::mouseClick(dialog.StatusButton(), Qt::LeftButton);
      QCOMPARE(object->GetLearnLevel(), 0);
      dialog.reject();
    }
    QVERIFY(mainWindow.isVisible());
  }

  // A new document without learn items makes RunLearnMode show exactly one message instead of a
  // dialog.
  void learnModeWithoutItemsSaysSo() {
    MessageRecorder messages;
    CMainDoc doc;
    doc.NewDocument(kCipherBlowfish, u"pw", true);
    RunLearnMode(doc, nullptr);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts[0].startsWith(QStringLiteral("There are not items defined")));
  }

  // --- TAN lists -------------------------------------------------------------------------

  void getTanFromAPlainList() {
    MessageRecorder messages;
    TanFixture f;
    QVERIFY(!RunGetTan(nullptr, *f.list));  // no free TAN
    QCOMPARE(messages.texts, QStringList{QStringLiteral("No free TANs available")});
    f.Add(u"1", u"111", true);
    f.Add(u"2", u"222");
    f.Add(u"3", u"333");
    WhenModal<CGetTANDlg>([](CGetTANDlg* dialog) {
      QVERIFY(!dialog->QuestionGroup()->isVisible());
      QCOMPARE(dialog->TanField()->text(), QStringLiteral("222"));
      QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("222"));
      dialog->AmountField()->setText(QStringLiteral("9.99"));
      dialog->NoteField()->setText(QStringLiteral("books"));
      QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    // The usage time set on OK must lie between the two clock readings; the amount and note typed
    // into the dialog are stored on that TAN.
    const FileTime before = NowFileTime();
    QVERIFY(RunGetTan(nullptr, *f.list));
    const CTAN& used = f.list->GetTANs()[1];
    QVERIFY(used.GetUsageTime() >= before && used.GetUsageTime() <= NowFileTime());
    QCOMPARE(used.GetAmount().view(), std::u16string_view(u"9.99"));
    QCOMPARE(used.GetNote().view(), std::u16string_view(u"books"));
    // Cancel leaves the TAN free (it was copied all the same).
    WhenModal<CGetTANDlg>([](CGetTANDlg* dialog) { dialog->reject(); });
    QVERIFY(!RunGetTan(nullptr, *f.list));
    QCOMPARE(f.list->CountFree(), 1);
  }

  // In an iTAN list the user first asks for an index. "8" matches no free TAN, so a message
  // appears and the dialog stays open with nothing chosen.
  void getTanOfAnITanList() {
    MessageRecorder messages;
    TanFixture f;
    f.list->SetITAN(true);
    f.Add(u"7", u"777");
    f.Add(u"A7", u"a77");
    CGetTANDlg dialog(*f.list, nullptr);
    dialog.show();
    QVERIFY(dialog.QuestionGroup()->isVisible() && !dialog.AnswerGroup()->isVisible());
    QTest::keyClicks(dialog.IndexField(), QStringLiteral("8"));
    QTest::keyClick(dialog.IndexField(), Qt::Key_Return);  // Enter is "Get"
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Cannot find free TAN with index 8.")});
    QVERIFY(dialog.isVisible() && !dialog.Chosen());
    // " 007 " finds the TAN with index "7" but not "A7", so surrounding spaces and leading zeros
    // are ignored in the match. After the match the question inputs are disabled and the
    // question's Cancel is hidden.
    dialog.IndexField()->setText(QStringLiteral(" 007 "));
    QTest::mouseClick(dialog.GetButton(), Qt::LeftButton);
    QVERIFY(dialog.AnswerGroup()->isVisible());
    QVERIFY(!dialog.IndexField()->isEnabled() && !dialog.GetButton()->isEnabled());
    QVERIFY(!dialog.QuestionCancel()->isVisible());
    QCOMPARE(dialog.TanField()->text(), QStringLiteral("777"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!f.list->GetTANs()[0].IsFree());
  }

  // The dialog edits a copy of the TANs. Deleting every row and then rejecting leaves the object's
  // two TANs in place.
  void editTanListWorksOnACopy() {
    MessageRecorder messages;
    TanFixture f;
    f.Add(u"", u"111", true);
    f.Add(u"x", u"222");
    {
      CTANListDlg dialog(*f.list, nullptr);
      dialog.show();
      QCOMPARE(dialog.List()->topLevelItemCount(), 2);
      QCOMPARE(dialog.List()->topLevelItem(1)->text(CTANListDlg::kUsage), QStringLiteral("<free>"));
      QVERIFY(dialog.PrintButton()->isEnabled());
      // Edit needs exactly one selected row, so it is disabled both with no selection and with
      // two; Release is enabled as soon as rows are selected.
      QVERIFY(!dialog.EditButton()->isEnabled() && !dialog.DeleteButton()->isEnabled());
      dialog.List()->selectAll();
      QVERIFY(!dialog.EditButton()->isEnabled() && dialog.ReleaseButton()->isEnabled());
      dialog.OnDelete();
      QCOMPARE(dialog.List()->topLevelItemCount(), 0);
      dialog.reject();
    }
    // Cancel after deleting leaves the object as it was.
    QCOMPARE(f.list->GetTANs().size(), size_t{2});

    CTANListDlg dialog(*f.list, nullptr);
    dialog.show();
    // With the TAN-and-ben field order, "333 aaa, 444" adds two TANs: one with ben "aaa" and one
    // without a ben, appended as rows 2 and 3.
    WhenModal<CAddTansDlg>([](CAddTansDlg* add) {
      add->FieldsBox()->setCurrentIndex(int(TanFields::kTanBen));
      add->TextField()->setPlainText(QStringLiteral("333 aaa, 444"));
      add->accept();
    });
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
    QCOMPARE(dialog.List()->topLevelItemCount(), 4);
    QCOMPARE(dialog.List()->topLevelItem(2)->text(CTANListDlg::kBen), QStringLiteral("aaa"));
    QCOMPARE(dialog.List()->topLevelItem(3)->text(CTANListDlg::kBen), QString());
    // Numbers for the TANs without an index, from 5 on.
    WhenModal<CIndexTansDlg>([](CIndexTansDlg* index) {
      index->OptionButton(int(TanIndexOption::kWithoutIndex))->setChecked(true);
      index->StartBox()->setValue(5);
      index->accept();
    });
    QTest::mouseClick(dialog.IndexButton(), Qt::LeftButton);
    QStringList indices;
    for (int i = 0; i < 4; ++i)
      indices << dialog.List()->topLevelItem(i)->text(CTANListDlg::kIndex);
    QCOMPARE(indices, (QStringList{"5", "x", "6", "7"}));
    QCOMPARE(settings::Store().GetInt(u"Settings", u"TANIndexOption", 0), 1);
    // Releasing a mixed selection asks once and frees only the used TAN.
    dialog.List()->selectAll();
    messages.texts.clear();
    dialog.OnRelease();
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(dialog.Tans()[0].IsFree());
    dialog.List()->clearSelection();
    dialog.List()->topLevelItem(1)->setSelected(true);
    dialog.OnRelease();
    QCOMPARE(messages.texts.last(), QStringLiteral("No used TANs are selected."));
    // Accept copies the edited copy back to the object: four TANs, the iTAN flag set, and all four
    // free.
    dialog.ITanBox()->setChecked(true);
    dialog.accept();
    QCOMPARE(f.list->GetTANs().size(), size_t{4});
    QVERIFY(f.list->IsITAN());
    QCOMPARE(f.list->CountFree(), 4);
    QCOMPARE(f.list->GetTANs()[3].GetTAN().view(), std::u16string_view(u"444"));
  }

  // On a free TAN the date and amount fields are disabled. Ticking Used enables them and fills in
  // today's date.
  void editOneTan() {
    TanFixture f;
    f.Add(u"1", u"111");
    CTAN& tan = f.list->GetTANs()[0];
    CEditTANDlg dialog(tan, nullptr);
    dialog.show();
    QVERIFY(!dialog.UsedBox()->isChecked());
    QVERIFY(!dialog.DateField()->isEnabled() && !dialog.AmountField()->isEnabled());
    dialog.UsedBox()->setChecked(true);
    QCOMPARE(dialog.DateField()->date(), QDate::currentDate());
    QVERIFY(dialog.AmountField()->isEnabled());
    dialog.DateField()->setDate(QDate(2021, 3, 4));
    dialog.TimeField()->setTime(QTime(5, 6, 7));
    dialog.AmountField()->setText(QStringLiteral("1,00"));
    dialog.TanField()->setText(QStringLiteral("112"));
    dialog.accept();
    QCOMPARE(tan.GetTAN().view(), std::u16string_view(u"112"));
    QCOMPARE(tan.GetAmount().view(), std::u16string_view(u"1,00"));
    // The picked local date and time are converted through Unix seconds into the stored FileTime.
    const QDateTime local(QDate(2021, 3, 4), QTime(5, 6, 7));
    QCOMPARE(tan.GetUsageTime(), UnixSecondsToFileTime(local.toSecsSinceEpoch()));
    // Unchanged pickers keep the stored time to the tick; clearing the box frees it.
    tan.SetUsageTime(tan.GetUsageTime() + 1234);
    const FileTime exact = tan.GetUsageTime();
    CEditTANDlg again(tan, nullptr);
    again.accept();
    QCOMPARE(tan.GetUsageTime(), exact);
    // Clearing the Used box and accepting makes the TAN free again.
    CEditTANDlg free(tan, nullptr);
    free.UsedBox()->setChecked(false);
    free.accept();
    QVERIFY(tan.IsFree());
  }
};

QTEST_MAIN(ToolDialogsTest)
#include "tools_dialogs_test.moc"
