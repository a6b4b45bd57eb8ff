#include "autofill/wildcard.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <string>

namespace quillock {
namespace {

// The characters (code points) of a text, lower-cased when asked. Unpaired
// surrogates stay as they are.
std::u32string Characters(std::u16string_view text, bool lower) {
  std::u32string out;
  out.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    out.push_back(static_cast<char32_t>(lower ? u_tolower(c) : c));
  }
  return out;
}

}  // namespace

bool WildcardMatch(std::u16string_view patternText, std::u16string_view textText,
                   bool caseSensitive) {
  const std::u32string pattern = Characters(patternText, !caseSensitive);
  const std::u32string text = Characters(textText, !caseSensitive);
  std::size_t p = 0;
  std::size_t t = 0;
  bool starSeen = false;
  std::size_t restart = 0;  // pattern position after the last star
  std::size_t retry = 0;    // where the text resumes when the star takes one more
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == U'*') {
      ++p;
      if (p == pattern.size()) return true;
      starSeen = true;
      restart = p;
      retry = t + 1;
    } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (starSeen) {
      p = restart;
      t = retry;
      ++retry;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return Characters(a, true) == Characters(b, true);
}

}  // namespace quillock
