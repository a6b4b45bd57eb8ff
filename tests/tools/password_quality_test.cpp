/*
 * Checks CPasswordQuality: the character pool and quality score derived from a text, the wording
 * of the guessing time, the threshold for a weak master password, the tip lines, and the geometry
 * of the three-part quality bar. Most cases are tables, and each row fixes a text and the values
 * expected of it.
 */
#include "tools/password_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillock {
namespace {

// One row of the parameterized rating test: the text, its expected pool size, quality score and
// time text.
struct RatingCase {
  std::u16string text;
  int pool;
  int quality;
  std::u16string timeText;
};

class PasswordRating : public testing::TestWithParam<RatingCase> {};

TEST_P(PasswordRating, PoolQualityAndTime) {
  const RatingCase& c = GetParam();
  CPasswordQuality meter(c.text);
  EXPECT_EQ(meter.GetPoolSize(), c.pool);
  EXPECT_EQ(meter.GetQuality(), c.quality);
  EXPECT_EQ(meter.GetTimeText(), c.timeText);
}

// The expected pools add up the classes present: 26 lower, 26 upper, 10 digits, 10 punctuation, 50
// other. For example aB3!eF6?hI gives 26+26+10+10 = 72, and the last row, with all five classes,
// gives 122.
INSTANTIATE_TEST_SUITE_P(
    Examples, PasswordRating,
    testing::Values(
        // 26^5 combinations: 163 seconds, too short for any quality.
        RatingCase{u"abcde", 26, 0, u"163 seconds"},
        // 0.000135 years: one hour; 10 log10 + 33 is negative.
        RatingCase{u"abcdef", 26, 0, u"1 hour"}, RatingCase{u"abcdefgh", 26, 22, u"33 days"},
        RatingCase{u"aB3dE6gH", 62, 52, u"95 years"},
        RatingCase{u"aB3!eF6?hI", 72, 95, u"1633638 years"},
        // A blank is "other": 50 more characters in the pool.
        RatingCase{u"ab cdefg", 76, 59, u"485 years"}, RatingCase{u"", 0, 0, u"0 seconds"},
        // Non-ASCII letters are letters.
        RatingCase{u"\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2", 26, 0, u"1 hour"},
        // The quality stops at 100; very long times are written in exponent form.
        RatingCase{u"aB3!eF6?hI aB3!eF6?hI", 122, 100, u"3e+31 years"}));

// The bits are length times log2 of the pool, and the rows sit on both sides of 72. For example 12
// characters of 62 give 71.5 (weak) and 13 give 77.4 (not weak).
TEST(PasswordQuality, WeakAsAMasterPasswordUnder72Bits) {
  struct Case {
    std::u16string text;
    bool weak;
  };
  const Case cases[] = {
      {u"", true},
      {u"aB3!eF6?hI", true},            // very good on the meter, 61.7 bits
      {u"aB3dE6gH1jK2", true},          // 12 of 62: 71.5 bits
      {u"aB3dE6gH1jK2m", false},        // 13 of 62: 77.4 bits
      {u"abcdefghijklmno", true},       // 15 of 26: 70.5 bits
      {u"correcthorsebattery", false},  // 19 of 26: 89.3 bits
      {u"ab cdefghijkl", false},        // 13 of 76: 81.2 bits
  };
  for (const Case& c : cases) {
    CPasswordQuality meter(c.text);
    EXPECT_EQ(meter.IsWeakMasterPassword(), c.weak) << meter.GetBits();
  }
  // Pins the bit formula exactly: 12 × log2 62 ≈ 71.45.
  EXPECT_NEAR(CPasswordQuality(u"aB3dE6gH1jK2").GetBits(), 12 * std::log2(62.0), 1e-9);
}

// Each of the five characters falls in a different class, so five characters are enough to reach
// the full pool of 122.
TEST(PasswordQuality, ClassesAreExclusiveAndCountedOnce) {
  CPasswordQuality meter(u"a!Z9\u00a7");
  EXPECT_TRUE(meter.HasLower());
  EXPECT_TRUE(meter.HasUpper());
  EXPECT_TRUE(meter.HasDigit());
  EXPECT_TRUE(meter.HasPunctuation());
  EXPECT_TRUE(meter.HasOther());
  EXPECT_EQ(meter.GetPoolSize(), 122);
  EXPECT_EQ(meter.GetLength(), 5);
  // Each of the ten punctuation characters counts, nothing else does.
  for (const char16_t c : CPasswordQuality::kPunctuation) {
    CPasswordQuality one(std::u16string(1, c));
    EXPECT_TRUE(one.HasPunctuation() && !one.HasOther());
  }
  // A dash is not one of the ten punctuation characters, so it is counted as other.
  CPasswordQuality dash(u"-");
  EXPECT_TRUE(dash.HasOther() && !dash.HasPunctuation());
}

// Setting new text clears the classes found in the old text instead of adding to them.
TEST(PasswordQuality, RecomputesFromScratch) {
  CPasswordQuality meter(u"aB3!eF6?hI");
  meter.SetText(u"abc");
  EXPECT_FALSE(meter.HasUpper());
  EXPECT_FALSE(meter.HasDigit());
  EXPECT_EQ(meter.GetQuality(), 0);
}

// Years are shown without fraction (2.5 gives 2), exponent form starts at 1e8 years, and shorter
// spans are written in days, hours or seconds, with the singular for exactly one.
TEST(PasswordQuality, TimeTextSteps) {
  EXPECT_EQ(CPasswordQuality::TimeText(1.0), u"1 year");
  EXPECT_EQ(CPasswordQuality::TimeText(2.5), u"2 years");
  EXPECT_EQ(CPasswordQuality::TimeText(99999999.0), u"99999999 years");
  EXPECT_EQ(CPasswordQuality::TimeText(100000000.0), u"1e+08 years");
  EXPECT_EQ(CPasswordQuality::TimeText(1.0 / 365.25), u"1 day");
  EXPECT_EQ(CPasswordQuality::TimeText(2.0 / 24 / 365.25), u"2 hours");
  EXPECT_EQ(CPasswordQuality::TimeText(1.0 / 3600 / 24 / 365.25), u"1 second");
}

// Flattens tip lines into text for comparison: a star marks a bold line and a dash a bullet, and
// bold wins when both are set.
std::u16string Joined(const std::vector<PasswordTipLine>& lines) {
  std::u16string text;
  for (const auto& line : lines) {
    text += line.bold ? u"*" : line.bullet ? u"- " : u"";
    text += line.text;
    text += u'\n';
  }
  return text;
}

// The tips follow the quality bands: a too-short warning under six characters, then bad, good and
// very good. A suggestion is added for each class still missing and none once the level is very
// good; the time sentence changes from "could guess" to "would need".
TEST(PasswordQuality, TipsForEachLevel) {
  struct Case {
    std::u16string password;
    std::u16string tips;
  };
  const Case cases[] = {
      {u"", u"No password entered.\n"},
      {u"abcde",
       u"*Your password.\n"
       u"The password too short. It should be at least 6 characters long.\n"
       u"A fast computer could guess your password in 163 seconds.\n"
       u"\n*To extend the password strength\n"
       u"- use a longer password\n"
       u"- use a mixture of upper case and lower case characters (aAbB...)\n"
       u"- use digits (123...)\n"
       u"- use punctuation characters (;!?...)\n"},
      {u"abcdefgh",
       u"*Your password.\n"
       u"The password has a bad security level.\n"
       u"A fast computer could guess your password in 33 days.\n"
       u"\n*To extend the password strength\n"
       u"- use a longer password\n"
       u"- use a mixture of upper case and lower case characters (aAbB...)\n"
       u"- use digits (123...)\n"
       u"- use punctuation characters (;!?...)\n"},
      {u"aB3dE6gH",
       u"*Your password.\n"
       u"The password has a good security level.\n"
       u"A fast computer would need 95 years, to try all possible character combinations.\n"
       u"\n*To extend the password strength\n"
       u"- use a longer password\n"
       u"- use punctuation characters (;!?...)\n"},
      {u"aB3!eF6?hI",
       u"*Your password.\n"
       u"The password has a very good security level.\n"
       u"A fast computer would need 1633638 years, to try all possible character "
       u"combinations.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(CPasswordQuality(c.password).GetTips()), c.tips);
  }
}

TEST(PasswordQuality, BarGeometry) {
  // Parts of a 301 pixel bar: 0..101, 100..201, 200..301 (borders overlap).
  EXPECT_EQ(CPasswordQuality::PartLeft(0, 301), 0);
  EXPECT_EQ(CPasswordQuality::PartRight(0, 301), 101);
  EXPECT_EQ(CPasswordQuality::PartLeft(1, 301), 100);
  EXPECT_EQ(CPasswordQuality::PartRight(2, 301), 301);
  // 0..33, 33..67, 67..100: at 33 and 67 two parts are lit.
  struct Lit {
    int quality;
    bool bad, good, veryGood;
  };
  for (const Lit& l :
       {Lit{0, true, false, false}, Lit{33, true, true, false}, Lit{34, false, true, false},
        Lit{66, false, true, false}, Lit{67, false, true, true}, Lit{100, false, false, true}}) {
    EXPECT_EQ(CPasswordQuality::PartLit(0, l.quality), l.bad) << l.quality;
    EXPECT_EQ(CPasswordQuality::PartLit(1, l.quality), l.good) << l.quality;
    EXPECT_EQ(CPasswordQuality::PartLit(2, l.quality), l.veryGood) << l.quality;
  }
  // These points fit 1 + 2 × quality on a 206 pixel bar: 0 gives 1, 50 gives 101 and 100 gives
  // 201.
  EXPECT_EQ(CPasswordQuality::MarkerX(0, 206), 1);
  EXPECT_EQ(CPasswordQuality::MarkerX(50, 206), 101);
  EXPECT_EQ(CPasswordQuality::MarkerX(100, 206), 201);
}

}  // namespace
}  // namespace quillock
