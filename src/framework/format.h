#pragma once
// The message formatter. Every user-visible text is a template from the string
// table (or a literal text) turned into the final text here:
//   - FormText: placeholders "%1" to "%9" take the arguments, which are first
//     printed with a printf-style argument format list ("%s", "%d%s", ...);
//   - FormCount: choice by count with bracket groups, "[today|1 day|%1 days]";
//   - FormNumber / FormDecimal / ParseDecimal: numbers with the user's
//     thousands separator and decimal character;
//   - FormPrintf: the few templates that are printf formats themselves.
//
// Limits that show in the results:
//   - all argument texts of one FormText call share one scratch text of 1024
//     characters, each framed by one character, so together they hold about
//     1020 characters; the rest is cut;
//   - an argument format list is cut after 57 characters;
//   - FormPrintf, LoadText and FormDecimal results without a caller buffer are
//     cut to 1023 characters;
//   - forms that write into a caller's buffer never write more than its size
//     and always terminate the text.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quillock {

// A template: a text, or a string-table id (a missing id is the empty template).
class FormTemplate {
 public:
  template <std::integral T>
  FormTemplate(T id) : m_id(static_cast<uint32_t>(id)), m_isId(true) {}
  FormTemplate(const char16_t* text) : m_text(text ? text : u"") {}
  FormTemplate(std::u16string_view text) : m_text(text) {}
  FormTemplate(const std::u16string& text) : m_text(text) {}

  bool IsId() const { return m_isId; }
  uint32_t Id() const { return m_id; }
  // The template's text: the literal text, or the string of the id.
  std::u16string Resolve() const;

 private:
  std::u16string_view m_text;
  uint32_t m_id = 0;
  bool m_isId = false;
};

// One argument for a printf conversion. Integers, floating-point values and
// texts (UTF-16, or UTF-8 for const char* / std::string_view). A text given
// to a number conversion counts as 0; a number given to "%s" is printed in
// decimal. Text arguments are referenced, not copied: use them within the call.
class FormArg {
 public:
  enum class Type { kSigned, kUnsigned, kDouble, kText, kNarrowText };

  template <std::signed_integral T>
  FormArg(T value) : m_type(Type::kSigned), m_signed(value) {}
  template <std::unsigned_integral T>
  FormArg(T value) : m_type(Type::kUnsigned), m_unsigned(value) {}
  FormArg(bool value) : m_type(Type::kSigned), m_signed(value ? 1 : 0) {}
  FormArg(char16_t value) : m_type(Type::kUnsigned), m_unsigned(value) {}
  template <std::floating_point T>
  FormArg(T value) : m_type(Type::kDouble), m_double(static_cast<double>(value)) {}
  FormArg(const char16_t* text) : m_type(Type::kText), m_text(text ? text : u"") {}
  FormArg(std::u16string_view text) : m_type(Type::kText), m_text(text) {}
  FormArg(const std::u16string& text) : m_type(Type::kText), m_text(text) {}
  FormArg(const char* text) : m_type(Type::kNarrowText), m_narrow(text ? text : "") {}
  FormArg(std::string_view text) : m_type(Type::kNarrowText), m_narrow(text) {}
  FormArg(const std::string& text) : m_type(Type::kNarrowText), m_narrow(text) {}

  Type type() const { return m_type; }
  int64_t AsSigned() const;
  uint64_t AsUnsigned() const;
  double AsDouble() const;
  std::u16string AsText() const;

 private:
  Type m_type;
  int64_t m_signed = 0;
  uint64_t m_unsigned = 0;
  double m_double = 0;
  std::u16string_view m_text;
  std::string_view m_narrow;
};

using FormArgs = std::span<const FormArg>;

// Prints arguments with a printf format (flags "-+ #0", width and precision
// with "*", length modifiers h, hh, l, ll, I64, I32, I, L, z, j, t, w and the
// conversions d i u o x X c C s S f F e E g G a A; "%n" prints nothing).
// Numbers are printed the same in every C locale. "l" means 32 bits, as in the
// files and formats the program inherited; "ll" and "I64" mean 64 bits.
std::u16string PrintfFormat(std::u16string_view format, FormArgs args);

