#include "storage/secure_buffer.h"

#include <gtest/gtest.h>

namespace quillock {
namespace {

TEST(SecureStringTest, EditingKeepsTheTerminator) {
  SecureString s(u"abc");
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.c_str()[3], u'\0');
  s += u"def";
  s += u'g';
  EXPECT_EQ(s, u"abcdefg");
  s.append(s.view().substr(1, 3));  // a view into the string itself
  EXPECT_EQ(s, u"abcdefgbcd");
  s.pop_back();
  s.resize(5);
  EXPECT_EQ(s, u"abcde");
  EXPECT_EQ(s.c_str()[5], u'\0');
  s.resize(7, u'x');
  EXPECT_EQ(s, u"abcdexx");
  s.assign(s.view().substr(2));
  EXPECT_EQ(s, u"cdexx");
  for (int i = 0; i < 100; ++i) s.push_back(u'z');
  EXPECT_EQ(s.size(), 105u);
  EXPECT_EQ(s.c_str()[105], u'\0');
  s.clear();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.c_str()[0], u'\0');
}

TEST(SecureStringTest, MovedFromIsEmptyAndComparisons) {
  SecureString a(u"secret");
  SecureString b = std::move(a);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): defined state
  EXPECT_EQ(a.c_str()[0], u'\0');
  EXPECT_EQ(b, u"secret");
  EXPECT_TRUE(SecureString(u"a") < SecureString(u"b"));
  EXPECT_EQ(b.ToU16String(), u"secret");
}

TEST(SecureStringTest, WipeHelpersAndUtf8) {
  std::u16string text = u"a long enough text to live on the heap";
  SecureWipe(text);
  EXPECT_TRUE(text.empty());
  std::vector<uint8_t> bytes = {1, 2, 3};
  SecureWipe(bytes);
  EXPECT_TRUE(bytes.empty());
  uint8_t raw[3] = {1, 2, 3};
  SecureWipe(std::span<uint8_t>(raw));
  EXPECT_EQ(raw[0] | raw[1] | raw[2], 0);
  EXPECT_EQ(SecureUtf8ToUtf16("Gr\xC3\xBC\xC3\x9F"), u"Gr\u00FC\u00DF");
  const auto utf8 = SecureUtf16ToUtf8(u"\u00FC");
  EXPECT_EQ(std::string(utf8.begin(), utf8.end()), "\xC3\xBC");
}

}  // namespace
}  // namespace quillock
