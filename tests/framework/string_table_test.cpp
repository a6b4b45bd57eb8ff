/*
 * Checks StringTable parsing of id-tab-text lines and the global LoadString lookup, which uses
 * either the built-in resource table or one installed source, never both.
 */
#include "framework/string_table.h"

#include <gtest/gtest.h>

#include "framework/resources.h"

namespace quillock {
namespace {

// Only rows 100 and 101 survive: comments, blank lines, and non-numeric, empty or overflowing ids
// are skipped, and the second row 100 replaces the first.
TEST(StringTable, ParsesRowsEscapesAndSkipsNoise) {
  StringTable table = StringTable::Parse(
      "\xEF\xBB\xBF# comment\r\n"
      "100\tfirst\\nsecond\\tthird\\\\ \\x\r\n"
      "\n"
      "abc\tnot a row\n"
      "\tno id\n"
      "99999999999\ttoo large\n"
      "101\t\xC3\xA4\xE2\x82\xAC\n"
      "100\treplaced\\n");
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.Find(100).value(), u"replaced\n");
  EXPECT_EQ(table.Find(101).value(), u"\u00E4\u20AC");
  EXPECT_FALSE(table.Find(102).has_value());

  StringTable escapes = StringTable::Parse("7\ta\\nb\\tc\\\\d\\x");
  EXPECT_EQ(escapes.Find(7).value(), u"a\nb\tc\\d\\x");
}

TEST(StringTable, BuiltInTableIsCompiledInAndMissingIdsAreEmpty) {
  ASSERT_TRUE(FindResource("strings.txt").has_value());
  EXPECT_EQ(LoadString(20308), u"Passwords");
  EXPECT_EQ(LoadString(4000000000u), u"");
}

TEST(StringTable, OneSourceServesEveryLookupWithoutFallBack) {
  auto german = std::make_shared<StringTable>(StringTable::Parse("20308\tKennw\xC3\xB6rter\n"));
  SetStringSource(german);
  EXPECT_EQ(LoadString(20308), u"Kennw\u00F6rter");
  // A string the source lacks is not taken from the built-in table.
  EXPECT_EQ(LoadString(20098), u"");
  EXPECT_FALSE(FindString(20098).has_value());
  // Clearing the source restores lookups from the built-in table.
  SetStringSource(nullptr);
  EXPECT_EQ(LoadString(20308), u"Passwords");
  EXPECT_EQ(LoadString(20098), u"Tarnwick Quillock");
}

}  // namespace
}  // namespace quillock
