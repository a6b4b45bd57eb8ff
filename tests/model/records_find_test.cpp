// The search definition: stored record, plain and encrypted texts, copying,
// comparison, re-keying and the text matcher.
#include <gtest/gtest.h>

#include "model/records/find_data.h"
#include "record_bytes.h"
#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {
namespace {

using test::Bytes;
using test::Cat;
using test::Counted;
using test::Le32;

class RecordsFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_key.SetSalt(77);
    m_key.Activate(CMasterKey::Make(kCipherTwofish, u"find"));
  }
  CCryptObject m_key;
};

TEST_F(RecordsFindTest, DefaultsAndRecordLayout) {
  CFindData search(&m_key);
  EXPECT_EQ(search.m_direction, CFindData::kDown);
  EXPECT_EQ(search.m_options, CFindData::kEntries);
  EXPECT_EQ(search.m_lastStart, -1);
  search.SetSearchText(u"Mail");
  search.SetFilterText(u"2=\n");
  search.m_options = CFindData::kData | CFindData::kMatchCase;
  search.m_direction = CFindData::kUp;

  CArchive out;
  out.WriteObject(&m_key);
  out.WriteOptional(&search);
  const Bytes expected = Cat({Le32(1),
                              Le32(43),
                              {0x02, 0x00},
                              Counted(m_key.EncryptText(u"Mail")),
                              Le32(34),
                              Counted(m_key.EncryptText(u"2=\n"))});
  const Bytes& buf = out.Buffer();
  EXPECT_EQ(Bytes(buf.begin() + 282, buf.end()), expected);

  CArchive in(buf);
  CCryptObject key;
  in.ReadObjectInto(key);
  key.VerifyPassword(u"find");
  auto read = in.ReadOptional<CFindData>();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetKeyObject(), &key);
  EXPECT_EQ(read->GetSearchText(), u"Mail");
  EXPECT_EQ(read->GetFilterText(), u"2=\n");
  EXPECT_EQ(read->m_options, 34u);
  EXPECT_EQ(read->m_direction, CFindData::kDown);  // not stored
}

TEST_F(RecordsFindTest, SearchWithoutKeyObject) {
  // Plain texts in memory; a stored search without key object keeps its bytes.
  const Bytes stored =
      Cat({Le32(43), {0x00, 0x00}, Counted({1, 2, 3, 4, 5, 6, 7, 8}), Le32(16), {0x00, 0x00}});
  CArchive in(stored);
  CFindData read;
  in.ReadElement(read);
  EXPECT_EQ(read.GetKeyObject(), nullptr);
  EXPECT_EQ(read.GetSearchText(), u"");
  CArchive out;
  out.WriteElement(read);
  EXPECT_EQ(out.Buffer(), stored);

  CFindData working;
  working.SetSearchText(u"plain");
  EXPECT_EQ(working.GetSearchText(), u"plain");
  // Giving it a key object encrypts the texts, taking it away decrypts them.
  working.SetKeyObject(&m_key);
  CArchive out2;
  out2.WriteElement(working);
  EXPECT_EQ(out2.Buffer().size(),
            4u + 282u + 2u + 16u + 4u + 2u);  // key object in full, text of 16 bytes
  EXPECT_EQ(working.GetSearchText(), u"plain");
  working.SetKeyObject(nullptr);
  EXPECT_EQ(working.GetSearchText(), u"plain");
}

