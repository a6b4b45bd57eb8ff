/*
 * Turns templates and arguments into UTF-16 text for display. FormText resolves the template (a
 * string-table id or a literal), then ArgumentTexts prints each piece of the argument format list
 * through PrintfInto, and Substitute puts the pieces in place of "%1" to "%9". Where a caller's
 * buffer is given, the result is cut to fit and CopyToBuffer terminates it. PrintfInto reads each
 * conversion with ParseConversion and passes it to FormatInteger, FormatFloat or Pad, taking
 * arguments in order through one shared index. FormCount picks bracket branches by a count, and
 * the number functions share one mutex-guarded cache of locale symbols, filled from ICU's default
 * locale on first use or set by the caller.
 */
#include "framework/format.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/string_table.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

// ArgumentTexts starts its budget at kScratchChars - 1, so 1023 characters are shared by the text
// before the first "%", the frames and the argument texts.
constexpr std::size_t kScratchChars = 1024;     // the argument text, terminator included
constexpr std::size_t kMaxSpecChars = 57;       // longer argument format lists are cut
constexpr std::size_t kRingBufferChars = 1024;  // results without a caller buffer
// Keeps padding bounded: "%99999d" gets width 4096, and a "*" argument of 1000000 is clamped the
// same way.
constexpr int kMaxFieldWidth = 4096;            // width and precision are clamped to this

std::u16string Widen(std::string_view ascii) {
  return Utf8ToUtf16(ascii);
}

// Leaves shorter texts untouched, so it can be called on every result without a length check.
void Cut(std::u16string& text, std::size_t maxChars) {
  if (text.size() > maxChars) text.resize(maxChars);
}

// --- printf -------------------------------------------------------------------

enum class Length { kDefault, kChar, kShort, kLong, kLongLong, kLongDouble };

// A precision of -1 means none was given, which is not the same as ".0". The type stays 0 until
// ParseConversion reads the conversion character.
struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
  Length length = Length::kDefault;
  char16_t type = 0;
};

// The index advances only when an argument exists. Past the end the result is null, and every
// caller treats null as 0 or the empty text, so surplus conversions print zeros or nothing.
const FormArg* NextArg(FormArgs args, std::size_t& index) {
  if (index >= args.size()) return nullptr;
  return &args[index++];
}

// Appends the body unchanged when it already fills the width (width 0 always does). Otherwise
// spaces pad it, on the right with "-" and on the left without: "%5s" of "ab" gives "   ab".
void Pad(std::u16string& out, std::u16string_view body, const Conversion& c) {
  std::size_t width = static_cast<std::size_t>(c.width);
  if (body.size() >= width) {
    out += body;
  } else if (c.left) {
    out += body;
    out.append(width - body.size(), u' ');
  } else {
    out.append(width - body.size(), u' ');
    out += body;
  }
}

// Sign or prefix, then digits, padded with zeros in between when asked.
void PadNumber(std::u16string& out, std::u16string_view prefix, std::u16string_view digits,
               const Conversion& c, bool zeroPadding) {
  // Zeros go between the sign or prefix and the digits, so "%06d" of -42 gives prefix "-", digits
  // "42", length 3 and three zeros: "-00042". With "-" the zero flag is ignored and Pad uses
  // spaces.
  std::size_t length = prefix.size() + digits.size();
  std::size_t width = static_cast<std::size_t>(c.width);
  if (zeroPadding && !c.left && length < width) {
    out += prefix;
    out.append(width - length, u'0');
    out += digits;
    return;
  }
  std::u16string body(prefix);
  body += digits;
  Pad(out, body, c);
}

