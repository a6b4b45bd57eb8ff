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

// The match itself, over code points or (when no surrogate is involved)
// straight over the UTF-16 units.
template <typename Char>
bool MatchUnits(const Char* pattern, std::size_t patternSize, const Char* text,
                std::size_t textSize) {
  std::size_t p = 0;
  std::size_t t = 0;
  bool starSeen = false;
  std::size_t restart = 0;  // pattern position after the last star
  std::size_t retry = 0;    // where the text resumes when the star takes one more
  while (t < textSize) {
    if (p < patternSize && pattern[p] == Char('*')) {
      ++p;
      if (p == patternSize) return true;
      starSeen = true;
      restart = p;
      retry = t + 1;
    } else if (p < patternSize && (pattern[p] == Char('?') || pattern[p] == text[t])) {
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
  while (p < patternSize && pattern[p] == Char('*')) ++p;
  return p == patternSize;
}

bool HasSurrogate(std::u16string_view text) {
  for (char16_t c : text) {
    if (U16_IS_SURROGATE(c)) return true;
  }
  return false;
}

}  // namespace

bool WildcardMatch(std::u16string_view patternText, std::u16string_view textText,
                   bool caseSensitive) {
  // The common case needs no copies: the monitor matches every window
  // against every setting once a second.
  if (caseSensitive && !HasSurrogate(patternText) && !HasSurrogate(textText)) {
    return MatchUnits(patternText.data(), patternText.size(), textText.data(), textText.size());
  }
  const Characters32 pattern = Characters(patternText, !caseSensitive);
  const Characters32 text = Characters(textText, !caseSensitive);
  return MatchUnits(pattern.data(), pattern.size(), text.data(), text.size());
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
