// Whole numbers as texts: atoi-style leading numbers with their limits, the
// strict stored DWORD texts, and decimal texts.
#include "framework/number_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <limits>

namespace quillock {
namespace {

TEST(NumberText, LeadingNumbersReadAsAtoiDoes) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    const char16_t* text;
    uint64_t limit;
    int64_t expected;
  };
  const Case cases[] = {
      {u"42", uint64_t{1} << 63, 42},
      {u" \t\r\n-17abc", uint64_t{1} << 63, -17},
      {u"+8", uint64_t{1} << 63, 8},
      {u"", uint64_t{1} << 63, 0},
      {u"abc", uint64_t{1} << 63, 0},
      {u"- 5", uint64_t{1} << 63, 0},  // the sign must touch the digits
      {u"12 34", uint64_t{1} << 63, 12},
      {u"007", uint64_t{1} << 63, 7},
      {u"9223372036854775807", uint64_t{1} << 63, kMax},
      {u"9223372036854775808", uint64_t{1} << 63, kMax},
      {u"-9223372036854775808", uint64_t{1} << 63, kMin},
      {u"-99999999999999999999999", uint64_t{1} << 63, kMin},
      {u"99999999999999999999999", UINT64_MAX, kMax},  // never beyond int64
      {u"1500", 1000, 1000},
      {u"-1500", 1000, -1000},
      {u"999", 1000, 999},
      {u"5", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(ParseLeadingInteger(c.text, c.limit), c.expected);
  }
  EXPECT_EQ(ParseLeadingInt32(u"4294967296"), INT_MAX);
  EXPECT_EQ(ParseLeadingInt32(u"-2147483649"), INT_MIN);
  EXPECT_EQ(ParseLeadingInt32(u"-2147483648"), INT_MIN);
  // The magnitude and the sign apart, for readers of unsigned numbers.
  const LeadingDigits big = ReadLeadingDigits(u"-18446744073709551616");
  EXPECT_TRUE(big.negative);
  EXPECT_EQ(big.magnitude, UINT64_MAX);
}

TEST(NumberText, StoredDwordTextsAreStrict) {
  struct Case {
    const char16_t* text;
    std::optional<int32_t> expected;
  };
  const Case cases[] = {
      {u"0", 0},
      {u" \t12\t ", 12},
      {u"-2147483648", INT32_MIN},
      {u"+7", 7},
      {u"2147483647", INT32_MAX},
      {u"4294967295", -1},  // a DWORD read into a signed integer
      {u"2147483648", INT32_MIN},
      {u"4294967296", std::nullopt},
      {u"-2147483649", std::nullopt},
      {u"12x", std::nullopt},
      {u"1 2", std::nullopt},
      {u"", std::nullopt},
      {u"-", std::nullopt},
      {u"00000000001", std::nullopt},  // more than ten digits
      {u"\n5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(ParseDwordText(c.text), c.expected);
  }
}

// Digits only from the very first character, no blanks or sign, and a number
// that stops growing at its limit instead of overflowing.
TEST(NumberText, LeadingNumberOfDigitsAlone) {
  struct Case {
    const char16_t* text;
    uint64_t limit;
    uint64_t expected;
  };
  const Case cases[] = {
      {u"42abc", 1000, 42},
      {u" 42", 1000, 0},
      {u"+42", 1000, 0},
      {u"", 1000, 0},
      {u"007", 1000, 7},
      {u"1500", 1000, 1000},
      {u"99999999999999999999999999", uint64_t{1} << 60, uint64_t{1} << 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_EQ(LeadingNumber(c.text, c.limit), c.expected);
  }
}

TEST(NumberText, HexDigitValues) {
  const std::u16string digits = u"0123456789abcdef";
  for (size_t i = 0; i < digits.size(); ++i) {
    EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i));
    EXPECT_EQ(HexDigitValue(static_cast<char16_t>(std::toupper(digits[i]))), static_cast<int>(i));
  }
  // Full-width digits and letters are no hexadecimal digits.
  for (char16_t c : std::u16string(u"gG/:@`x \uFF10\uFF21")) {
    EXPECT_EQ(HexDigitValue(c), -1) << int(c);
  }
}

TEST(NumberText, DecimalTexts) {
  EXPECT_EQ(Decimal(0), u"0");
  EXPECT_EQ(Decimal(-12), u"-12");
  EXPECT_EQ(Decimal(4294967295), u"4294967295");
  EXPECT_EQ(Decimal(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
}

}  // namespace
}  // namespace quillock