// The value is cut to its length modifier before printing, and no modifier or "l" means 32 bits.
// For example, -1 printed with "%u" becomes 2^64-1 from AsUnsigned, then 4294967295 after the
// uint32_t cast. "ll", "I64", "z" and the like keep all 64 bits.
void FormatInteger(std::u16string& out, const Conversion& c, const FormArg* arg) {
  bool isSigned = c.type == u'd' || c.type == u'i';
  bool negative = false;
  uint64_t magnitude = 0;
  if (isSigned) {
    int64_t value = arg ? arg->AsSigned() : 0;
    switch (c.length) {
      case Length::kChar:
        value = static_cast<int8_t>(value);
        break;
      case Length::kShort:
        value = static_cast<int16_t>(value);
        break;
      case Length::kDefault:
      case Length::kLong:
        value = static_cast<int32_t>(value);
        break;
      default:
        break;
    }
    negative = value < 0;
    // Negation is done in unsigned arithmetic, so INT64_MIN gives the magnitude
    // 9223372036854775808 without signed overflow.
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    uint64_t value = arg ? arg->AsUnsigned() : 0;
    switch (c.length) {
      case Length::kChar:
        value = static_cast<uint8_t>(value);
        break;
      case Length::kShort:
        value = static_cast<uint16_t>(value);
        break;
      case Length::kDefault:
      case Length::kLong:
        value = static_cast<uint32_t>(value);
        break;
      default:
        break;
    }
    magnitude = value;
  }
  int base = 10;
  if (c.type == u'o') base = 8;
  if (c.type == u'x' || c.type == u'X' || c.type == u'p') base = 16;
  // Thirty-two characters hold any 64-bit value: octal, the longest base used, needs 22 digits.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string digits(buffer, result.ptr);
  if (c.type == u'X' || c.type == u'p') {
    for (char& ch : digits) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  // Precision is a minimum digit count: "%.3x" of 5 gives "005", and "%.0d" of 0 prints no digits
  // at all.
  if (c.precision >= 0) {
    if (c.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < static_cast<std::size_t>(c.precision))
      digits.insert(0, static_cast<std::size_t>(c.precision) - digits.size(), '0');
  }
  std::u16string prefix;
  if (isSigned) {
    if (negative)
      prefix = u"-";
    else if (c.plus)
      prefix = u"+";
    else if (c.space)
      prefix = u" ";
  }
  // "#" with octal adds a leading zero only when the digits do not already start with one, so 0
  // stays "0".
  if (c.alt && c.type == u'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  // The "0x" prefix goes into the prefix, not the digits, so zero padding lands after it. Zero
  // itself never gets one.
  if (c.alt && magnitude != 0 && c.type == u'x') prefix += u"0x";
  if (c.alt && magnitude != 0 && c.type == u'X') prefix += u"0X";
  // Zero padding is dropped when a precision is given, so "%08.3d" of 5 pads "005" with spaces.
  PadNumber(out, prefix, Widen(digits), c, c.zero && c.precision < 0);
}

void FormatFloat(std::u16string& out, const Conversion& c, const FormArg* arg) {
  double value = arg ? arg->AsDouble() : 0.0;
  char16_t type = c.type;
  // Upper-case conversions are mapped to lower case by the ASCII offset 0x20 to choose the format,
  // and the digits are upper-cased again at the end.
  bool upper = type == u'F' || type == u'E' || type == u'G' || type == u'A';
  char16_t lower = upper ? static_cast<char16_t>(type + 0x20) : type;
  // Uses the sign bit rather than "< 0", so -0.0 prints as "-0.000000".
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  std::string digits;
  bool finite = std::isfinite(value);
  if (std::isnan(value)) {
    digits = "nan";
  } else if (std::isinf(value)) {
    digits = "inf";
  } else {
    // A fixed-format double near the maximum has 309 integer digits, so the precision plus 400
    // leaves room for the digits, the point and an exponent. If to_chars still fails, the digits
    // stay empty.
    std::vector<char> buffer(static_cast<std::size_t>(c.precision < 0 ? 0 : c.precision) + 400);
    std::to_chars_result result{};
    if (lower == u'a') {
      result = c.precision < 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                               magnitude, std::chars_format::hex)
                               : std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                               magnitude, std::chars_format::hex, c.precision);
    } else {
      std::chars_format format = lower == u'f'   ? std::chars_format::fixed
                                 : lower == u'e' ? std::chars_format::scientific
                                                 : std::chars_format::general;
      int precision = c.precision < 0 ? 6 : c.precision;
      result =
          std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, format, precision);
    }
    if (result.ec == std::errc()) digits.assign(buffer.data(), result.ptr);
    // to_chars writes hexadecimal without "0x", so it is added here. The sign goes into the prefix
    // later, giving "-0x1p+0" for -1 with "%a".
    if (lower == u'a') digits.insert(0, "0x");
    // "#" forces a decimal point, placed before any exponent: "%#.0e" of 5 gives "5.e+00", and
    // "%#.0f" of 5 gives "5.".
    if (c.alt && digits.find('.') == std::string::npos && lower != u'a') {
      std::size_t exponent = digits.find_first_of("eE");
      digits.insert(exponent == std::string::npos ? digits.size() : exponent, ".");
    }
  }
  // This also turns "nan", "inf" and "0x" into "NAN", "INF" and "0X".
  if (upper) {
    for (char& ch : digits) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  std::u16string prefix;
  // NaN never gets a minus sign even when its sign bit is set, but "+" or space still apply.
  if (negative && !std::isnan(value))
    prefix = u"-";
  else if (c.plus)
    prefix = u"+";
  else if (c.space)
    prefix = u" ";
  // Zero padding applies only to finite values, so "%08f" of infinity pads "inf" with spaces.
  PadNumber(out, prefix, Widen(digits), c, c.zero && finite);
}

