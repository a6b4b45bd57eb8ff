/*
 * Tests the text-forming functions. FormText fills the %1..%n placeholders of a template with
 * arguments laid out by a printf-style format list. PrintfFormat applies printf conversions to
 * FormArg values, and FormCount picks a branch of a bracketed group by a count. FormNumber,
 * FormDecimal and ParseDecimal use a thousand separator and decimal character held as global
 * settings. The tests pin fixed limits: a 1024-character scratch text for arguments, 511
 * characters for control texts, 1023 for ring-buffer results, and 31 characters read by
 * ParseDecimal. Results written into caller buffers are cut to fit and always terminated.
 */
#include "framework/format.h"

#include <gtest/gtest.h>

#include <array>

#include "framework/string_table.h"

namespace quillock {
namespace {

TEST(FormText, PlaceholdersTakeTheArgumentsOfTheSpecification) {
  // Each conversion in the format list formats one argument, and its result replaces the
  // placeholder with the same number. Placeholders may repeat and appear in any order.
  EXPECT_EQ(FormText(u"%1 free TANs available", "%d", 42), u"42 free TANs available");
  EXPECT_EQ(FormText(u"between %1 and %2", "%s%s", u"x", u"y"), u"between x and y");
  EXPECT_EQ(FormText(u"%2 before %1, %1 again", "%s%d", u"a", 7), u"7 before a, a again");
  // A placeholder without an argument inserts nothing; unnamed arguments are ignored.
  EXPECT_EQ(FormText(u"[%3]", "%s%s", u"x", u"y"), u"[]");
  EXPECT_EQ(FormText(u"only %1", "%s%s%s", u"a", u"b", u"c"), u"only a");
  // The argument format list fixes the arguments: literal text after a conversion
  // belongs to that argument, arguments beyond it are never printed.
  EXPECT_EQ(FormText(u"<%1><%2>", "%s, %d!", u"a", 5, u"ignored"), u"<a, ><5!>");
  // UTF-8 texts and narrow strings, string-table templates.
  EXPECT_EQ(FormText(u"%1", "%s", "\xC3\xA4"), u"\u00E4");
  // The numeric form loads its template from the string table.
  EXPECT_EQ(FormText(20308), LoadString(20308));
  // An id that has no table entry gives an empty text.
  EXPECT_EQ(FormText(4000000000u), u"");
}

TEST(FormText, PercentSignsThatAreNotPlaceholders) {
  struct Case {
    std::u16string_view tmpl;
    std::u16string_view expected;
  } cases[] = {
      {u"100%% sure", u"100% sure"},
      {u"ends with %", u"ends with %"},
      {u"%0 stays", u"0 stays"},
      {u"%a%", u"a%"},
      {u"%", u"%"},
  };
  // "%%" becomes one "%", and a lone trailing "%" stays. A "%" before a character that starts no
  // placeholder is dropped and the character kept: "%0" yields "0" and "%a%" yields "a%".
  for (const Case& c : cases) EXPECT_EQ(FormText(c.tmpl, "%s", u"X"), c.expected) << c.tmpl.size();
}

TEST(FormText, ArgumentsWithTheFramingCharacterDoNotShiftOtherArguments) {
  // An argument that itself contains U+0001 still fills only %1 and leaves "c" for %2.
  EXPECT_EQ(FormText(u"%1|%2", "%s%s", u"a\u0001b", u"c"), u"a\u0001b|c");
}

TEST(FormText, ArgumentTextsShareA1024CharacterScratchText) {
  std::u16string first(1000, u'a');
  std::u16string second(100, u'b');
  // With 1023 characters already used by the first two frames and texts, the third argument gets
  // no room. Its placeholder inserts nothing, not even "c".
  std::u16string result = FormText(u"%1|%2|%3", "%s%s%s", first, second, u"c");
  // Frames take one character per argument: 1023 = 1 + 1000 + 1 + 21.
  EXPECT_EQ(result, first + u"|" + std::u16string(21, u'b') + u"|");
}

TEST(FormText, CallerBuffersAreNeverOverrunAndAlwaysTerminated) {
  std::array<char16_t, 8> buffer;
  buffer.fill(u'#');
  // A zero-length buffer is left untouched and 0 is returned. A one-element buffer receives only
  // the terminator.
  EXPECT_EQ(FormText(std::span<char16_t>(buffer.data(), 0), u"abc", "", {}), 0u);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(FormText(std::span<char16_t>(buffer.data(), 1), u"abc", "", {}), 0u);
  EXPECT_EQ(buffer[0], u'\0');
  const FormArg arg(u"123456789");
  // Eight elements hold seven characters plus the terminator. "x" and "123456" fill them, so "789"
  // and "y" are dropped, and 7 is returned.
  EXPECT_EQ(FormText(buffer, u"x%1y", "%s", FormArgs(&arg, 1)), 7u);
  EXPECT_EQ(std::u16string(buffer.data()), u"x123456");

  std::array<char16_t, 12> append{u'a', u'b', u'\0'};
  const FormArg n(5);
  // Text is appended after the existing terminated text, and the result is the whole length:
  // "ab-5-" is 5, not the 3 appended characters.
  EXPECT_EQ(FormTextAppend(append, u"-%1-", "%d", FormArgs(&n, 1)), 5u);
  EXPECT_EQ(std::u16string(append.data()), u"ab-5-");
  std::u16string text = u"x";
  EXPECT_EQ(FormTextAppend(text, u"[%1]", "%d", 3), 4u);
  EXPECT_EQ(text, u"x[3]");
}

TEST(FormText, LongResultsOfTheTextFormAreComplete) {
  std::u16string tmpl(600, u'-');
  tmpl += u"%1";
  std::u16string expected(600, u'-');
  expected += u"end";
  // The std::u16string form has no 1023-character limit: 600 characters before %1, or a
  // 40000-character template, come out whole.
  EXPECT_EQ(FormText(tmpl, "%s", u"end"), expected);
  std::u16string huge(40000, u'z');
  EXPECT_EQ(FormText(huge + u"%1", "%d", 1).size(), 40001u);
}

TEST(FormControlText, TheControlTextIsTheTemplateAndBothAreCutAt511Characters) {
  const FormArg seconds(30);
  EXPECT_EQ(FormControlText(u"Lock in %1 s", "%d", FormArgs(&seconds, 1)), u"Lock in 30 s");
  std::u16string longText(600, u'x');
  // A template longer than 511 characters is cut to 511, and so is a result that grows past 511
  // through its argument.
  EXPECT_EQ(FormControlText(longText, "", {}).size(), 511u);
  const FormArg big{longText};
  EXPECT_EQ(FormControlText(u"%1", "%s", FormArgs(&big, 1)).size(), 511u);
}

TEST(PrintfFormat, ConversionsFlagsWidthsAndLengths) {
  struct Case {
    std::u16string_view format;
    FormArg arg;
    std::u16string_view expected;
  } cases[] = {
      {u"%d", -42, u"-42"},
      {u"%5d|", 42, u"   42|"},
      {u"%-5d|", 42, u"42   |"},
      {u"%05d", -42, u"-0042"},
      {u"%+d", 3, u"+3"},
      {u"% d", 3, u" 3"},
      {u"%.3d", 7, u"007"},
      {u"%u", -1, u"4294967295"},
      {u"%lu", -1, u"4294967295"},
      {u"%I64d", int64_t{-5000000000}, u"-5000000000"},
      {u"%I64u", uint64_t{18446744073709551615u}, u"18446744073709551615"},
      {u"%lld", int64_t{1} << 40, u"1099511627776"},
      {u"%hd", 70000, u"4464"},
      {u"%hu", -1, u"65535"},
      {u"%x", 255, u"ff"},
      {u"%#X", 255, u"0XFF"},
      {u"%08x", 0xbeef, u"0000beef"},
      {u"%o", 8, u"10"},
      {u"%c", u'\u00E4', u"\u00E4"},
      {u"%s", u"text", u"text"},
      {u"%.2s", u"text", u"te"},
      {u"%6s|", u"ab", u"    ab|"},
      {u"%-6s|", u"ab", u"ab    |"},
      {u"%s", 12, u"12"},
      {u"%d", u"text", u"0"},
      {u"%.2f", 3.14159, u"3.14"},
      {u"%f", 1.5, u"1.500000"},
      {u"%8.3f|", -1.5, u"  -1.500|"},
      {u"%08.2f", -1.5, u"-0001.50"},
      {u"%e", 12345.678, u"1.234568e+04"},
      {u"%.5g", 0.0001234567, u"0.00012346"},
      {u"%.5g", 123456789.0, u"1.2346e+08"},
      {u"%G", 1e-10, u"1E-10"},
      {u"%g", 100.0, u"100"},
      {u"%d%%", 50, u"50%"},
      {u"%q", 1, u"%q"},
      {u"%", 1, u"%"},
      {u"%5", 1, u"%5"},
  };
  // Width, precision and flags follow C printf. %u and %lu take 32 bits, while %I64 and %ll take
  // 64. %h keeps 16 bits, so 70000 - 65536 = 4464. A number given to %s prints as text, text given
  // to %d prints 0, and an unknown or incomplete conversion is copied as written.
  for (const Case& c : cases) {
    EXPECT_EQ(PrintfFormat(c.format, FormArgs(&c.arg, 1)), c.expected)
        << std::string(c.format.begin(), c.format.end());
  }
  const FormArg starArgs[] = {FormArg(6), FormArg(2), FormArg(3.14159)};
  // "*" takes width 6 and precision 2 from the first two arguments, so 3.14159 prints six wide as
  // "  3.14".
  EXPECT_EQ(PrintfFormat(u"%*.*f", starArgs), u"  3.14");
  // Missing arguments print as 0 or nothing, never read beyond the list.
  EXPECT_EQ(PrintfFormat(u"%d-%s-%f", FormArgs()), u"0--0.000000");
}

TEST(FormCount, ChoosesBranchesByCount) {
  struct Case {
    std::u16string_view tmpl;
    int32_t count;
    std::u16string_view expected;
  } cases[] = {
      {u"[today|1 day|%1 days]", 0, u"today"},
      {u"[today|1 day|%1 days]", 1, u"1 day"},
      {u"[today|1 day|%1 days]", 2, u"2 days"},
      {u"[today|1 day|%1 days]", 7, u"7 days"},
      {u"%1 day[||s]", 0, u"0 day"},
      {u"%1 day[||s]", 1, u"1 day"},
      {u"%1 day[||s]", 2, u"2 days"},
      {u"%1 day[||s]", -3, u"-3 days"},
      {u"%1 year[s||s]", 0, u"0 years"},
      {u"%1 year[s||s]", 1, u"1 year"},
      {u"Press TAB key[|| %1 times].", 1, u"Press TAB key."},
      {u"Press TAB key[|| %1 times].", 7, u"Press TAB key 7 times."},
      {u"Do you want to delete the selected template[||s]?", 2,
       u"Do you want to delete the selected templates?"},
      // A single branch: count 0 only.
      {u"a[b]c", 0, u"abc"},
      {u"a[b]c", 1, u"ac"},
      {u"a[b]c", -1, u"ac"},
      // Groups do not nest; "|" and "]" outside groups are text.
      {u"x[[a|b]c]", 0, u"x[ac]"},
      {u"a|b]", 1, u"a|b]"},
      // An unterminated group keeps its chosen branch and ends the text.
      {u"a[b|c", 1, u"ac"},
      {u"a[b|c", 0, u"ab"},
      {u"a[b|c", 9, u"ac"},
      {u"[|one]%1", 0, u"0"},
  };
  // The first branch is chosen for count 0, the second for 1, and the third for every other count,
  // negatives included. %1 inside or outside the group takes the count, so "%1 year[s||s]" gives
  // "0 years" for 0.
  for (const Case& c : cases) {
    EXPECT_EQ(FormCount(c.tmpl, c.count), c.expected)
        << std::string(c.tmpl.begin(), c.tmpl.end()) << " " << c.count;
  }
}

TEST(FormPrintfAndLoadText, RingBufferResultsAreCutTo1023Characters) {
  EXPECT_EQ(FormPrintf(u"Settings %d", 3), u"Settings 3");
  EXPECT_EQ(FormPrintf(u"New %s", u"Entry"), u"New Entry");
  // The 2000-character result is cut to the 1023 characters a ring-buffer slot holds.
  EXPECT_EQ(FormPrintf(u"%s", std::u16string(2000, u'x')).size(), 1023u);

  EXPECT_EQ(LoadText(20308), LoadString(20308));
  EXPECT_EQ(LoadText(4000000000u, u"fallback"), u"fallback");
  std::array<char16_t, 4> buffer;
  // A missing id gives the fallback. In a four-element buffer it is cut to three characters plus
  // the terminator, and 3 is returned.
  EXPECT_EQ(LoadText(4000000000u, buffer, u"fallback"), 3u);
  EXPECT_EQ(std::u16string(buffer.data()), u"fal");
}

// The separator and decimal character are global, so each test's changes are saved before and
// restored after, keeping them from reaching other tests.
class NumberFormatting : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedSeparator = ThousandSeparator();
    m_savedDecimal = DecimalCharacter();
  }
  void TearDown() override {
    SetThousandSeparator(m_savedSeparator);
    SetDecimalCharacter(m_savedDecimal);
  }
  std::u16string m_savedSeparator;
  char16_t m_savedDecimal = u'.';
};

