// AutoFill settings, control checks and the AutoFill log: stored records,
// script forms, copying, comparison and re-keying.
#include <gtest/gtest.h>

#include "model/archive_context.h"
#include "model/records/autofill_data.h"
#include "model/records/autofill_log.h"
#include "record_bytes.h"
#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

using test::Ascii;
using test::Bytes;
using test::Cat;
using test::Counted;
using test::Le32;

class RecordsAutoFillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registering the AutoFill record classes lets the archive build objects from the class names
    // it meets in a stream, which every read-back in these tests relies on.
    RegisterAutoFillRecordClasses();
    m_key.SetSalt(3);
    // The key object is activated here because the expected bytes built by T and the records
    // written in the tests are encrypted through it.
    m_key.Activate(CMasterKey::Make(kCipherBlowfish, u"af"));
  }
  // The setting used by several tests: title and class criteria, one check.
  std::unique_ptr<CAutoFillData> MakeSetting() {
    auto s = std::make_unique<CAutoFillData>(&m_key);
    s->m_flags = AF_TITLE | AF_CLASS;
    s->m_action = kAFStartScriptAfter;
    s->m_delay = 7;
    s->SetName(u"Login");
    s->SetTitle(u"Sign in*");
    s->SetClass(u"#32770");
    s->SetScript(u"[TAB]");
    auto check = std::make_unique<CAFControl>(&m_key);
    check->m_controlId = 1001;
    // An occurrence of -1 is stored as the 32-bit value 0xFFFFFFFF, as RecordLayout expects.
    check->m_occurrence = -1;
    check->SetClassName(u"Edit");
    check->SetText(u"*user*");
    // The setting owns its control checks; each check is written after the setting's texts,
    // preceded by a 16-bit count of checks.
    s->m_controls.push_back(std::move(check));
    return s;
  }
  // Expected stored form of one text: the text encrypted with m_key, preceded by its 16-bit byte
  // count. Comparing whole byte strings relies on the same text under the same key always
  // encrypting to the same bytes.
  Bytes T(std::u16string_view text) { return Counted(m_key.EncryptText(text)); }
  CCryptObject m_key;
};

TEST_F(RecordsAutoFillTest, NewSettingDefaults) {
  CAutoFillData s(&m_key);
  EXPECT_EQ(s.m_flags, 0u);
  EXPECT_EQ(s.m_action, kAFSelectEntry);
  EXPECT_EQ(s.m_delay, 3u);
  EXPECT_TRUE(s.m_controls.empty());
  EXPECT_EQ(s.GetName(), u"");
  EXPECT_EQ(s.GetScript(), u"");
}

TEST_F(RecordsAutoFillTest, RecordLayout) {
  auto setting = MakeSetting();
  CArchive out;
  out.WriteObject(&m_key);
  out.WriteObject(setting.get());
  // A text that was never set is stored as a zero count with no encrypted bytes after it.
  const Bytes empty = {0x00, 0x00};
  const Bytes expected = Cat({{0xFF, 0xFF, 0x02, 0x00, 0x0D, 0x00},
                              Ascii("CAutoFillData"),  // class 3, object 4
                              {0x02, 0x00},
                              Le32(AF_TITLE | AF_CLASS),
                              Le32(3),
                              Le32(7),
                              T(u"Login"),
                              empty,
                              T(u"Sign in*"),
                              T(u"#32770"),
                              empty,
                              empty,
                              T(u"[TAB]"),
                              {0x01, 0x00},  // one control check
                              {0xFF, 0xFF, 0x02, 0x00, 0x0A, 0x00},
                              Ascii("CAFControl"),
                              {0x02, 0x00},
                              Le32(1001),
                              Le32(0xFFFFFFFF),
                              T(u"Edit"),
                              T(u"*user*")});
  const Bytes& buf = out.Buffer();
  // Only the bytes from offset 282 onward are compared, because the first 282 bytes are the key
  // object written just before the setting.
  EXPECT_EQ(Bytes(buf.begin() + 282, buf.end()), expected);

  CArchive in(buf);
  CCryptObject key;
  // The texts read below are decrypted through this key object, so it is given the password before
  // any getter is called.
  in.ReadObjectInto(key);
  key.VerifyPassword(u"af");
  auto read = in.ReadOwnedObject<CAutoFillData>();
  EXPECT_TRUE(in.AtEnd());
  ASSERT_TRUE(read);
  // The record and its nested check point at the key object read from this stream, not at the
  // fixture's m_key.
  EXPECT_EQ(read->GetKeyObject(), &key);
  EXPECT_EQ(read->GetTitle(), u"Sign in*");
  EXPECT_EQ(read->m_delay, 7u);
  ASSERT_EQ(read->m_controls.size(), 1u);
  EXPECT_EQ(read->m_controls[0]->GetKeyObject(), &key);
  EXPECT_EQ(read->m_controls[0]->m_occurrence, -1);
  EXPECT_EQ(read->m_controls[0]->GetText(), u"*user*");
  // Equals compares the decrypted values, so a record under another key object with the same
  // password still equals the original.
  EXPECT_TRUE(read->Equals(*setting));

  // Older files name the class "ccaa".
  Bytes old = buf;
  const Bytes shortClass = Cat({{0xFF, 0xFF, 0x02, 0x00, 0x04, 0x00}, Ascii("ccaa")});
  // 6 + 13 removes the 6 header bytes and the 13 letters of "CAutoFillData"; the header with the
  // 4-letter name then goes in at the same offset.
  old.erase(old.begin() + 282, old.begin() + 282 + 6 + 13);
  old.insert(old.begin() + 282, shortClass.begin(), shortClass.end());
  CArchive inOld(old);
  CCryptObject key2;
  inOld.ReadObjectInto(key2);
  // key2 never gets a password, so only the creation of the object is checked here, not its texts.
  EXPECT_TRUE(inOld.ReadOwnedObject<CAutoFillData>());
}