// Parses the conversion after a "%" at format[pos]; returns the position after
// it, or nothing when the format ends before a conversion character.
std::optional<std::size_t> ParseConversion(std::u16string_view format, std::size_t pos,
                                           Conversion& c, FormArgs args, std::size_t& argIndex) {
  // Flags may come in any order and may repeat. Each one only sets its field.
  std::size_t n = format.size();
  for (; pos < n; ++pos) {
    char16_t ch = format[pos];
    if (ch == u'-')
      c.left = true;
    else if (ch == u'+')
      c.plus = true;
    else if (ch == u' ')
      c.space = true;
    else if (ch == u'#')
      c.alt = true;
    else if (ch == u'0')
      c.zero = true;
    else
      break;
  }
  // A "*" takes the next argument, clamped to ±4096. Digits build the value, saturating at 4096.
  // The target is changed only when something was read, and the return value tells whether it was.
  auto readNumber = [&](int& target) {
    if (pos < n && format[pos] == u'*') {
      const FormArg* arg = NextArg(args, argIndex);
      int64_t value = arg ? arg->AsSigned() : 0;
      target = static_cast<int>(std::clamp<int64_t>(value, -kMaxFieldWidth, kMaxFieldWidth));
      ++pos;
      return true;
    }
    bool any = false;
    int value = 0;
    while (pos < n && format[pos] >= u'0' && format[pos] <= u'9') {
      value = std::min(kMaxFieldWidth, value * 10 + (format[pos] - u'0'));
      ++pos;
      any = true;
    }
    if (any) target = value;
    return any;
  };
  int width = 0;
  if (readNumber(width)) {
    // A negative width from "*" means left-justified with its absolute value, as in C printf.
    if (width < 0) {
      c.left = true;
      width = -width;
    }
    c.width = width;
  }
  // A "." with no digits gives precision 0 ("%.f" prints no fraction). A negative "*" precision
  // counts as no precision.
  if (pos < n && format[pos] == u'.') {
    ++pos;
    int precision = 0;
    readNumber(precision);
    c.precision = precision < 0 ? -1 : precision;
  }
  // "h" twice gives char and "l" twice gives 64 bits. "w" is accepted and has no effect. A bare
  // "I" means 64 bits.
  for (bool more = true; more && pos < n;) {
    switch (format[pos]) {
      case u'h':
        c.length = c.length == Length::kShort ? Length::kChar : Length::kShort;
        ++pos;
        break;
      case u'l':
        c.length = c.length == Length::kLong ? Length::kLongLong : Length::kLong;
        ++pos;
        break;
      case u'L':
      case u'q':
        c.length = Length::kLongLong;
        ++pos;
        break;
      case u'z':
      case u'j':
      case u't':
        c.length = Length::kLongLong;
        ++pos;
        break;
      case u'w':
        ++pos;
        break;
      case u'I':
        if (format.substr(pos, 3) == u"I64") {
          c.length = Length::kLongLong;
          pos += 3;
        } else if (format.substr(pos, 3) == u"I32") {
          c.length = Length::kLong;
          pos += 3;
        } else {
          c.length = Length::kLongLong;
          ++pos;
        }
        break;
      default:
        more = false;
    }
  }
  // The format ended inside the conversion, so there is no conversion character to return.
  if (pos >= n) return std::nullopt;
  c.type = format[pos];
  return pos + 1;
}

