// The entry editor over the sample document: editing a password and saving
// the file, the name check, Save, Cancel with its question, display mode,
// the data page's row operations and the expiry restart.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

#include "app_test_support.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "shell/common/message_box.h"
#include "shell/dialogs/data_page.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/entry_editor.h"
#include "storage/master_key.h"

using namespace quillock;

namespace {

// Answer that SaveQuestion hands back when Cancel meets unsaved changes; a test sets it just
// before reject, and init resets it to Back, so one test's choice never leaks into the next.
CEditFrame::SaveAnswer g_saveAnswer = CEditFrame::SaveAnswer::Back;
// Counts the questions asked, so a test can prove that a path asked exactly once or not at all.
int g_saveQuestions = 0;

// Installed as the editor's save-question hook in init: it counts the call and returns the answer
// the test chose, so no real question blocks the run.
CEditFrame::SaveAnswer SaveQuestion() {
  ++g_saveQuestions;
  return g_saveAnswer;
}

// Reads the value of the data object at position index as UTF-16; the caller must pass an index
// that exists, and for the sample Hotmail entry index 2 is the password.
std::u16string Value(const CEntry& entry, size_t index) {
  return entry.GetDataObjects()[index]->GetValue().ToU16String();
}

// Selecting everything first makes the typed keys replace the old text instead of appending to it,
// and the change arrives as key events, as from a user, not through setText.
void Retype(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClicks(field, text);
}

}  // namespace