// --- FormText ---------------------------------------------------------------

// Writes the formatted template into dest (at most dest.size() - 1 characters
// and a terminator); returns the length. An empty dest receives nothing.
std::size_t FormText(std::span<char16_t> dest, FormTemplate tmpl, std::string_view argSpec,
                     FormArgs args);
// The complete result as a text.
std::u16string FormText(FormTemplate tmpl, std::string_view argSpec, FormArgs args);
inline std::u16string FormText(FormTemplate tmpl) {
  return FormText(tmpl, {}, FormArgs());
}
template <typename... A>
std::u16string FormText(FormTemplate tmpl, std::string_view argSpec, const A&... args) {
  const FormArg list[] = {FormArg(args)..., FormArg(0)};
  return FormText(tmpl, argSpec, FormArgs(list, sizeof...(A)));
}

// Appends to the terminated text already in dest; returns the total length.
std::size_t FormTextAppend(std::span<char16_t> dest, FormTemplate tmpl, std::string_view argSpec,
                           FormArgs args);
std::size_t FormTextAppend(std::u16string& text, FormTemplate tmpl, std::string_view argSpec,
                           FormArgs args);
template <typename... A>
std::size_t FormTextAppend(std::u16string& text, FormTemplate tmpl, std::string_view argSpec,
                           const A&... args) {
  const FormArg list[] = {FormArg(args)..., FormArg(0)};
  return FormTextAppend(text, tmpl, argSpec, FormArgs(list, sizeof...(A)));
}

// A dialog control's own text used as the template (as far as 511 characters
// of it, as a 512-character buffer holds it); the result is what is written
// back into the control, cut the same way. The shell reads and writes the
// control.
std::u16string FormControlText(std::u16string_view controlText, std::string_view argSpec,
                               FormArgs args);

// --- FormCount --------------------------------------------------------------

// Chooses the branch of every bracket group by the count (0, 1, ..., the last
// branch for negative counts and counts beyond it), then puts the count in
// decimal in place of every "%1".
std::u16string FormCount(FormTemplate tmpl, int32_t count);

// --- FormPrintf -------------------------------------------------------------

// The template used as a printf format; the result is cut to 1023 characters.
std::u16string FormPrintf(FormTemplate tmpl, FormArgs args);
template <typename... A>
std::u16string FormPrintf(FormTemplate tmpl, const A&... args) {
  const FormArg list[] = {FormArg(args)..., FormArg(0)};
  return FormPrintf(tmpl, FormArgs(list, sizeof...(A)));
}

// --- LoadText ---------------------------------------------------------------

// The string of an id, or the fallback when the id has no string; cut to 1023
// characters.
std::u16string LoadText(uint32_t id, std::u16string_view fallback = {});
// The same into a caller's buffer; returns the length.
std::size_t LoadText(uint32_t id, std::span<char16_t> dest, std::u16string_view fallback = {});

// --- Numbers ----------------------------------------------------------------

// The user's thousands separator (at most 3 characters) and decimal character.
// They come from the user's locale unless set here (the shell or a test may
// set them); absent values are ".". The decimal character is read once and
// kept for the life of the process; the separator on every call.
std::u16string ThousandSeparator();
char16_t DecimalCharacter();
void SetThousandSeparator(std::u16string_view separator);
void SetDecimalCharacter(char16_t character);

// Decimal digits grouped by the thousands separator: 1234567 -> "1.234.567".
std::u16string FormNumber(uint64_t value);
// Into a buffer: the plain digits when the grouped text would not fit.
std::size_t FormNumber(std::span<char16_t> dest, uint64_t value);

// One floating-point value printed with a printf format ("%.2f"), the first
// "." replaced by the decimal character; cut to 1023 characters.
std::u16string FormDecimal(std::string_view format, double value);
std::size_t FormDecimal(std::span<char16_t> dest, std::string_view format, double value);

// Reads one number (at most 31 characters are looked at; the first decimal
// character counts as "."); 0 when the text is not a number.
double ParseDecimal(std::u16string_view text);

}  // namespace quillock
