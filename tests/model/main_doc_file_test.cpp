// The document and its file: lock, crash-safe save, modified state, master password.
#include <gtest/gtest.h>

#include "model/entry.h"
#include "model/model_fixture.h"
#include "model/records/autofill_data.h"
#include "model/records/autofill_log.h"

namespace quillock {
namespace {

using test::ReadFileBytes;

// Each test starts from a file saved in its own temporary directory, protected by the password
// "pw" under AES. It holds one entry named "entry" with a "Password" text field whose value is
// "secret".
class DocumentFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "file.kvault";
    auto doc = test::NewDoc(kCipherAES, u"pw");
    CEntry* e = test::AddNode(*doc, nullptr, u"entry");
    test::AddText(*e, u"Password", u"secret", true);
    // The save must succeed here, or every test below would open a file that is not there.
    ASSERT_TRUE(doc->SaveAs(path));
  }
  // Opens the fixture file in a new document. A wrong password or a missing file shows up as a
  // CDocumentException thrown from OpenWithPassword, which the tests catch.
  std::unique_ptr<CMainDoc> Open(bool readOnly = false, std::u16string_view password = u"pw") {
    auto doc = std::make_unique<CMainDoc>();
    doc->OpenWithPassword(path, password, readOnly);
    return doc;
  }
  // Holds the directory that contains the saved file for one test.
  test::TempDir dir;
  std::filesystem::path path;
};

TEST_F(DocumentFileTest, SaveAndOpen) {
  auto doc = Open();
  EXPECT_EQ(doc->GetPath(), path);
  // A writable open holds the file's lock at once, before any change, and a save keeps that lock.
  EXPECT_TRUE(doc->IsLocked());
  EXPECT_FALSE(doc->IsModified());
  test::AddNode(*doc, nullptr, u"second");
  EXPECT_TRUE(doc->IsModified());
  ASSERT_TRUE(doc->Save());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->IsLocked());
  // Dropping the document releases the lock, and the reopen below then reads what was saved.
  doc.reset();
  EXPECT_EQ(test::ChildNames(*Open()->GetRoot()),
            (std::vector<std::u16string>{u"entry", u"second"}));
}

TEST_F(DocumentFileTest, AnOpenFileCannotBeWrittenByAnotherDocument) {
  auto first = Open();
  // A second writable open of the same file succeeds; only its save is refused.
  auto second = Open();
  // The bytes are taken before the refused save, to show that the file was not touched.
  std::vector<uint8_t> before = ReadFileBytes(path);
  test::AddNode(*second, nullptr, u"other");
  try {
    second->Save();
    FAIL() << "saved over a file another document holds";
  } catch (const CDocumentException& e) {
    EXPECT_EQ(e.GetKind(), CDocumentException::Kind::File);
    EXPECT_EQ(e.GetFileKind(), PFileException::Kind::InUse);
    // The message carries the file's path.
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
  }
  // The failed save left the file as it was and the document modified and locked.
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_TRUE(second->IsModified());
  EXPECT_TRUE(second->IsLocked());
  // Once the other document is closed the save goes through.
  first.reset();
  EXPECT_TRUE(second->Save());
}

TEST_F(DocumentFileTest, ReadOnlyDocumentsShareAndNeverSave) {
  auto writer = Open();
  // A read-only document takes no lock, so the writer below can still save. Marking it modified
  // has no effect, so Save finds nothing to write and returns false.
  auto reader = Open(true);
  EXPECT_FALSE(reader->IsLocked());
  reader->SetModifiedFlag();
  EXPECT_FALSE(reader->IsModified());
  EXPECT_FALSE(reader->Save());
  test::AddNode(*writer, nullptr, u"written");
  EXPECT_TRUE(writer->Save());
}

TEST_F(DocumentFileTest, FailedSaveAsKeepsPathAndLock) {
  auto doc = Open();
  test::AddNode(*doc, nullptr, u"x");
  // The directory "missing" does not exist, so SaveAs throws. The document keeps its old path, its
  // lock and its unsaved change.
  EXPECT_THROW(doc->SaveAs(dir / "missing" / "copy.kvault"), CDocumentException);
  EXPECT_EQ(doc->GetPath(), path);
  EXPECT_TRUE(doc->IsLocked());
  EXPECT_TRUE(doc->IsModified());
  // A successful SaveAs moves the document to the new file and releases the old one.
  ASSERT_TRUE(doc->SaveAs(dir / "copy.kvault"));
  EXPECT_EQ(doc->GetPath(), dir / "copy.kvault");
  // The old file is free again.
  auto other = Open();
  test::AddNode(*other, nullptr, u"y");
  EXPECT_TRUE(other->Save());
}

