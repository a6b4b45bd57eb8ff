#include "interchange/favicon_address.h"

#include <gtest/gtest.h>

#include "framework/unicode.h"

namespace quillock {
namespace {

// expected holds nullopt when the address must be refused.
struct FaviconCase {
  std::u16string typed;
  std::optional<std::string> expected;
};

TEST(FaviconAddress, MadeFromTypedAddress) {
  const FaviconCase cases[] = {
      {u"http://www.example.com/", "http://www.example.com/favicon.ico"},
      {u"https://example.com/login?user=me&next=/home", "https://example.com/login/favicon.ico"},
      {u"HTTPS://Example.com", "HTTPS://Example.com/favicon.ico"},
      {u"  www.example.com/  ", "http://www.example.com/favicon.ico"},
      {u"www.example.com/shop/#top", "http://www.example.com/shop/favicon.ico"},
      {u"https://example.com///", "https://example.com/favicon.ico"},
      {u"https://bücher.example/",
       "https://b\xc3\xbc"
       "cher.example/favicon.ico"},
      // Not a web address the chooser may ask.
      {u"www.example.com", std::nullopt},
      {u"example.com/", std::nullopt},
      {u"ftp://example.com/", std::nullopt},
      {u"file:///etc/passwd", std::nullopt},
      {u"https:///path/", std::nullopt},
      {u"http://", std::nullopt},
      {u"http://exa mple.com/", std::nullopt},
      {u"", std::nullopt},
  };
  for (const FaviconCase& c : cases) {
    // Each failure prints the typed address as UTF-8, so the case that broke can be told from the
    // others.
    EXPECT_EQ(FaviconAddress(c.typed), c.expected) << Utf16ToUtf8(c.typed);
  }
}

}  // namespace
}  // namespace quillock
