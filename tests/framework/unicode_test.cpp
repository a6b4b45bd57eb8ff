// Texts of unknown origin made safe for messages and terminals.
#include "framework/unicode.h"

#include <gtest/gtest.h>

namespace quillock {
namespace {

TEST(EscapeForMessage, ControlCharactersAndIllFormedBytesBecomeHex) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"CEntry", "CEntry"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x94\x91",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x94\x91"},
      {"\x1B[2J\x1B]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},  // terminal escapes
      {std::string("a\0b\tc\nd\x7F", 8), "a\\x00b\\x09c\\x0Ad\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},  // C1 control (CSI) as UTF-8
      {"\x9B"
       "31m",
       "\\x9B31m"},       // a lone C1 byte
      {"\xC3", "\\xC3"},  // cut sequence
      {"\xE2\x82", "\\xE2\\x82"},
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xFF\xFE", "\\xFF\\xFE"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForMessage(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace quillock