TEST_F(RecordsAutoFillTest, ScriptForms) {
  const std::vector<ScriptObjectRef> objects = {
      {1, u"User"}, {2, u"Password"}, {3, u"My {odd} \"name\""}};
  CAutoFillData s(&m_key);
  // Each {Name} that matches a data object becomes a placeholder holding the object's id in hex;
  // {TAB} and {ENTER} match no object and are kept as typed.
  s.SetScriptFromDisplay(u"{User}{TAB}{Password}{ENTER}", objects);
  const std::u16string stored =
      u"\x0001"
      u"0001{TAB}\x0001"
      u"0002{ENTER}";
  EXPECT_EQ(s.GetScript(), stored);
  // Passing true turns placeholders back into {Name}; passing false returns the stored form
  // unchanged.
  EXPECT_EQ(s.GetScriptForDisplay(objects, true), u"{User}{TAB}{Password}{ENTER}");
  EXPECT_EQ(s.GetScriptForDisplay(objects, false), stored);

  // A name with braces is looked for in escaped form only, which the script
  // editor never writes.
  s.SetScriptFromDisplay(u"{My {odd} \"name\"}", objects);
  EXPECT_EQ(s.GetScript(), u"{My {odd} \"name\"}");
  // Written with a backslash before each brace and quote, the name matches object 3 and becomes
  // its placeholder.
  s.SetScriptFromDisplay(u"{My \\{odd\\} \\\"name\\\"}", objects);
  EXPECT_EQ(s.GetScript(),
            u"\x0001"
            u"0003");

  // Renaming changes the display, not the stored form; a deleted object's
  // placeholder stays and shows unconverted.
  s.SetScriptFromDisplay(u"x{User}y{Password}", objects);
  const std::vector<ScriptObjectRef> renamed = {{1, u"Login"}};
  // Id 1 now shows under its new name, while id 2 is missing from the list, so its placeholder is
  // shown as stored.
  EXPECT_EQ(s.GetScriptForDisplay(renamed, true),
            u"x{Login}y\x0001"
            u"0002");
  EXPECT_EQ(s.GetScript(),
            u"x\x0001"
            u"0001y\x0001"
            u"0002");
  // Without data objects braces are copied.
  s.SetScriptFromDisplay(u"{User}", {});
  EXPECT_EQ(s.GetScript(), u"{User}");
  // Placeholders use lowercase hex with at least four digits: 0xABC gives "0abc", while 0x12345
  // keeps all five digits.
  EXPECT_EQ(CAutoFillData::Placeholder(0xABC),
            u"\x0001"
            u"0abc");
  EXPECT_EQ(CAutoFillData::Placeholder(0x12345),
            u"\x0001"
            u"12345");
}

TEST_F(RecordsAutoFillTest, ShorterPlaceholdersDoNotEatLongerOnes) {
  // 0x1234 is written "1234", 0x12345678 "12345678": the first is the start
  // of the second. Whichever comes first in the entry, each stays its own.
  const std::u16string shortOne = CAutoFillData::Placeholder(0x1234);
  const std::u16string longOne = CAutoFillData::Placeholder(0x12345678);
  for (const std::vector<ScriptObjectRef>& objects :
       {std::vector<ScriptObjectRef>{{0x1234, u"Short"}, {0x12345678, u"Long"}},
        std::vector<ScriptObjectRef>{{0x12345678, u"Long"}, {0x1234, u"Short"}}}) {
    CAutoFillData s(&m_key);
    s.SetScriptFromDisplay(u"{Long}-{Short}", objects);
    // The exact result shows that the long placeholder is kept whole and is not read as the short
    // one followed by "5678".
    EXPECT_EQ(s.GetScript(), longOne + u"-" + shortOne);
    EXPECT_EQ(s.GetScriptForDisplay(objects, true), u"{Long}-{Short}");
  }
  // A name that looks like a placeholder is put in once and not read again.
  const std::vector<ScriptObjectRef> tricky = {{0x1234, longOne}, {0x12345678, u"Long"}};
  CAutoFillData s(&m_key);
  s.SetScript(shortOne);
  // Object 0x1234 is named like the long placeholder; its name is inserted once and not converted
  // again into {Long}.
  EXPECT_EQ(s.GetScriptForDisplay(tricky, true), u"{" + longOne + u"}");
}