TEST_F(DocumentFileTest, MissingFileNamesItself) {
  CMainDoc doc;
  try {
    doc.OpenWithPassword(dir / "none.kvault", u"pw");
    FAIL();
  } catch (const CDocumentException& e) {
    EXPECT_EQ(e.GetFileKind(), PFileException::Kind::NotFound);
    EXPECT_NE(std::string(e.what()).find("none.kvault"), std::string::npos);
  }
}

TEST_F(DocumentFileTest, AutoSaveDueTimeFollowsChangesAndActivity) {
  auto doc = Open();
  doc->GetFileOptions().SetSaveMode(kSaveAfterEachChange);
  FileTime before = NowFileTime();
  // Under kSaveAfterEachChange, a change sets the due time to at least the time of the change plus
  // kAutoSaveDelay.
  doc->SetModifiedFlag();
  EXPECT_GE(doc->GetAutoSaveDue(), before + kAutoSaveDelay);
  EXPECT_FALSE(doc->IsAutoSaveDue(before));
  EXPECT_TRUE(doc->IsAutoSaveDue(before + 2 * kAutoSaveDelay));
  // Activity pushes the due time to the activity time plus the delay. With the change at T and
  // activity at T + kAutoSaveDelay, the due time becomes T + 2 × kAutoSaveDelay.
  doc->ReportUserActivity(before + kAutoSaveDelay);
  EXPECT_EQ(doc->GetAutoSaveDue(), before + 2 * kAutoSaveDelay);
  // A save clears the due time to 0, which means no auto-save is pending.
  doc->Save();
  EXPECT_EQ(doc->GetAutoSaveDue(), 0u);
  // The common setting decides when the file says so.
  doc->GetFileOptions().SetSaveMode(kSaveUseCommon);
  doc->SetCommonSaveMode(kSaveWithCommand);
  doc->SetModifiedFlag();
  // The file defers to the common mode, and that mode saves only by command, so a change schedules
  // nothing.
  EXPECT_EQ(doc->GetAutoSaveDue(), 0u);
  struct ModifiedSeen : IMainDocListener {
    std::vector<bool> seen;
    void OnModifiedChanged(bool modified) override { seen.push_back(modified); }
  } listener;
  doc->AddListener(&listener);
  // The listener gets exactly one call, with false, when the flag is cleared.
  doc->SetModifiedFlag(false);
  EXPECT_EQ(listener.seen, std::vector<bool>{false});
  // The listener is a local declared after doc, so it is destroyed first; it is removed before the
  // test ends.
  doc->RemoveListener(&listener);
}

TEST_F(DocumentFileTest, MasterPasswordChangeReKeysEverything) {
  auto doc = Open();
  // The old salt is kept to show that the change draws a new one.
  uint32_t oldSalt = doc->GetKeyObject().GetSalt();
  std::u16string message;
  // A successful change leaves the message empty. It marks the document modified, because the new
  // key exists only in memory until the next save.
  ASSERT_TRUE(doc->ChangeMasterPassword(CMasterKey::Make(kCipherTwofish, u"new"), &message));
  EXPECT_TRUE(message.empty());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetKeyObject().GetType(), kCipherTwofish);
  EXPECT_NE(doc->GetKeyObject().GetSalt(), oldSalt);
  CEntry* e = doc->FindEntryByPath(u"entry");
  ASSERT_NE(e, nullptr);
  // The stored value must still decrypt after every record is re-keyed under Twofish.
  EXPECT_EQ(e->GetDataObjects()[0]->GetValue().view(), u"secret");
  CMasterKey stored;
  ASSERT_TRUE(doc->GetMasterKey(stored));
  EXPECT_EQ(stored.GetType(), kCipherTwofish);
  ASSERT_TRUE(doc->Save());
  doc.reset();
  // After the save, the old password no longer opens the file.
  EXPECT_THROW(Open(false, u"pw"), CDocumentException);
  EXPECT_EQ(Open(false, u"new")->FindEntryByPath(u"entry")->GetDataObjects()[0]->GetValue().view(),
            u"secret");
}