TEST_F(RecordsFindTest, CopyEqualsAndReKey) {
  CFindData working;  // no key object, as the main window's
  working.SetSearchText(u"Mail");
  working.m_options = CFindData::kWholeWord | CFindData::kEntries;

  // Store Search: a copy encrypted with the document's key.
  CFindData stored(&m_key);
  stored.CopyFrom(working);
  EXPECT_EQ(stored.GetKeyObject(), &m_key);
  EXPECT_EQ(stored.GetSearchText(), u"Mail");
  EXPECT_TRUE(stored.Equals(working));
  stored.m_direction = CFindData::kWholeFile;
  EXPECT_FALSE(stored.Equals(working));
  stored.m_direction = working.m_direction;
  stored.SetFilterText(u"1=5\n");
  EXPECT_FALSE(stored.Equals(working));

  // A fresh search copying a stored one takes over its key object and bytes.
  CFindData copy;
  copy.CopyFrom(stored);
  EXPECT_EQ(copy.GetKeyObject(), &m_key);
  EXPECT_TRUE(copy.Equals(stored));

  CCryptObject newKey;
  newKey.SetSalt(1);
  newKey.Activate(CMasterKey::Make(kCipherAES, u"new"));
  copy.ReKey(newKey);
  copy.SetKeyObject(nullptr);  // decrypts with the held (old) key: no longer readable
  EXPECT_NE(copy.GetSearchText(), u"Mail");
  stored.ReKey(newKey);
  EXPECT_EQ(stored.GetKeyObject(), &m_key);
  stored.SetKeyObject(&newKey);
  EXPECT_EQ(stored.GetSearchText(), u"Mail");
  EXPECT_EQ(stored.GetFilterText(), u"1=5\n");
  CCryptObject noCipher;
  EXPECT_THROW(stored.ReKey(noCipher), CCMPException);
}

struct MatchCase {
  const char16_t* pattern;
  uint32_t options;
  uint32_t direction;
  const char16_t* text;
  int32_t start, end;  // previous match
  bool found;
  int32_t foundStart, foundEnd;
};

TEST_F(RecordsFindTest, TextMatcher) {
  constexpr uint32_t W = CFindData::kWholeWord, C = CFindData::kMatchCase;
  constexpr uint32_t Down = CFindData::kDown, Up = CFindData::kUp, Whole = CFindData::kWholeFile;
  const MatchCase cases[] = {
      {u"pass", W, Down, u"my pass.", -1, -1, true, 3, 7},
      {u"pass", W, Down, u"password", -1, -1, false, 0, 0},
      {u"pass", W, Down, u"bypass pass", -1, -1, true, 7, 11},
      {u"pass", 0, Down, u"password", -1, -1, true, 0, 4},
      {u"ABC", 0, Down, u"xabc", -1, -1, true, 1, 4},
      {u"ABC", C, Down, u"xabc", -1, -1, false, 0, 0},
      {u"\u00C4", 0, Down, u"\u00E4", -1, -1, true, 0, 1},
      {u"ab", 0, Down, u"ab ab ab", 0, 2, true, 3, 5},  // continues after the previous end
      {u"ab", 0, Whole, u"ab ab ab", 3, 5, true, 6, 8},
      {u"ab", 0, Down, u"ab ab ab", 6, 8, false, 0, 0},
      {u"ab", 0, Down, u"ab", 0, 5, false, 0, 0},       // text shorter than the previous end
      {u"ab", 0, Up, u"ab ab ab", -1, -1, true, 6, 8},  // last match at first
      {u"ab", 0, Up, u"ab ab ab", 6, 8, true, 3, 5},    // ends not after the previous start
      {u"ab", 0, Up, u"ab ab ab", 3, 5, true, 0, 2},
      {u"ab", 0, Up, u"ab ab ab", 0, 2, false, 0, 0},
      {u"a.", W, Down, u"xa.b a.", -1, -1, true, 5, 7},  // pattern ending in punctuation
      {u"a.", W, Down, u"a.b", -1, -1, true, 0, 2},
      {u"", 0, Down, u"anything", -1, -1, true, 0, 0},
  };
  for (const auto& c : cases) {
    CFindData search(&m_key);
    search.SetSearchText(c.pattern);
    search.m_options = c.options;
    search.m_direction = c.direction;
    int32_t start = c.start, end = c.end;
    const bool found = search.FindInText(c.text, start, end);
    EXPECT_EQ(found, c.found) << std::string(
                                     c.pattern,
                                     c.pattern + std::char_traits<char16_t>::length(c.pattern))
                              << " dir " << c.direction << " from " << c.start;
    if (found && c.found) {
      EXPECT_EQ(start, c.foundStart);
      EXPECT_EQ(end, c.foundEnd);
    }
  }
}

}  // namespace
}  // namespace quillock
