// Files of older format versions, built by hand, and their conversion.
#include <gtest/gtest.h>

#include "model/model_fixture.h"
#include "model/tan_list.h"
#include "storage/archive.h"

namespace quillock {
namespace {

using test::LoadBytes;

void ClassRecord(CArchive& ar, std::string_view name, uint16_t schema) {
  ar.WriteWord(0xFFFF);
  ar.WriteWord(schema);
  ar.WriteWord(static_cast<uint16_t>(name.size()));
  ar.WriteRaw(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
}

// A version 34 file: no main-file identifier or synchronisation flags, data
// objects of schema 34 and 1, a TAN list with TANs as objects with numeric
// indices, an entry of entry format 3 with an out-of-range symbol and unknown
// times, file options of own format 30 with CByteArray targets, no AutoFill
// log and no saved searches.
std::vector<uint8_t> Version34File(bool escapedVersion) {
  CCryptObject key;
  key.SetSalt(0x12345);
  key.Activate(CMasterKey::Make(kCipherBlowfish, u"pw"));
  auto text = [&](std::u16string_view t) { return key.EncryptText(t); };
  CArchive ar;
  ar.WriteObject(&key);  // 1 class, 2 object
  ar.WriteText(u"");
  if (escapedVersion) ar.WriteDword(0xFFFFFF39u);
  ar.WriteDword(34);
  ar.WriteDword(0x01D00000);
  ar.WriteDword(0x12345678);
  ar.WriteDword(1);  // format flag
  ar.WriteDword(0);
  ar.WriteDword(5);  // entry counter
  ar.WriteDword(0);
  // Row 0: the root.
  ar.WriteCount(0);
  ar.WriteCount(0);
  // Row 1: "Bank".
  ar.WriteBytes(text(u"Bank"));
  ar.WriteCount(3);
  ClassRecord(ar, "CSingleText", 34);  // 3, object 4
  ar.WriteWord(0x0002);
  ar.WriteDword(1);
  ar.WriteDword(0x21);
  ar.WriteCount(0);  // quick-access text
  ar.WriteDword(4);  // option word
  ar.WriteBytes(text(u"PIN"));
  ar.WriteBytes(text(u"1234"));
  ar.WriteDword(1);            // password
  ClassRecord(ar, "ccmm", 1);  // CMultiText 5, object 6
  ar.WriteWord(0x0002);
  ar.WriteDword(1);
  ar.WriteBytes(text(u"Memo"));
  ar.WriteBytes(text(u"note"));
  ClassRecord(ar, "CTANList", 34);  // 7, object 8
  ar.WriteWord(0x0002);
  ar.WriteDword(1);
  ar.WriteDword(0x22);
  ar.WriteCount(0);
  ar.WriteDword(0);
  ar.WriteBytes(text(u"TANs"));
  ar.WriteCount(2);
  ClassRecord(ar, "CTAN", 34);  // 9, object 10
  ar.WriteBytes(text(u"111"));
  ar.WriteBytes({});
  ar.WriteBytes({});
  ar.WriteBytes({});
  ar.WriteFiletime(0);
  ar.WriteDword(5);
  ar.WriteWord(0x8009);  // object 11
  ar.WriteBytes(text(u"222"));
  ar.WriteBytes(text(u"x"));
  ar.WriteBytes({});
  ar.WriteBytes({});
  ar.WriteFiletime(77);
  ar.WriteDword(0xFFFFFFFFu);
  ar.WriteDword(1);  // iTAN
  // The root (class 12, object 13) and its child (object 14).
  ClassRecord(ar, "CEntry", 43);
  ar.WriteWord(40);
  ar.WriteDword(0x101);
  ar.WriteDword(1);
  ar.WriteDword(0);      // no search
  ar.WriteWord(0);       // parent
  ar.WriteWord(0);       // sibling
  ar.WriteWord(0x800C);  // first child
  ar.WriteWord(3);       // entry format 3
  ar.WriteDword(0x102);
  ar.WriteDword(0);
  ar.WriteWord(13);  // parent: the root
  ar.WriteWord(0);
  ar.WriteWord(0);
  ar.WriteWord(0x0002);
  ar.WriteDword(55);  // symbol out of range
  ar.WriteDword(0x30);
  ar.WriteCount(0);
  ar.WriteDword(0);
  ar.WriteFiletime(0);  // created unknown
  ar.WriteFiletime(0);
  ar.WriteFiletime(0);
  ar.WriteDword(1);
  ar.WriteDword(1);  // row
  // Root's tail.
  ar.WriteWord(0x0002);
  ar.WriteDword(0);
  ar.WriteDword(1);
  ar.WriteCount(0);
  ar.WriteDword(0);
  ar.WriteFiletime(1000);
  ar.WriteFiletime(2000);
  ar.WriteFiletime(0);
  ar.WriteFiletime(0);
  ar.WriteDword(1);
  ar.WriteDword(0);
  ar.WriteCount(0);   // quick access
  ar.WriteDword(30);  // file options, own format 30
  ar.WriteDword(1);
  ar.WriteCount(1);
  ClassRecord(ar, "CByteArray", 0);
  ar.WriteBytes(text(u"D:\\backup"));
  ar.WriteCount(0);  // embedded files
  ar.WriteDword(0);  // synchronisation records (version >= 33)
  return ar.TakeBuffer();
}

class Version34 : public ::testing::TestWithParam<bool> {};

TEST_P(Version34, IsReadAndConverted) {
  auto doc = LoadBytes(Version34File(GetParam()), u"pw");
  EXPECT_TRUE(doc->WasConverted());
  EXPECT_EQ(doc->GetVersionRead(), 34u);
  EXPECT_EQ(doc->GetFormatVersion(), 43u);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->GetMainFileId().IsZero());
  EXPECT_EQ(doc->GetEntryCounter(), 5u);
  CEntry* bank = doc->FindEntryByPath(u"Bank");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->GetSymbol(), 0);
  EXPECT_NE(bank->GetCreated(), 0u);
  EXPECT_EQ(bank->GetCreated(), bank->GetModified());
  EXPECT_EQ(bank->GetDataObjectCounter(), 0x31u);  // one ID given out
  auto& objects = bank->GetDataObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->GetKind(), kKindPassword);
  EXPECT_EQ(objects[0]->GetValue().view(), u"1234");
  EXPECT_EQ(objects[0]->GetOptionWord(), 4u);
  EXPECT_EQ(objects[0]->GetId(), 0x21);
  // Schema 1 had no ID: the entry gives one.
  EXPECT_EQ(objects[1]->GetLabel().view(), u"Memo");
  EXPECT_NE(objects[1]->GetId(), 0);
  auto* tans = static_cast<CTANList*>(objects[2].get());
  ASSERT_EQ(tans->GetTANs().size(), 2u);
  EXPECT_TRUE(tans->IsITAN());
  EXPECT_EQ(tans->GetTANs()[0].GetIndex().view(), u"5");
  EXPECT_EQ(tans->GetTANs()[0].GetNumericIndex(), -1);
  EXPECT_EQ(tans->GetTANs()[1].GetIndex().view(), u"");
  EXPECT_EQ(tans->GetTANs()[1].GetBEN().view(), u"x");
  EXPECT_EQ(tans->GetTANs()[1].GetUsageTime(), 77u);
  EXPECT_EQ(doc->GetFileOptions().GetSaveMode(), 1);
  EXPECT_EQ(doc->GetFileOptions().GetBackupTargetTexts().at(0).view(), u"D:\\backup");

