/*
 * Converts text between UTF-8 and UTF-16 with ICU, putting U+FFFD in place of ill-formed input,
 * and escapes raw bytes for display by walking them as UTF-8 code points.
 */
#include "framework/unicode.h"

#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <unicode/utypes.h>

#include <cstdio>

namespace quillock {

std::u16string Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::u16string out(utf8.size(), u'\0');  // UTF-16 never needs more units than UTF-8 bytes
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  // On any ICU failure the result is empty rather than partial.
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  if (utf16.empty()) return {};
  // Three bytes per unit is enough: a lone unit encodes to at most three bytes, and the four bytes
  // of a surrogate pair come from two units.
  std::string out(utf16.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string EscapeForMessage(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    // Advances i past one code point or one ill-formed sequence; all bytes of that step are then
    // escaped together.
    U8_NEXT(data, i, length, c);
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);  // c < 0: ill-formed
    if (!control) {
      out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
      continue;
    }
    for (int32_t k = start; k < i; ++k) {
      char escaped[5];
      // Five bytes hold the backslash, the x, two hex digits and the terminator; a tab (0x09)
      // becomes "\x09".
      std::snprintf(escaped, sizeof escaped, "\\x%02X", data[k]);
      out += escaped;
    }
  }
  return out;
}

}  // namespace quillock
