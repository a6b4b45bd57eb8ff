// Password generator settings: defaults, character set and the stored record.
#include <gtest/gtest.h>

#include "model/records/pwgen_data.h"
#include "record_bytes.h"
#include "storage/archive.h"

namespace quillock {
namespace {

using test::Bytes;

// Default flags 7 select lowercase, uppercase and digits, which gives the 62-character set checked
// below. The length defaults to 16.
TEST(RecordsPWGenTest, DefaultsAndCharacterSet) {
  CPWGenData data;
  EXPECT_EQ(data.m_flags, 7u);
  EXPECT_EQ(data.m_length, 16u);
  EXPECT_FALSE(data.m_storeWithObject);
  EXPECT_EQ(data.GetCharacterSet(),
            u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

  const struct {
    uint32_t flags;
    std::u16string own;
    std::u16string set;
  } cases[] = {
      {0, u"xyz", u""},
      {CPWGenData::kOwnCharacters, u"aa", u"aa"},  // duplicates kept
      {CPWGenData::kPunctuation | CPWGenData::kDigits, u"", u"0123456789!%()?_.,:;"},
      {CPWGenData::kDigits | CPWGenData::kOwnCharacters, u"#", u"0123456789#"},
  };
  // Every pass overwrites both the flags and the own characters on the same object. Flags 0 give
  // an empty set even when own characters are present. Own characters are added with their repeats
  // kept, and digits come before punctuation and before own characters.
  for (const auto& c : cases) {
    data.m_flags = c.flags;
    data.m_ownCharacters = c.own;
    EXPECT_EQ(data.GetCharacterSet(), c.set);
  }
  // With all five flag bits set and 300 own characters, the set is cut to 255 characters.
  data.m_flags = 0x1F;
  data.m_ownCharacters = std::u16string(300, u'x');
  EXPECT_EQ(data.GetCharacterSet().size(), 255u);
}

TEST(RecordsPWGenTest, RecordLayout) {
  ASSERT_EQ(PWGenKeyText(), kDefaultPWGenKeyText);
  CPWGenData data;
  data.m_flags = 0x10;
  data.m_ownCharacters = u"aa";
  data.m_length = 20;
  data.m_storeWithObject = true;  // not stored
  CArchive out;
  out.WriteOptional(&data);
  // Own characters under the record's own key (cipher 2, salt 0, "qlgen"),
  // computed independently.
  const Bytes expected = {0x01, 0,    0,    0,    0x10, 0,    0,    0,  0x08, 0x00, 0x47,
                          0x78, 0xc5, 0xd8, 0x8f, 0x8d, 0x4b, 0x1b, 20, 0,    0,    0};
  // The bytes are a leading 0x01 from WriteOptional, then the flags as four little-endian bytes,
  // then a two-byte count of 8 followed by eight enciphered bytes, then the length 20.
  // m_storeWithObject has no place in them.
  EXPECT_EQ(out.Buffer(), expected);

  CArchive in(expected);
  auto read = in.ReadOptional<CPWGenData>();
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Equals(data));
  EXPECT_FALSE(read->m_storeWithObject);
  EXPECT_EQ(read->m_ownCharacters, u"aa");

  // No own characters: COUNT 0.
  CPWGenData plain;
  CArchive out2;
  out2.WriteElement(plain);
  // Written as a plain element there is no leading byte: flags 7, then a zero count with no bytes
  // after it, then length 16.
  EXPECT_EQ(out2.Buffer(), (Bytes{7, 0, 0, 0, 0, 0, 16, 0, 0, 0}));

  // Another key text reads other bytes.
  SetPWGenKeyText(u"other");
  CArchive in2(expected);
  auto other = in2.ReadOptional<CPWGenData>();
  // The default key text is restored before the check, so later reads use it again.
  SetPWGenKeyText(kDefaultPWGenKeyText);
  EXPECT_NE(other->m_ownCharacters, u"aa");

  CPWGenData copy(data);
  // The copy compares equal until one stored field differs.
  EXPECT_TRUE(copy == data);
  copy.m_length = 21;
  EXPECT_FALSE(copy == data);
}

}  // namespace
}  // namespace quillock