TEST_F(DocumentFileTest, MasterPasswordChangeReKeysAutoFillSettingsAndLog) {
  auto doc = Open();
  CEntry* e = doc->FindEntryByPath(u"entry");
  ASSERT_NE(e, nullptr);
  auto setting = std::make_unique<CAutoFillData>(&doc->GetKeyObject());
  setting->SetName(u"Login");
  setting->SetTitle(u"Mail*");
  // The script contains a control character and a CR LF pair, which must come back unchanged after
  // re-encryption.
  setting->SetScript(u"SendKeys \"\u0001abcd{ENTER}\"\r\n");
  auto check = std::make_unique<CAFControl>(&doc->GetKeyObject());
  check->SetClassName(u"Edit");
  check->SetText(u"user*");
  setting->m_controls.push_back(std::move(check));
  e->GetAutoFill().push_back(std::move(setting));
  // A log record is added, so the re-key also has to carry over a log entry that holds the
  // setting's name.
  doc->AddAutoFillLog(*e->GetAutoFill()[0], *e);
  ASSERT_TRUE(doc->ChangeMasterPassword(CMasterKey::Make(kCipherBlowfish, u"new"), nullptr));
  e = doc->FindEntryByPath(u"entry");
  const CAutoFillData& kept = *e->GetAutoFill().at(0);
  EXPECT_EQ(kept.GetName().view(), u"Login");
  EXPECT_EQ(kept.GetTitle().view(), u"Mail*");
  EXPECT_EQ(kept.GetScript().view(), u"SendKeys \"\u0001abcd{ENTER}\"\r\n");
  EXPECT_EQ(kept.m_controls.at(0)->GetText().view(), u"user*");
  ASSERT_EQ(doc->GetAutoFillLog().size(), 1u);
  EXPECT_EQ(doc->GetAutoFillLog()[0]->GetSettingName().view(), u"Login");
  ASSERT_TRUE(doc->Save());
  doc.reset();
  auto reopened = Open(false, u"new");
  const CAutoFillData& read = *reopened->FindEntryByPath(u"entry")->GetAutoFill().at(0);
  EXPECT_EQ(read.GetScript().view(), u"SendKeys \"\u0001abcd{ENTER}\"\r\n");
}

TEST_F(DocumentFileTest, FailedMasterPasswordChangeDiscardsTheDocumentNotTheFile) {
  auto doc = Open();
  std::vector<uint8_t> before = ReadFileBytes(path);
  std::u16string message;
  // A key of an unknown cipher type encrypts nothing: no value reads back equal.
  EXPECT_FALSE(doc->ChangeMasterPassword(CMasterKey::Make(9, u"new"), &message));
  EXPECT_EQ(message, u"Could not change master password.\nThe original password is still valid.");
  // A failed change turns the document into an empty placeholder: no children under the root, not
  // modified and not savable. Save then returns false and leaves the file byte for byte as it was.
  EXPECT_TRUE(doc->IsPlaceholder());
  EXPECT_FALSE(doc->CanSave());
  EXPECT_EQ(doc->GetRoot()->GetFirstChild(), nullptr);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(doc->Save());
  EXPECT_EQ(ReadFileBytes(path), before);
  doc.reset();
  // The file still opens with the old password, and its value is intact.
  EXPECT_EQ(Open()->FindEntryByPath(u"entry")->GetDataObjects()[0]->GetValue().view(), u"secret");
}

TEST_F(DocumentFileTest, MasterPasswordIsChangedOnlyInTheMainFile) {
  auto doc = Open();
  // A nonzero main-file id means this document is not the main file, so the change is refused. The
  // document stays usable and does not become a placeholder.
  doc->SetMainFileId({1, 2});
  std::u16string message;
  EXPECT_FALSE(doc->ChangeMasterPassword(CMasterKey::Make(kCipherAES, u"new"), &message));
  EXPECT_EQ(message, u"The master password can only be changed in the main file.");
  EXPECT_FALSE(doc->IsPlaceholder());
}

TEST_F(DocumentFileTest, NewDocumentState) {
  CMainDoc doc;
  // A new document starts with entry counter 1, format 43, a nonzero file id and a folder as its
  // root, and it counts as unmodified.
  doc.NewDocument(kCipherAES, u"pw", false);
  EXPECT_EQ(doc.GetEntryCounter(), 1u);
  EXPECT_EQ(doc.GetFormatVersion(), 43u);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.GetFileId().IsZero());
  ASSERT_NE(doc.GetRoot(), nullptr);
  EXPECT_TRUE(doc.GetRoot()->IsFolder());
  CMasterKey key;
  ASSERT_TRUE(doc.GetMasterKey(key));
  EXPECT_EQ(key.GetType(), kCipherAES);
  CFileId first = doc.GetFileId();
  // DeleteContents drops the tree and draws a file id that differs from the first one.
  doc.DeleteContents();
  EXPECT_EQ(doc.GetRoot(), nullptr);
  EXPECT_NE(doc.GetFileId(), first);
}

}  // namespace
}  // namespace quillock
