#include "autofill/wildcard.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "storage/secure_buffer.h"

namespace quillock {
namespace {

// Patterns and texts may be protected values (expected texts of control
// checks): the working copies wipe themselves.
using Characters32 = SecureVector<char32_t>;

// The characters (code points) of a text, lower-cased when asked. Unpaired
// surrogates stay as they are.
Characters32 Characters(std::u16string_view text, bool lower) {
  Characters32 out;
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
  const Characters32 pattern = Characters(patternText, !caseSensitive);
  const Characters32 text = Characters(textText, !caseSensitive);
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

std::u16string LowerCase(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : Characters(text, true)) {
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(U16_LEAD(c));
      out += static_cast<char16_t>(U16_TRAIL(c));
    }
  }
  return out;
}

}  // namespace quillock
