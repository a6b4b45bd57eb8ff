#pragma once
// Whole numbers as texts, in one place: the decimal text of a number, the
// leading number of a text as the C library's atoi family reads it, the
// strict number of a stored value (a DWORD written in decimal), and the value
// of a hexadecimal digit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillock {

// "-12", "0", "4294967295".
std::u16string Decimal(int64_t value);

// The leading number of a text as atoi and strtoll read it: white space, an
// optional sign, decimal digits; whatever follows is ignored. No digits give
// a magnitude of 0.
struct LeadingDigits {
  bool negative = false;
  uint64_t magnitude = 0;  // saturated at the limit asked for
};
LeadingDigits ReadLeadingDigits(std::u16string_view text, uint64_t limit = UINT64_MAX);
// Its value: the magnitude saturated at `limit` (2^63 at the most), then the
// sign; 0 without digits.
int64_t ParseLeadingInteger(std::u16string_view text, uint64_t limit = uint64_t{1} << 63);
// The same, kept within the range of int32.
int32_t ParseLeadingInt32(std::u16string_view text);

// The decimal digits at the very start of a text (no blanks, no sign) as a
// number that stops growing at `limit`; 0 without digits.
uint64_t LeadingNumber(std::u16string_view text, uint64_t limit);

// A whole stored value: blanks around, an optional sign, 1 to 10 digits and
// nothing else, from -2^31 to 2^32 - 1. Values above 2^31 - 1 come back
// negative, as a DWORD read into a signed integer does. Nothing for any
// other text.
std::optional<int32_t> ParseDwordText(std::u16string_view text);

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
int HexDigitValue(char16_t c);

}  // namespace quillock
