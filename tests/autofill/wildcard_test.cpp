/*
 * Tests WildcardMatch on pattern, text and a case flag, and EqualsNoCase on whole strings. The
 * cases show that "*" takes any run of characters, including none, and "?" takes exactly one
 * character, even one outside the basic plane. Every other character, brackets and backslash
 * included, is literal, and the whole text must be consumed.
 */
#include "autofill/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace quillock {
namespace {

// One row: pattern, text, whether case counts, and the expected result.
struct WildcardCase {
  std::u16string pattern;
  std::u16string text;
  bool caseSensitive;
  bool matches;
};

class WildcardMatchTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardMatchTest, Matches) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(WildcardMatch(c.pattern, c.text, c.caseSensitive), c.matches);
}

// "a*b*c" against "abbbcb" fails because the text ends in "b", not "c". "\\*" against "\\anything"
// matches because the backslash is an ordinary character, not an escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardMatchTest,
    testing::Values(
        WildcardCase{u"a*b?c", u"axxbyc", true, true}, WildcardCase{u"", u"", true, true},
        WildcardCase{u"", u"x", true, false}, WildcardCase{u"**", u"", true, true},
        WildcardCase{u"*", u"anything at all", true, true}, WildcardCase{u"?", u"", true, false},
        WildcardCase{u"a*", u"", true, false}, WildcardCase{u"abc", u"abcd", true, false},
        WildcardCase{u"abcd", u"abc", true, false}, WildcardCase{u"*a", u"bba", true, true},
        WildcardCase{u"*a", u"bab", true, false},
        // The star has to give back characters more than once.
        WildcardCase{u"*ab*c", u"xxabyyabzc", true, true},
        WildcardCase{u"a*b*c", u"abbbcb", true, false},
        WildcardCase{u"*.exe", u"notepad.exe.bak", true, false},
        WildcardCase{u"Login*", u"login - site", true, false},
        WildcardCase{u"Login*", u"login - site", false, true},
        WildcardCase{u"L?GIN", u"login", false, true},
        // Lower-casing beyond ASCII; "?" takes a whole character, also one
        // outside the basic plane.
        WildcardCase{u"\u00C4RGER*", u"\u00E4rger im b\u00FCro", false, true},
        WildcardCase{u"a?b", u"a\U0001F600b", true, true}, WildcardCase{u"[x]", u"[x]", true, true},
        WildcardCase{u"\\*", u"\\anything", true, true}));

TEST(EqualsNoCase, ComparesWithoutRegardToCase) {
  EXPECT_TRUE(EqualsNoCase(u"Edit#2", u"edit#2"));
  EXPECT_TRUE(EqualsNoCase(u"\u00DCBER", u"\u00FCber"));
  // A prefix is not equal: "Edit#2" against "Edit#20" fails on length.
  EXPECT_FALSE(EqualsNoCase(u"Edit#2", u"Edit#20"));
}

}  // namespace
}  // namespace quillock