TEST_F(NumberFormatting, GroupsThousands) {
  SetThousandSeparator(u".");
  EXPECT_EQ(FormNumber(0), u"0");
  EXPECT_EQ(FormNumber(999), u"999");
  EXPECT_EQ(FormNumber(1000), u"1.000");
  EXPECT_EQ(FormNumber(1234567), u"1.234.567");
  // The largest uint64 value splits into seven groups.
  EXPECT_EQ(FormNumber(18446744073709551615u), u"18.446.744.073.709.551.615");
  SetThousandSeparator(u"'-'x");  // at most three characters
  EXPECT_EQ(FormNumber(1234), u"1'-'234");
  SetThousandSeparator(u"");
  EXPECT_EQ(FormNumber(1234567), u"1234567");

  SetThousandSeparator(u",");
  // "12,345" needs six characters plus a terminator, seven in all, which is more than six
  // elements.
  std::array<char16_t, 6> small;
  EXPECT_EQ(FormNumber(small, 12345), 5u);  // "12,345" does not fit: plain digits
  EXPECT_EQ(std::u16string(small.data()), u"12345");
}

TEST_F(NumberFormatting, DecimalCharacterInAndOut) {
  SetDecimalCharacter(u',');
  // Output uses the set decimal character in place of the point.
  EXPECT_EQ(FormDecimal("%.2f", 3.14159), u"3,14");
  EXPECT_EQ(FormDecimal("%.5g", 2.5), u"2,5");
  EXPECT_DOUBLE_EQ(ParseDecimal(u"3,25"), 3.25);
  // Leading spaces are skipped, an exponent is read, and reading stops at the first character that
  // cannot continue the number. A "." is also accepted, as the next line shows.
  EXPECT_DOUBLE_EQ(ParseDecimal(u"  -1,5e2x"), -150.0);
  EXPECT_DOUBLE_EQ(ParseDecimal(u"1.5"), 1.5);
  SetDecimalCharacter(u'.');
  EXPECT_EQ(FormDecimal("%.1f", 2.25), u"2.2");
  EXPECT_DOUBLE_EQ(ParseDecimal(u"+7.5"), 7.5);
  // Text that has no digit to read gives 0.
  for (std::u16string_view bad : {u"", u"abc", u"-", u".", u"\u00E41"}) {
    EXPECT_EQ(ParseDecimal(bad), 0.0);
  }
  // Only the first 31 characters are read.
  EXPECT_DOUBLE_EQ(ParseDecimal(std::u16string(31, u'0') + u"5"), 0.0);
  // Thirty-one zeros and "5" make 32 characters, so the 5 falls outside the first 31 and the
  // result is 0. With 30 zeros the 5 is the 31st character and is read.
  EXPECT_DOUBLE_EQ(ParseDecimal(std::u16string(30, u'0') + u"5"), 5.0);
}

}  // namespace
}  // namespace quillock