// argIndex is kept by the caller, so several formats can be printed in turn while consuming one
// argument list in order, as ArgumentTexts does piece by piece.
void PrintfInto(std::u16string& out, std::u16string_view format, FormArgs args,
                std::size_t& argIndex) {
  std::size_t n = format.size();
  std::size_t i = 0;
  while (i < n) {
    char16_t ch = format[i];
    if (ch != u'%') {
      out += ch;
      ++i;
      continue;
    }
    // "%%" prints one "%" and consumes no argument.
    if (i + 1 < n && format[i + 1] == u'%') {
      out += u'%';
      i += 2;
      continue;
    }
    Conversion c;
    std::optional<std::size_t> end = ParseConversion(format, i + 1, c, args, argIndex);
    // An unfinished conversion at the end is copied as it stands, including its "%".
    if (!end) {
      out += format.substr(i);
      return;
    }
    switch (c.type) {
      case u'd':
      case u'i':
      case u'u':
      case u'o':
      case u'x':
      case u'X':
        FormatInteger(out, c, NextArg(args, argIndex));
        break;
      // Pointers print as 64-bit upper-case hex with at least 16 digits: 255 gives
      // "00000000000000FF".
      case u'p': {
        Conversion pointer = c;
        pointer.length = Length::kLongLong;
        pointer.precision = 16;
        FormatInteger(out, pointer, NextArg(args, argIndex));
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        FormatFloat(out, c, NextArg(args, argIndex));
        break;
      // With a text argument, "%c" takes the first UTF-16 unit, and the empty text gives nothing.
      // A number is cut to one 16-bit code unit.
      case u'c':
      case u'C': {
        const FormArg* arg = NextArg(args, argIndex);
        std::u16string body;
        if (arg &&
            (arg->type() == FormArg::Type::kText || arg->type() == FormArg::Type::kNarrowText)) {
          std::u16string text = arg->AsText();
          if (!text.empty()) body = text.substr(0, 1);
        } else {
          body = std::u16string(1, static_cast<char16_t>(arg ? arg->AsUnsigned() : 0));
        }
        Pad(out, body, c);
        break;
      }
      case u's':
      case u'S': {
        const FormArg* arg = NextArg(args, argIndex);
        std::u16string body = arg ? arg->AsText() : std::u16string();
        // Precision is a maximum length for texts: "%.3s" of "abcdef" gives "abc".
        if (c.precision >= 0) Cut(body, static_cast<std::size_t>(c.precision));
        Pad(out, body, c);
        break;
      }
      // "%n" uses up its argument and writes nothing, keeping the arguments after it in place.
      case u'n':
        NextArg(args, argIndex);
        break;
      default:
        // Not a conversion: the text stands for itself.
        out += format.substr(i, *end - i);
        break;
    }
    i = *end;
  }
}

// --- Argument texts -----------------------------------------------------------

// The text of every argument: the argument list is split before each "%", each
// piece printed on its own, and the pieces cut so that together with their
// frames they fit the 1024-character scratch text.
std::vector<std::u16string> ArgumentTexts(std::string_view argSpec, FormArgs args) {
  // Text before the first "%" yields no argument but still uses up budget. Each piece runs from
  // one "%" up to the next and is printed on its own, with one index shared across pieces.
  std::u16string wide = Widen(argSpec.substr(0, std::min(argSpec.size(), kMaxSpecChars)));
  std::vector<std::u16string> texts;
  std::size_t pos = wide.find(u'%');
  // Worked example for spec "%s%d" with "abc" and 5: remaining goes from 1023 to 1022 (frame),
  // 1019 ("abc"), 1018 (frame), then 1017 ("5").
  std::size_t remaining = kScratchChars - 1;
  remaining -= std::min(remaining, pos == std::u16string::npos ? wide.size() : pos);
  std::size_t argIndex = 0;
  while (pos != std::u16string::npos) {
    std::size_t next = wide.find(u'%', pos + 1);
    // For the last piece, next is npos, and substr then takes the rest of the list.
    std::u16string_view piece = std::u16string_view(wide).substr(pos, next - pos);
    std::u16string text;
    PrintfInto(text, piece, args, argIndex);
    // Once the budget is spent, later pieces still yield an empty entry, so each "%N" in the
    // template keeps its argument number.
    if (remaining == 0) {
      text.clear();
    } else {
      --remaining;  // the frame before the argument
      Cut(text, remaining);
      remaining -= text.size();
    }
    texts.push_back(std::move(text));
    pos = next;
  }
  return texts;
}

// Copies the template, putting the arguments in place of "%1" to "%9"; the
// result holds at most maxChars characters.
std::u16string Substitute(std::u16string_view tmpl, const std::vector<std::u16string>& args,
                          std::size_t maxChars) {
  // Copying stops when maxChars is reached, and an argument is cut to the room left, so the result
  // never exceeds maxChars. A placeholder with no argument disappears. "%" before any other
  // character yields that character, so "%%" gives "%". A final lone "%" is kept.
  std::u16string out;
  std::size_t n = tmpl.size();
  for (std::size_t i = 0; i < n && out.size() < maxChars;) {
    char16_t ch = tmpl[i];
    if (ch != u'%' || i + 1 >= n) {
      out += ch;
      ++i;
      continue;
    }
    char16_t next = tmpl[i + 1];
    if (next >= u'1' && next <= u'9') {
      std::size_t index = static_cast<std::size_t>(next - u'1');
      if (index < args.size())
        out += std::u16string_view(args[index]).substr(0, maxChars - out.size());
    } else {
      out += next;
    }
    i += 2;
  }
  return out;
}

// Copies at most size-1 units and always terminates. An empty destination receives nothing and
// gives 0. The return value is the copied length.
std::size_t CopyToBuffer(std::span<char16_t> dest, std::u16string_view text) {
  if (dest.empty()) return 0;
  std::size_t length = std::min(text.size(), dest.size() - 1);
  std::copy_n(text.data(), length, dest.data());
  dest[length] = u'\0';
  return length;
}

// --- Locale values ------------------------------------------------------------

struct NumberSymbols {
  // One mutex guards both values. An empty optional means the value has not yet been read from the
  // locale or set.
  std::mutex mutex;
  std::optional<std::u16string> separator;
  std::optional<char16_t> decimal;
};

// A function-local static is initialized once, even when the first calls come from several
// threads.
NumberSymbols& Symbols() {
  static NumberSymbols symbols;
  return symbols;
}

// Builds the symbols from ICU's default locale on each call. If that fails, "." is returned for
// either symbol.
std::u16string LocaleSymbol(icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(icu::Locale::getDefault(), status);
  if (U_FAILURE(status)) return u".";
  icu::UnicodeString text = symbols.getSymbol(which);
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

}  // namespace

// --- FormTemplate / FormArg ---------------------------------------------------

std::u16string FormTemplate::Resolve() const {
  // A literal template is copied, because m_text is only a view of the caller's text.
  if (m_isId) return LoadString(m_id);
  return std::u16string(m_text);
}

// Doubles are checked against about ±9.2e18 before the cast, since converting a double outside the
// int64_t range is undefined. NaN gives 0, other values are truncated toward zero, and texts give
// 0.
int64_t FormArg::AsSigned() const {
  switch (m_type) {
    case Type::kSigned:
      return m_signed;
    case Type::kUnsigned:
      return static_cast<int64_t>(m_unsigned);
    case Type::kDouble:
      if (std::isnan(m_double)) return 0;
      if (m_double >= 9.2e18) return std::numeric_limits<int64_t>::max();
      if (m_double <= -9.2e18) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(m_double);
    default:
      return 0;
  }
}

// Negative and NaN doubles go through AsSigned, so -1.5 becomes -1 and then 2^64-1. Values from
// 1.8e19 up, near the uint64_t maximum, saturate.
uint64_t FormArg::AsUnsigned() const {
  switch (m_type) {
    case Type::kSigned:
      return static_cast<uint64_t>(m_signed);
    case Type::kUnsigned:
      return m_unsigned;
    case Type::kDouble:
      if (std::isnan(m_double) || m_double <= 0) return static_cast<uint64_t>(AsSigned());
      if (m_double >= 1.8e19) return std::numeric_limits<uint64_t>::max();
      return static_cast<uint64_t>(m_double);
    default:
      return 0;
  }
}

double FormArg::AsDouble() const {
  switch (m_type) {
    case Type::kSigned:
      return static_cast<double>(m_signed);
    case Type::kUnsigned:
      return static_cast<double>(m_unsigned);
    case Type::kDouble:
      return m_double;
    default:
      return 0;
  }
}

// A double prints as "%g" would: 0.1 gives "0.1" and 1e20 gives "1e+20".
std::u16string FormArg::AsText() const {
  switch (m_type) {
    case Type::kText:
      return std::u16string(m_text);
    case Type::kNarrowText:
      return Utf8ToUtf16(m_narrow);
    case Type::kSigned:
      return Widen(std::to_string(m_signed));
    case Type::kUnsigned:
      return Widen(std::to_string(m_unsigned));
    case Type::kDouble: {
      const FormArg self = *this;
      return PrintfFormat(u"%g", FormArgs(&self, 1));
    }
  }
  return {};
}

// Starts a fresh argument index, so each call reads its arguments from the first one.
std::u16string PrintfFormat(std::u16string_view format, FormArgs args) {
  std::u16string out;
  std::size_t index = 0;
  PrintfInto(out, format, args, index);
  return out;
}

// --- FormText -------------------------------------------------------------------

std::size_t FormText(std::span<char16_t> dest, FormTemplate tmpl, std::string_view argSpec,
                     FormArgs args) {
  // Substitute is limited to dest.size() - 1, so the built text always fits with its terminator.
  if (dest.empty()) return 0;
  std::u16string text = Substitute(tmpl.Resolve(), ArgumentTexts(argSpec, args), dest.size() - 1);
  return CopyToBuffer(dest, text);
}

// Here only the shared argument budget cuts anything. The template itself is not cut.
std::u16string FormText(FormTemplate tmpl, std::string_view argSpec, FormArgs args) {
  return Substitute(tmpl.Resolve(), ArgumentTexts(argSpec, args),
                    std::numeric_limits<std::size_t>::max());
}

std::size_t FormTextAppend(std::span<char16_t> dest, FormTemplate tmpl, std::string_view argSpec,
                           FormArgs args) {
  if (dest.empty()) return 0;
  // Writing starts over the existing terminator. For example, a 10-unit buffer holding "abc" gives
  // used 3 and a subspan of 7, so at most 6 new units fit and the total stays at most 9.
  std::size_t used = std::find(dest.begin(), dest.end(), u'\0') - dest.begin();
  if (used >= dest.size()) {  // not terminated: the last character makes room for the terminator
    used = dest.size() - 1;
    dest[used] = u'\0';
  }
  return used + FormText(dest.subspan(used), tmpl, argSpec, args);
}

std::size_t FormTextAppend(std::u16string& text, FormTemplate tmpl, std::string_view argSpec,
                           FormArgs args) {
  text += FormText(tmpl, argSpec, args);
  return text.size();
}

std::u16string FormControlText(std::u16string_view controlText, std::string_view argSpec,
                               FormArgs args) {
  // Both the template and the result are limited to 511 characters.
  constexpr std::size_t kControlTextChars = 512;
  std::u16string_view tmpl =
      controlText.substr(0, std::min(controlText.size(), kControlTextChars - 1));
  return Substitute(tmpl, ArgumentTexts(argSpec, args), kControlTextChars - 1);
}

// --- FormCount ------------------------------------------------------------------

std::u16string FormCount(FormTemplate tmpl, int32_t count) {
  // Brackets do not nest: the first "]" closes the group. An unclosed "[" takes the rest of the
  // text as its group and ends the scan. "[today|1 day|%1 days]" gives "today" for 0, "1 day" for
  // 1, and "%1 days" for 5 or for -1.
  std::u16string source = tmpl.Resolve();
  std::u16string chosen;
  std::size_t n = source.size();
  for (std::size_t i = 0; i < n;) {
    if (source[i] != u'[') {
      chosen += source[i++];
      continue;
    }
    std::size_t close = source.find(u']', i + 1);
    bool terminated = close != std::u16string::npos;
    std::size_t end = terminated ? close : n;
    std::vector<std::u16string_view> branches;
    std::u16string_view group = std::u16string_view(source).substr(i + 1, end - i - 1);
    for (std::size_t start = 0;;) {
      std::size_t bar = group.find(u'|', start);
      // When no "|" is left, the npos count makes substr take the rest of the group as the last
      // branch.
      branches.push_back(group.substr(start, bar == std::u16string_view::npos ? bar : bar - start));
      if (bar == std::u16string_view::npos) break;
      start = bar + 1;
    }
    // A group with one branch shows only for count 0: "[none]" yields "none" for 0 and nothing
    // otherwise.
    if (branches.size() == 1) {
      if (count == 0) chosen += branches[0];
    } else if (count < 0 || static_cast<std::size_t>(count) >= branches.size()) {
      chosen += branches.back();
    } else {
      chosen += branches[static_cast<std::size_t>(count)];
    }
    if (!terminated) break;
    i = close + 1;
  }
  // "%1" is replaced after the branches are chosen, so it also works outside brackets. Any other
  // "%" is copied as it stands.
  std::u16string number = Widen(std::to_string(count));
  std::u16string out;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i] == u'%' && i + 1 < chosen.size() && chosen[i + 1] == u'1') {
      out += number;
      ++i;
    } else {
      out += chosen[i];
    }
  }
  return out;
}

