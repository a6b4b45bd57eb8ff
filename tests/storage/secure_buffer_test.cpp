#include "storage/secure_buffer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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

// The address sanitizer turns mlock into a no-op, so nothing is ever locked
// in its builds.
constexpr bool kMlockIgnored =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

TEST(LockedMemoryTest, SecretsOfEverySizeAreLockedWhereTheLimitAllows) {
  if (kMlockIgnored) GTEST_SKIP() << "mlock is a no-op under the address sanitizer";
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &limit), 0);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (1u << 20))
    GTEST_SKIP() << "RLIMIT_MEMLOCK below 1 MB";
  // Small blocks from Botan's pool, larger ones in pages of their own.
  for (size_t size : {size_t{16}, size_t{256}, size_t{257}, size_t{5000}, size_t{200000}}) {
    SecureBytes bytes(size, 0x5A);
    EXPECT_TRUE(locked_memory::IsLocked(bytes.data())) << size;
    EXPECT_TRUE(locked_memory::IsLocked(bytes.data() + size - 1)) << size;
  }
  SecureString memo(std::u16string(3000, u'm'));
  EXPECT_TRUE(locked_memory::IsLocked(memo.data()));
  // Growing keeps the contents.
  SecureBytes grown;
  for (int i = 0; i < 10000; ++i) grown.push_back(static_cast<uint8_t>(i));
  EXPECT_EQ(grown[9999], static_cast<uint8_t>(9999));
  EXPECT_TRUE(locked_memory::IsLocked(grown.data()));
}

TEST(LockedMemoryTest, BeyondTheLockLimitSecretsStillWork) {
  // Far more large secrets at once than the lock limit holds (and than the
  // system allows mappings): the rest come from the heap, all usable.
  std::vector<SecureBytes> many;
  for (int i = 0; i < 5000; ++i) many.emplace_back(6000, static_cast<uint8_t>(i));
  for (int i = 0; i < 5000; i += 499) {
    EXPECT_EQ(many[i].front(), static_cast<uint8_t>(i));
    EXPECT_EQ(many[i].back(), static_cast<uint8_t>(i));
  }
  many.clear();
  // The limit's room is given back when they are released.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_MEMLOCK, &limit), 0);
  if (kMlockIgnored || (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (2u << 20))) return;
  SecureBytes again(6000, 1);
  EXPECT_TRUE(locked_memory::IsLocked(again.data()));
}

}  // namespace
}  // namespace quillock
