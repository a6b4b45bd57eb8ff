// Locking the document: the key material is discarded, nothing decrypts until
// the master password is entered again, and nothing is lost meanwhile.
#include <gtest/gtest.h>

#include "model/model_fixture.h"
#include "model/records/embedded_file.h"

namespace quillock {
namespace {

// Every protected text of the document as it reads now: entry names, labels
// and values of the data objects, the embedded files' names and contents,
// and whether the master key record can be read.
std::vector<std::u16string> ReadableSecrets(const CMainDoc& doc) {
  std::vector<std::u16string> texts;
  for (const CEntry* e = doc.GetRoot(); e; e = e->GetNextInTree()) {
    texts.push_back(e->GetName().ToU16String());
    for (const auto& object : e->GetDataObjects()) {
      texts.push_back(object->GetLabel().ToU16String());
      texts.push_back(object->GetValue().ToU16String());
    }
  }
  for (const auto& file : doc.GetEmbeddedFiles()) {
    texts.push_back(file->GetFile().GetFileName().ToU16String());
    const SecureBytes content = file->GetFile().GetContent();
    texts.push_back(std::u16string(content.begin(), content.end()));
  }
  CMasterKey key;
  texts.push_back(doc.GetMasterKey(key) ? u"master key" : u"");
  return texts;
}

// Nothing but blanks and line feeds (a TAN list lays out even its empty
// TANs in lines and columns).
bool NoneReadable(const std::vector<std::u16string>& texts) {
  for (const auto& t : texts) {
    if (t.find_first_not_of(u" \n") != std::u16string::npos) return false;
  }
  return true;
}

class DocumentLockTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(DocumentLockTest, NothingDecryptsUntilThePasswordIsEnteredAgain) {
  auto doc = test::RichDoc(GetParam(), u"pw");
  const std::vector<std::u16string> before = ReadableSecrets(*doc);
  ASSERT_FALSE(NoneReadable(before));

  ASSERT_TRUE(doc->LockKey());
  EXPECT_TRUE(doc->IsKeyLocked());
  EXPECT_FALSE(doc->GetKeyObject().HasCipher());
  EXPECT_TRUE(NoneReadable(ReadableSecrets(*doc)));

  // A wrong password leaves it locked; the right one restores every value.
  EXPECT_FALSE(doc->UnlockKey(u"wrong"));
  EXPECT_TRUE(doc->IsKeyLocked());
  EXPECT_TRUE(NoneReadable(ReadableSecrets(*doc)));
  EXPECT_TRUE(doc->UnlockKey(u"pw"));
  EXPECT_FALSE(doc->IsKeyLocked());
  EXPECT_EQ(ReadableSecrets(*doc), before);
}

TEST_P(DocumentLockTest, ALockedDocumentSavesEveryValueUnchanged) {
  auto doc = test::RichDoc(GetParam(), u"pw");
  const std::vector<uint8_t> unlockedBytes = doc->WriteToBytes();
  const std::vector<std::u16string> before = ReadableSecrets(*doc);
  ASSERT_TRUE(doc->LockKey());
  const std::vector<uint8_t> lockedBytes = doc->WriteToBytes();
  EXPECT_EQ(lockedBytes, unlockedBytes);
  EXPECT_EQ(ReadableSecrets(*test::LoadBytes(lockedBytes, u"pw")), before);
}

TEST_P(DocumentLockTest, ChangingAValueWhileLockedIsRefusedAndChangesNothing) {
  auto doc = test::NewDoc(GetParam(), u"pw");
  CEntry* entry = test::AddNode(*doc, nullptr, u"bank");
  CSingleText* pin = test::AddText(*entry, u"PIN", u"1234", true);
  ASSERT_TRUE(doc->LockKey());
  EXPECT_THROW(entry->SetName(u"changed"), CKeyDiscardedException);
  EXPECT_THROW(pin->SetValue(u"0000"), CKeyDiscardedException);
  ASSERT_TRUE(doc->UnlockKey(u"pw"));
  EXPECT_EQ(entry->GetName().ToU16String(), u"bank");
  EXPECT_EQ(pin->GetValue().ToU16String(), u"1234");
  // Unlocked, changes work again.
  entry->SetName(u"changed");
  EXPECT_EQ(entry->GetName().ToU16String(), u"changed");
}

INSTANTIATE_TEST_SUITE_P(Ciphers, DocumentLockTest,
                         ::testing::Values(kCipherBlowfish, kCipherTwofish, kCipherAES));

TEST(DocumentLock, AFileWithoutMasterPasswordIsNeverLocked) {
  auto doc = test::NewDoc(kCipherNone, u"");
  test::AddNode(*doc, nullptr, u"open entry");
  EXPECT_FALSE(doc->LockKey());
  EXPECT_FALSE(doc->IsKeyLocked());
  EXPECT_EQ(test::ChildNames(*doc->GetRoot()), std::vector<std::u16string>{u"open entry"});
}

}  // namespace
}  // namespace quillock