// --- FormPrintf / LoadText --------------------------------------------------------

std::u16string FormPrintf(FormTemplate tmpl, FormArgs args) {
  std::u16string out = PrintfFormat(tmpl.Resolve(), args);
  Cut(out, kRingBufferChars - 1);
  return out;
}

std::u16string LoadText(uint32_t id, std::u16string_view fallback) {
  // The buffer form below is limited only by the buffer, not by this 1023-character cut.
  std::u16string text = FindString(id).value_or(std::u16string(fallback));
  Cut(text, kRingBufferChars - 1);
  return text;
}

std::size_t LoadText(uint32_t id, std::span<char16_t> dest, std::u16string_view fallback) {
  std::optional<std::u16string> text = FindString(id);
  return CopyToBuffer(dest, text ? std::u16string_view(*text) : fallback);
}

// --- Numbers --------------------------------------------------------------------

std::u16string ThousandSeparator() {
  // Read from the locale on first use and kept until SetThousandSeparator replaces it, cut to 3
  // characters.
  NumberSymbols& symbols = Symbols();
  std::lock_guard lock(symbols.mutex);
  if (!symbols.separator) {
    std::u16string separator = LocaleSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
    Cut(separator, 3);
    symbols.separator = separator;
  }
  return *symbols.separator;
}