TEST_F(RecordsAutoFillTest, CopyEqualsFindAndReKey) {
  auto a = MakeSetting();
  CAutoFillData b;
  b.CopyFrom(*a);
  EXPECT_TRUE(b.Equals(*a));
  // CopyFrom creates new control check objects, so changing b's check below leaves a untouched.
  EXPECT_NE(b.m_controls[0].get(), a->m_controls[0].get());  // new objects
  b.m_controls[0]->m_controlId = 5;
  EXPECT_FALSE(b.Equals(*a));
  b.m_controls[0]->m_controlId = 1001;
  // A change to a text that MakeSetting leaves unset is enough to make the two settings differ.
  b.SetUrl(u"x");
  EXPECT_FALSE(b.Equals(*a));

  CAutoFillDataArray list;
  list.push_back(MakeSetting());
  list.push_back(std::make_unique<CAutoFillData>(&m_key));
  list[1]->SetName(u"Second");
  CAutoFillDataArray copy;
  CopyAutoFillArray(copy, list);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(FindAutoFillByName(copy, u"Second"), copy[1].get());
  // Names are compared case-sensitively.
  EXPECT_EQ(FindAutoFillByName(copy, u"second"), nullptr);

  CCryptObject newKey;
  newKey.SetSalt(8);
  newKey.Activate(CMasterKey::Make(kCipherAES, u"new"));
  a->ReKey(newKey);
  EXPECT_EQ(a->GetKeyObject(), &m_key);
  // ReKey re-encrypts the texts but keeps the old reference. Only after SetKeyObject do the
  // setting and its checks point at newKey, and only then do the texts read back correctly.
  a->SetKeyObject(&newKey);
  EXPECT_EQ(a->m_controls[0]->GetKeyObject(), &newKey);
  EXPECT_EQ(a->GetClass(), u"#32770");
  EXPECT_EQ(a->m_controls[0]->GetClassName(), u"Edit");
  EXPECT_TRUE(a->Equals(*list[0]));  // same texts under different keys

  CCryptObject noCipher;
  // A key object that was never activated has no cipher, so re-keying throws.
  EXPECT_THROW(a->ReKey(noCipher), CCMPException);
}

TEST_F(RecordsAutoFillTest, LogRecordAndLimit) {
  // The arguments are the key object, entry id 42, a 64-bit time and the setting name.
  CAutoFillLog record(&m_key, 42, 0x01D0000012345678ull, u"Login");
  CArchive out;
  out.WriteObject(&m_key);
  out.WriteElement(record);
  const Bytes expected =
      Cat({Le32(43), {0x02, 0x00}, Le32(0x12345678), Le32(0x01D00000), T(u"Login"), {0x00, 0x00}});
  EXPECT_EQ(Bytes(out.Buffer().begin() + 282, out.Buffer().end()), expected);

  CDocArchiveContext context;
  context.keyObject = &m_key;
  // While the scope lives, records that are read take the context's key object, so the record
  // below points at m_key rather than at fileKey.
  CArchiveContextScope scope(context);
  CArchive in(out.Buffer());
  CCryptObject fileKey;
  in.ReadObjectInto(fileKey);
  CAutoFillLog read;
  in.ReadElement(read);
  EXPECT_EQ(read.m_entryId, 0);  // held in memory only
  EXPECT_EQ(read.m_time, 0x01D0000012345678ull);
  EXPECT_EQ(read.GetKeyObject(), &m_key);
  EXPECT_EQ(read.GetSettingName(), u"Login");
  EXPECT_EQ(read.GetSecondText(), u"");

  CAutoFillLogArray log;
  for (int i = 0; i < 60; ++i) {
    AddAutoFillLogRecord(log, std::make_unique<CAutoFillLog>(&m_key, i, i, u"s"));
  }
  // The log keeps only the newest 51 records. After 60 additions, the first 60 - 51 = 9 have been
  // dropped from the front, leaving ids 9 to 59.
  ASSERT_EQ(log.size(), 51u);
  EXPECT_EQ(log.front()->m_entryId, 9);
  EXPECT_EQ(log.back()->m_entryId, 59);

  CCryptObject newKey;
  newKey.Activate(CMasterKey::Make(kCipherTwofish, u"n"));
  read.ReKey(newKey);
  read.SetKeyObject(&newKey);
  EXPECT_EQ(read.GetSettingName(), u"Login");
}

}  // namespace
}  // namespace quillock
