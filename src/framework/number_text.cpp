/*
 * Converts between whole numbers and their UTF-16 texts. ReadLeadingDigits does the lenient
 * atoi-style scan that ParseLeadingInteger and ParseLeadingInt32 build on. ParseDwordText is the
 * strict parser for stored values, and LeadingNumber reads bare leading digits. Results saturate,
 * or the text is rejected, instead of overflowing.
 */
#include "framework/number_text.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "framework/blanks.h"

namespace quillock {
namespace {

// The white space of the C library's isspace in the "C" locale.
bool IsCSpace(char16_t c) {
  // Tab, line feed, vertical tab, form feed and carriage return are the contiguous codes from \t
  // to \r.
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

std::u16string Decimal(int64_t value) {
  // to_string yields only ASCII digits and '-', so each byte widens unchanged to one UTF-16 unit.
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

LeadingDigits ReadLeadingDigits(std::u16string_view text, uint64_t limit) {
  LeadingDigits number;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) number.negative = text[i++] == u'-';
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const uint64_t digit = text[i] - u'0';
    const uint64_t& m = number.magnitude;
    // Saturates before multiplying: with limit 100, m = 12 and digit 5, 12 > (100 - 5) / 10 = 9,
    // so the magnitude becomes 100 instead of 125.
    number.magnitude = digit > limit || m > (limit - digit) / 10 ? limit : m * 10 + digit;
  }
  return number;
}

int64_t ParseLeadingInteger(std::u16string_view text, uint64_t limit) {
  constexpr uint64_t kMinMagnitude = uint64_t{1} << 63;  // of INT64_MIN
  const LeadingDigits number = ReadLeadingDigits(text, std::min(limit, kMinMagnitude));
  // A magnitude of 2^63 can only be represented negated, so it maps straight to INT64_MIN; a
  // positive 2^63 is cut to INT64_MAX below.
  if (number.negative)
    return number.magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min()
                                             : -static_cast<int64_t>(number.magnitude);
  return static_cast<int64_t>(std::min(number.magnitude, kMinMagnitude - 1));
}

int32_t ParseLeadingInt32(std::u16string_view text) {
  return static_cast<int32_t>(std::clamp<int64_t>(ParseLeadingInteger(text), INT_MIN, INT_MAX));
}

std::optional<int32_t> ParseDwordText(std::u16string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // At most 10 digits keeps value below 10^10, so the uint64 accumulation cannot overflow.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
  }
  if (negative) {
    if (value > uint64_t{1} << 31) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(value));
  }
  if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // Casting through uint32 wraps, so "4294967295" comes back as -1.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

uint64_t LeadingNumber(std::u16string_view text, uint64_t limit) {
  uint64_t value = 0;
  for (char16_t c : text) {
    if (!IsDigit(c)) break;
    value = std::min(limit, value * 10 + static_cast<uint64_t>(c - u'0'));
  }
  return value;
}

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace quillock