char16_t DecimalCharacter() {
  NumberSymbols& symbols = Symbols();
  std::lock_guard lock(symbols.mutex);
  if (!symbols.decimal) {
    std::u16string decimal = LocaleSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    // A locale that reports no decimal symbol gets ".".
    symbols.decimal = decimal.empty() ? u'.' : decimal[0];
  }
  return *symbols.decimal;
}

void SetThousandSeparator(std::u16string_view separator) {
  NumberSymbols& symbols = Symbols();
  std::lock_guard lock(symbols.mutex);
  // Storing an empty separator turns grouping off, since FormNumber then returns the plain digits.
  symbols.separator = std::u16string(separator.substr(0, 3));
}

void SetDecimalCharacter(char16_t character) {
  NumberSymbols& symbols = Symbols();
  std::lock_guard lock(symbols.mutex);
  // Setting 0 restores ".".
  symbols.decimal = character ? character : u'.';
}

// A separator goes before each digit whose distance from the end is a multiple of 3: with ",",
// 1234567 gives "1,234,567". Values under 1000 are never grouped.
std::u16string FormNumber(uint64_t value) {
  std::u16string digits = Widen(std::to_string(value));
  std::u16string separator = ThousandSeparator();
  if (separator.empty() || digits.size() < 4) return digits;
  std::u16string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::size_t FormNumber(std::span<char16_t> dest, uint64_t value) {
  std::u16string grouped = FormNumber(value);
  // Falls back to the plain digits when the grouped text and its terminator do not fit.
  // CopyToBuffer may still cut those.
  if (grouped.size() + 1 > dest.size()) return CopyToBuffer(dest, Widen(std::to_string(value)));
  return CopyToBuffer(dest, grouped);
}

// Any printf format is applied to the single double, and only the first "." changes: with "," as
// the decimal character, "%.2f" of 3.14159 gives "3,14".
std::u16string FormDecimal(std::string_view format, double value) {
  const FormArg arg(value);
  std::u16string out = PrintfFormat(Widen(format), FormArgs(&arg, 1));
  char16_t decimal = DecimalCharacter();
  if (decimal != u'.') {
    std::size_t dot = out.find(u'.');
    if (dot != std::u16string::npos) out[dot] = decimal;
  }
  Cut(out, kRingBufferChars - 1);
  return out;
}

std::size_t FormDecimal(std::span<char16_t> dest, std::string_view format, double value) {
  return CopyToBuffer(dest, FormDecimal(format, value));
}

double ParseDecimal(std::u16string_view text) {
  // Only the first 31 units are read, and the first decimal character becomes ".", so "1,5" reads
  // as 1.5 when the decimal character is ",". Reading stops at the first non-ASCII unit. Trailing
  // text is ignored: "12abc" gives 12.
  std::u16string copy(text.substr(0, std::min<std::size_t>(text.size(), 31)));
  std::size_t decimal = copy.find(DecimalCharacter());
  if (decimal != std::u16string::npos) copy[decimal] = u'.';
  std::string ascii;
  for (char16_t ch : copy) {
    if (ch >= 0x80) break;
    ascii += static_cast<char>(ch);
  }
  std::size_t pos = ascii.find_first_not_of(" \t\n\r\f\v");
  if (pos == std::string::npos) return 0;
  bool negative = false;
  // The sign is taken here and applied at the end, because from_chars does not accept "+".
  if (ascii[pos] == '+' || ascii[pos] == '-') {
    negative = ascii[pos] == '-';
    ++pos;
  }
  const char* first = ascii.data() + pos;
  const char* last = ascii.data() + ascii.size();
  double value = 0;
  std::chars_format format = std::chars_format::general;
  // from_chars in hex format takes no "0x", so the prefix is skipped: "0x1p4" gives 16.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    first += 2;
    format = std::chars_format::hex;
  }
  auto result = std::from_chars(first, last, value, format);
  // "1e400" gives infinity and "1e-400" gives 0. The sign is applied afterwards, so "-1e400" gives
  // negative infinity.
  if (result.ec == std::errc::result_out_of_range) {
    // Like the C library: too large gives infinity, too small gives 0.
    bool tiny = false;
    for (const char* p = first; p < result.ptr; ++p) {
      if (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P') {
        tiny = p + 1 < result.ptr && p[1] == '-';
        break;
      }
    }
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return negative ? -value : value;
}

}  // namespace quillock