  // Written again in the current layout, it reads back the same.
  std::vector<uint8_t> current = doc->WriteToBytes();
  auto again = LoadBytes(current, u"pw");
  EXPECT_FALSE(again->WasConverted());
  EXPECT_EQ(again->WriteToBytes(), current);
  EXPECT_EQ(static_cast<CTANList*>(again->FindEntryByPath(u"Bank")->GetDataObjects()[2].get())
                ->GetTANs()[0]
                .GetIndex()
                .view(),
            u"5");
}

INSTANTIATE_TEST_SUITE_P(PlainAndEscapedVersion, Version34, ::testing::Bool());

TEST(OldFormat, TypeOneFileIsConvertedToTypeTwo) {
  test::TempDir dir;
  auto path = dir / "old.kvault";
  const std::u16string password = u"p\u00e4sswort";
  uint32_t oldSalt;
  {
    auto doc = test::NewDoc(kCipherBlowfishAnsi, password);
    CEntry* e = test::AddNode(*doc, nullptr, u"Konto");
    test::AddText(*e, u"PIN", u"9876", true);
    oldSalt = doc->GetKeyObject().GetSalt();
    std::vector<uint8_t> bytes = doc->WriteToBytes();
    test::PutDword(bytes, 286, 42);
    test::WriteFileBytes(path, bytes);
  }
  CMainDoc doc;
  doc.OpenWithPassword(path, password);
  EXPECT_TRUE(doc.WasConverted());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(doc.IsPlaceholder());
  EXPECT_EQ(doc.GetKeyObject().GetType(), kCipherBlowfish);
  EXPECT_NE(doc.GetKeyObject().GetSalt(), oldSalt);
  CEntry* e = doc.FindEntryByPath(u"Konto");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetDataObjects()[0]->GetValue().view(), u"9876");
  CMasterKey stored;
  ASSERT_TRUE(doc.GetMasterKey(stored));
  EXPECT_EQ(stored.GetType(), kCipherBlowfish);
  ASSERT_TRUE(doc.Save());

  CMainDoc reopened;
  reopened.OpenWithPassword(path, password, true);
  EXPECT_FALSE(reopened.WasConverted());
  EXPECT_EQ(reopened.GetKeyObject().GetType(), kCipherBlowfish);
  EXPECT_EQ(reopened.FindEntryByPath(u"Konto")->GetDataObjects()[0]->GetValue().view(), u"9876");
}

TEST(OldFormat, FailedConversionLeavesAPlaceholder) {
  auto doc = test::NewDoc(kCipherBlowfishAnsi, u"pw");
  test::AddText(*test::AddNode(*doc, nullptr, u"x"), u"l", u"v");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  test::PutDword(bytes, 286, 42);
  CMainDoc loaded;
  // A conversion key without a usable cipher: no value reads back equal.
  loaded.LoadFromBytes(bytes, CMasterKey::Make(kCipherBlowfishAnsi, u"pw"),
                       CMasterKey::Make(9, u"pw"));
  EXPECT_TRUE(loaded.IsPlaceholder());
  EXPECT_EQ(loaded.GetPendingMessage(), u"Could not convert data.");
  EXPECT_FALSE(loaded.CanSave());
  EXPECT_FALSE(loaded.IsModified());
  EXPECT_EQ(loaded.GetRoot()->GetFirstChild(), nullptr);
}

TEST(OldFormat, TypeOneFileOfTheCurrentVersionStaysTypeOne) {
  auto doc = test::NewDoc(kCipherBlowfishAnsi, u"pw");
  test::AddNode(*doc, nullptr, u"x");
  auto back = LoadBytes(doc->WriteToBytes(), u"pw");
  EXPECT_FALSE(back->WasConverted());
  EXPECT_EQ(back->GetKeyObject().GetType(), kCipherBlowfishAnsi);
  EXPECT_FALSE(back->IsModified());
}

}  // namespace
}  // namespace quillock
