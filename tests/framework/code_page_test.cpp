#include "framework/code_page.h"

#include <gtest/gtest.h>

namespace quillock {
namespace {

TEST(CodePage, Windows1252RoundTripsItsOwnCharactersAndSubstitutesOthers) {
  // 0x80 is the euro sign and 0xE4 a-umlaut in Windows-1252.
  EXPECT_EQ(Utf16ToCodePage(u"A\u20AC\u00E4", 1252).value(), "A\x80\xE4");
  EXPECT_EQ(CodePageToUtf16("A\x80\xE4", 1252).value(), u"A\u20AC\u00E4");
  EXPECT_EQ(Utf16ToCodePage(u"x\u4E2Dy", 1252).value(), "x?y");
  EXPECT_EQ(Utf16ToAnsi(u"\u00FC"), "\xFC");
  EXPECT_EQ(AnsiToUtf16("\xFC"), u"\u00FC");
}

TEST(CodePage, OtherCodePagesAndUnknownOnes) {
  EXPECT_EQ(CodePageToUtf16("\xC0", 1251).value(), u"\u0410");  // Cyrillic A
  EXPECT_TRUE(CodePageAvailable(850));
  EXPECT_FALSE(CodePageAvailable(4242));
  EXPECT_FALSE(Utf16ToCodePage(u"a", 4242).has_value());
}

}  // namespace
}  // namespace quillock