// Each test gets a fresh sample document from init and loses it in cleanup, so edits made by one
// test never show in the next.
class EntryEditorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CMainDoc> m_doc;
  // Points into m_doc's tree; it is valid only until cleanup resets m_doc.
  CEntry* m_hotmail = nullptr;

 private slots:
  void init() {
    m_messages.emplace();
    g_saveAnswer = CEditFrame::SaveAnswer::Back;
    g_saveQuestions = 0;
    // The hook is set before any editor exists, so every Cancel in every test reaches
    // SaveQuestion.
    CEditFrame::SetSaveQuestionHook(&SaveQuestion);
    m_doc = std::make_unique<CMainDoc>();
    m_doc->NewDocument(kCipherTwofish, u"master", true);
    // Cleared so that IsModified later reflects only what the editor stored; nameIsChecked relies
    // on it staying false.
    m_doc->SetModifiedFlag(false);
    m_hotmail = m_doc->FindEntryByPath(u"Internet | Hotmail");
    QVERIFY(m_hotmail);
  }
  void cleanup() {
    m_messages.reset();
    // Removed again so that no editor outside this fixture calls SaveQuestion after the test ends.
    CEditFrame::SetSaveQuestionHook(nullptr);
    m_doc.reset();
  }

  // Edit the Hotmail password, OK, save the file, open it again: the new
  // password is there.
  void editedPasswordSurvivesSaveAndReopen() {
    {
      // The editor lives in its own block, so the checks after it see the entry once the editor is
      // gone.
      CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
      editor.show();
      QCOMPARE(editor.windowTitle(), QString("Quillock - Edit Entry"));
      QCOMPARE(editor.Tabs()->tabText(0), QString("Data"));
      QCOMPARE(editor.Tabs()->tabText(1), QString("AutoFill"));
      QCOMPARE(editor.Tabs()->tabText(2), QString("Expiration"));
      CDataPage* page = editor.DataPage();
      // The sample Hotmail entry has four rows, and row 2 holds the masked password.
      QCOMPARE(page->RowCount(), 4);
      QCOMPARE(page->LabelField(2)->text(), QString("Password"));
      auto* password = qobject_cast<QLineEdit*>(page->ValueField(2));
      QVERIFY(password);
      QCOMPARE(password->echoMode(), QLineEdit::Password);
      QCOMPARE(password->text(), QString("Rk5vTqWmz"));
      Retype(password, "Fresh-Pass-42");
      // Nothing reaches the stored entry before OK.
      QCOMPARE(Value(*m_hotmail, 2), std::u16string(u"Rk5vTqWmz"));
      // OK copies the editor's working state into the stored entry and returns true because every
      // check passed.
      QVERIFY(editor.EndWithCommand(kIdOk));
    }
    QCOMPARE(Value(*m_hotmail, 2), std::u16string(u"Fresh-Pass-42"));
    QVERIFY(m_doc->IsModified());

    // Round trip through bytes with a key built from the same cipher and password, so the new
    // password must reach the stored form, not just the object in memory.
    const std::vector<uint8_t> bytes = m_doc->WriteToBytes();
    CMainDoc reopened;
    reopened.LoadFromBytes(bytes, CMasterKey::Make(kCipherTwofish, u"master"));
    CEntry* hotmail = reopened.FindEntryByPath(u"Internet | Hotmail");
    QVERIFY(hotmail);
    QCOMPARE(Value(*hotmail, 2), std::u16string(u"Fresh-Pass-42"));

    // A second editor over the reopened document shows that the page loads the stored value.
    CEditFrame again(&reopened, *hotmail, kEditorEditEntry, nullptr, false);
    again.show();
    QCOMPARE(qobject_cast<QLineEdit*>(again.DataPage()->ValueField(2))->text(),
             QString("Fresh-Pass-42"));
  }

  void nameIsChecked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Both rows fail the name check: an empty name, and 81 characters, one beyond the 80 the
    // message allows.
    QTest::newRow("empty") << ""
                           << "Please enter Name.";
    QTest::newRow("81 characters")
        << QString(81, 'n') << "Name:\nInvalid text length.\n(Valid range from 1 to 80 characters)";
  }

  void nameIsChecked() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    editor.NameField()->setText(name);
    // A failed check returns false, shows exactly one message and leaves the editor open with
    // focus back in the name field; entry and document stay untouched.
    QVERIFY(!editor.EndWithCommand(kIdOk));
    QCOMPARE(m_messages->texts, QStringList{message});
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.focusWidget(), editor.NameField());
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Hotmail"));
    QVERIFY(!m_doc->IsModified());
  }

  void paragraphMarkBecomesUnderscore() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    // U+00B6, the paragraph mark, is stored as an underscore.
    editor.NameField()->setText(QString::fromUtf16(u"Mail\u00B6box"));
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Mail_box"));
  }

  void cancelWithChangesAsks() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    Retype(editor.NameField(), "Changed");
    // Back: the editor stays with the change.
    g_saveAnswer = CEditFrame::SaveAnswer::Back;
    // The name changed, so reject asks; Back keeps the dialog open with the typed text.
    editor.reject();
    QCOMPARE(g_saveQuestions, 1);
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.NameField()->text(), QString("Changed"));
    // No: closes, nothing stored.
    g_saveAnswer = CEditFrame::SaveAnswer::No;
    editor.reject();
    QVERIFY(!editor.isVisible());
    QVERIFY(!editor.WasStored());
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Hotmail"));

    // Yes: stored as with OK.
    CEditFrame second(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    second.show();
    Retype(second.NameField(), "Changed");
    g_saveAnswer = CEditFrame::SaveAnswer::Yes;
    second.reject();
    QVERIFY(second.WasStored());
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Changed"));
  }

  void cancelWithoutChangesDoesNotAsk() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    editor.reject();
    QCOMPARE(g_saveQuestions, 0);
    QVERIFY(!editor.isVisible());
  }

  // Save, then Cancel without further changes: no question, the saved state stays.
  void saveThenCancel() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    Retype(editor.NameField(), "Saved name");
    // Save stores without closing; afterwards Cancel finds nothing beyond the stored state, so it
    // asks no question.
    editor.SaveButton()->click();
    QVERIFY(editor.isVisible());
    QVERIFY(editor.WasStored());
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Saved name"));
    editor.CancelButton()->click();
    QCOMPARE(g_saveQuestions, 0);
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Saved name"));
  }

  void editEntryReportsStored() {
    // EditEntry runs the editor modally, so the test's clicks are queued with a zero-delay timer
    // that fires inside that modal loop, where activeModalWidget is the editor.
    QTimer::singleShot(0, [] {
      auto* editor = qobject_cast<CEditFrame*>(QApplication::activeModalWidget());
      QVERIFY(editor);
      Retype(editor->NameField(), "Via EditEntry");
      editor->SaveButton()->click();
      editor->CancelButton()->click();
    });
    CEntry* folder = nullptr;
    // EditEntry returns true because Save stored the entry, even though the dialog ended with
    // Cancel; folder receives the entry's parent.
    QVERIFY(EditEntry(m_doc.get(), *m_hotmail, kEditorEditEntry, &folder, false, nullptr));
    QCOMPARE(folder, m_hotmail->GetParent());
  }

  void displayModeIsReadOnly() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorDisplayEntry, nullptr, false);
    editor.show();
    QCOMPARE(editor.windowTitle(), QString("Quillock - Display Entry"));
    QVERIFY(!editor.OkButton()->isEnabled());
    QCOMPARE(editor.CancelButton()->text(), QString("&Close"));
    QVERIFY(!editor.SaveButton()->isEnabled());
    QVERIFY(editor.NameField()->isReadOnly());
    QVERIFY(FindControl(&editor, CEditFrame::kIdFolderButton)->isHidden());
    QVERIFY(!editor.DataPage()->RowButton(0, CDataPage::Button::More)->isEnabled());
    QVERIFY(!editor.DataPage()->RowButton(1, CDataPage::Button::Down)->isEnabled());
    // In display mode accept acts as Cancel, so nothing is stored.
    editor.accept();  // acts as Cancel
    QVERIFY(!editor.WasStored());
  }

  void templateModeHasNoAutoFillPage() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditTemplate, nullptr, false);
    editor.show();
    QCOMPARE(editor.windowTitle(), QString("Quillock - Edit Template"));
    QCOMPARE(editor.Tabs()->count(), 2);
    QVERIFY(editor.NameField()->isReadOnly());
    QVERIFY(FindControl(&editor, CEditFrame::kIdHideMain)->isHidden());
  }

  void dataPageRowOperations() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    CDataPage* page = editor.DataPage();
    // A new URL at the end, with its default label and value.
    page->NewKindButton(kKindURL)->click();
    QCOMPARE(page->RowCount(), 5);
    QCOMPARE(page->LabelField(4)->text(), QString("URL"));
    QCOMPARE(qobject_cast<QLineEdit*>(page->ValueField(4))->text(), QString("http://www."));
    // A password inserted at a position.
    QVERIFY(page->AddObject(kKindPassword, 1));
    QCOMPARE(page->LabelField(1)->text(), QString("Password"));
    QCOMPARE(page->RowCount(), 6);
    // Typed labels survive row operations; moving swaps neighbours.
    Retype(page->LabelField(0), "Web");
    // Down on row 0 swaps it with row 1, so "Web" moves to index 1; Up on the first row and Down
    // on the last are disabled.
    page->RowButton(0, CDataPage::Button::Down)->click();
    QCOMPARE(page->LabelField(1)->text(), QString("Web"));
    QVERIFY(!page->RowButton(0, CDataPage::Button::Up)->isEnabled());
    QVERIFY(!page->RowButton(5, CDataPage::Button::Down)->isEnabled());
    // MoveObject carries "Web" from row 1 to the last row, 5.
    page->MoveObject(1, 5);
    QCOMPARE(page->LabelField(5)->text(), QString("Web"));
    // Deleting asks first; No keeps the row.
    m_messages->answer = QMessageBox::No;
    // DeleteObject asks through the recorded message box: No returns false and keeps 6 rows, Yes
    // removes the row and leaves 5.
    QVERIFY(!page->DeleteObject(5));
    QCOMPARE(m_messages->texts.last(), QString("Do you want to delete the selected object?"));
    m_messages->answer = QMessageBox::Yes;
    QVERIFY(page->DeleteObject(5));
    QCOMPARE(page->RowCount(), 5);
    // Converting keeps label and value, with a fresh identifier.
    const int32_t oldId = page->RowObject(1)->GetId();
    page->ConvertObject(1, kKindMemo);
    QCOMPARE(page->RowObject(1)->GetKind(), int32_t{kKindMemo});
    QCOMPARE(page->LabelField(1)->text(), QString("E-Mail address"));
    QCOMPARE(qobject_cast<QPlainTextEdit*>(page->ValueField(1))->toPlainText(),
             QString("donald.duck@example.com"));
    QVERIFY(page->RowObject(1)->GetId() != oldId);
    QVERIFY(editor.IsChanged());
    // None of it reached the stored entry yet.
    QCOMPARE(m_hotmail->GetDataObjects().size(), size_t{4});
    // The stored entry holds 4 sample rows minus the deleted "Web" row plus the URL and the
    // inserted password: 4 − 1 + 2 = 5, the memo at index 1.
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(m_hotmail->GetDataObjects().size(), size_t{5});
    QCOMPARE(m_hotmail->GetDataObjects()[1]->GetKind(), int32_t{kKindMemo});
  }

  void labelsLoseTrailingColons() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    // "Login::" is stored as "Login": every trailing colon goes, not just one.
    Retype(editor.DataPage()->LabelField(1), "Login::");
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(m_hotmail->GetDataObjects()[1]->GetLabel().ToU16String(), std::u16string(u"Login"));
  }

  void convertibleKinds() {
    // The four text kinds convert among one another; the other kinds checked here convert only to
    // themselves.
    const std::vector<int32_t> textKinds = {kKindText, kKindMemo, kKindPassword, kKindURL};
    QCOMPARE(CDataPage::ConvertibleKinds(kKindPassword), textKinds);
    QCOMPARE(CDataPage::ConvertibleKinds(kKindTANList), std::vector<int32_t>{kKindTANList});
    QCOMPARE(CDataPage::ConvertibleKinds(kKindFile), std::vector<int32_t>{kKindFile});
    QCOMPARE(CDataPage::ConvertibleKinds(kKindMessage), std::vector<int32_t>{kKindMessage});
  }

  // A changed password starts the expiry period again.
  void changedPasswordRestartsExpiry() {
    m_hotmail->SetExpiryPeriod(30);
    // Period 30 days, last start ten days before the start of today, so the date is in the past.
    const FileTime oldDate = StartOfLocalDay(NowFileTime()) - 10 * kFileTimeTicksPerDay;
    m_hotmail->SetExpiryDate(oldDate);
    {
      CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
      editor.show();
      Retype(editor.NameField(), "Renamed");
      QVERIFY(editor.EndWithCommand(kIdOk));
    }
    // A rename alone leaves the expiry date as it was.
    QCOMPARE(m_hotmail->GetExpiryDate(), oldDate);  // no password change
    {
      CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
      editor.show();
      Retype(qobject_cast<QLineEdit*>(editor.DataPage()->ValueField(2)), "Another-1");
      QVERIFY(editor.EndWithCommand(kIdOk));
    }
    QCOMPARE(m_hotmail->GetExpiryPeriod(), 30);
    // The password change restarts the period: same 30 days, with a date that now lies in the
    // future.
    QVERIFY(m_hotmail->GetExpiryDate() > NowFileTime());
  }

  void expiryPageProposesNinetyDays() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    auto* days = qobject_cast<QComboBox*>(FindControl(&editor, CEditFrame::kIdExpiryDays));
    auto* expires = qobject_cast<QAbstractButton*>(FindControl(&editor, CEditFrame::kIdExpires));
    // Unchecked, the editor proposes 90 days; checking the box and choosing 60 stores period 60
    // and a nonzero date.
    QCOMPARE(days->currentText(), QString("90"));
    QVERIFY(!expires->isChecked());
    expires->click();
    days->setCurrentIndex(days->findText("60"));
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(m_hotmail->GetExpiryPeriod(), 60);
    QVERIFY(m_hotmail->GetExpiryDate() != 0);
  }

  void autoFillStartPage() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    auto* addEmpty =
        qobject_cast<QPushButton*>(FindControl(&editor, CEditFrame::kIdAddEmptySettings));
    QVERIFY(addEmpty);
    QCOMPARE(addEmpty->text(), QString("Add &Empty Settings"));
    // "Security Notes..." opens its help topic, from the keyboard too.
    std::vector<int> topics;
    // The handler captures topics by reference, so it must be cleared before topics goes out of
    // scope at the end of this test.
    SetHelpHandler([&topics](QWidget*, int topic) { topics.push_back(topic); });
    auto* notes = qobject_cast<QLabel*>(FindControl(&editor, CEditFrame::kIdSecurityNotes));
    QVERIFY(notes);
    QVERIFY(notes->text().contains("Security Notes..."));
    // Emitting linkActivated directly stands for activation from the keyboard, which must open
    // help topic 105.
    emit notes->linkActivated("#");
    QCOMPARE(topics, std::vector<int>{105});
    SetHelpHandler(nullptr);
    addEmpty->click();
    // Add Empty Settings changes only the working copy; the stored entry gets the setting at OK.
    QCOMPARE(editor.WorkingCopy().GetAutoFill().size(), size_t{1});
    // The entry's first setting is named "Settings".
    QCOMPARE(editor.WorkingCopy().GetAutoFill()[0]->GetName().ToU16String(),
             std::u16string(u"Settings"));
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(m_hotmail->GetAutoFill().size(), size_t{1});
  }

  void autoLockClosesWithoutAsking() {
    CEditFrame editor(m_doc.get(), *m_hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    Retype(editor.NameField(), "Unsaved");
    // The auto-lock close asks nothing and discards the unsaved rename.
    QVERIFY(editor.CloseForAutoLock());
    QCOMPARE(g_saveQuestions, 0);
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_hotmail->GetName().ToU16String(), std::u16string(u"Hotmail"));
  }

  // A new entry that is not in the tree yet is filled in place.
  void newDetachedEntry() {
    // The new entry belongs to the test and is not in the tree; the editor fills this object
    // itself, and folder is the place it is meant for.
    std::unique_ptr<CEntry> entry = m_doc->CreateEntry(u"", false);
    CEntry* folder = m_hotmail->GetParent();
    CEditFrame editor(m_doc.get(), *entry, kEditorEditEntry, folder, false);
    editor.show();
    editor.NameField()->setText("Brand new");
    editor.DataPage()->AddObject(kKindText);
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(entry->GetName().ToU16String(), std::u16string(u"Brand new"));
    QCOMPARE(entry->GetDataObjects().size(), size_t{1});
    QCOMPARE(editor.Folder(), folder);
  }

 private:
  // Optional so that init builds a fresh recorder and cleanup destroys it for each test; texts
  // collects the messages shown and answer sets their reply.
  std::optional<test::MessageRecorder> m_messages;
};

QTEST_MAIN(EntryEditorTest)
#include "dialogs_entry_editor_test.moc"
