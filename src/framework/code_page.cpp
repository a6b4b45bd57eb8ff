/*
 * Wraps ICU converters for numbered code pages. OpenConverter finds a converter by trying name
 * prefixes in turn. The one-shot functions open and close a converter on every call.
 * CodePageConverter keeps one open and works out its lead-byte table once, in the constructor. The
 * ANSI functions use the process-wide code page set by SetAnsiCodePage and fall back to 1252 when
 * it cannot be opened.
 */
#include "framework/code_page.h"

#include <unicode/ucnv.h>

#include <memory>

namespace quillock {
namespace {

uint32_t g_ansiCodePage = kDefaultAnsiCodePage;

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr OpenConverter(uint32_t codePage) {
  // ICU knows the Windows code pages as "windows-NNNN" and the others as "cpNNN"/"ibm-NNN".
  for (const char* prefix : {"windows-", "cp", "ibm-"}) {
    std::string name = prefix + std::to_string(codePage);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name.c_str(), &status);
    if (U_SUCCESS(status) && converter) return ConverterPtr(converter);
  }
  return nullptr;
}

std::optional<std::string> FromUChars(UConverter* converter, std::u16string_view text) {
  // Empty input returns at once without a conversion call.
  if (text.empty()) return std::string();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter, "?", 1, &status);
  // ICU calls do nothing when the status they receive already shows a failure. Resetting the
  // status keeps a failed substitute setting from stopping the conversion.
  status = U_ZERO_ERROR;
  // The worst-case byte count for this many UTF-16 units, so a single call fits without a
  // buffer-overflow retry; the string is then cut to the real length.
  std::string out(static_cast<std::size_t>(
                      UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter))),
                  '\0');
  int32_t length = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                   text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::u16string> ToUChars(UConverter* converter, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  UErrorCode status = U_ZERO_ERROR;
  // Two UTF-16 units per byte plus two. A longer result would fail with an ICU error and give
  // nothing; the resize also drops any terminating NUL.
  std::u16string out(bytes.size() * 2 + 2, u'\0');
  int32_t length = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                 bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

uint32_t AnsiCodePage() {
  return g_ansiCodePage;
}
void SetAnsiCodePage(uint32_t codePage) {
  g_ansiCodePage = codePage;
}

bool CodePageAvailable(uint32_t codePage) {
  return OpenConverter(codePage) != nullptr;
}

std::optional<std::string> Utf16ToCodePage(std::u16string_view text, uint32_t codePage) {
  ConverterPtr converter = OpenConverter(codePage);
  if (!converter) return std::nullopt;
  return FromUChars(converter.get(), text);
}

std::optional<std::u16string> CodePageToUtf16(std::string_view bytes, uint32_t codePage) {
  ConverterPtr converter = OpenConverter(codePage);
  if (!converter) return std::nullopt;
  return ToUChars(converter.get(), bytes);
}

struct CodePageConverter::Impl {
  ConverterPtr converter;
  bool leadBytes[256] = {};
};

// If no converter opens, m_impl stays null, so valid() is false and every conversion gives
// nothing, while codePage() still reports the number asked for.
CodePageConverter::CodePageConverter(uint32_t codePage) : m_codePage(codePage) {
  ConverterPtr converter = OpenConverter(codePage);
  if (!converter) return;
  m_impl = std::make_unique<Impl>();
  UConverterType type = ucnv_getType(converter.get());
  // Only multi-byte converter types get lead bytes; single-byte code pages keep an all-false
  // table.
  if (type == UCNV_DBCS || type == UCNV_MBCS) {
    UBool starters[256] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_getStarters(converter.get(), starters, &status);
    if (U_SUCCESS(status)) {
      // ICU counts single bytes as starters too; a lead byte is one that
      // gives nothing on its own while more input may follow.
      for (int byte = 0x80; byte < 256; ++byte) {
        if (!starters[byte]) continue;
        const char single = static_cast<char>(byte);
        const char* source = &single;
        UChar out[4];
        UChar* target = out;
        UErrorCode probe = U_ZERO_ERROR;
        // The reset clears the byte held from the previous probe; the reset after the loop leaves
        // the stored converter with no pending input.
        ucnv_reset(converter.get());
        ucnv_toUnicode(converter.get(), &target, out + 4, &source, &single + 1, nullptr, false,
                       &probe);
        m_impl->leadBytes[byte] = U_SUCCESS(probe) && target == out;
      }
      ucnv_reset(converter.get());
    }
  }
  m_impl->converter = std::move(converter);
}

CodePageConverter::~CodePageConverter() = default;
// A moved-from converter has a null m_impl and behaves as an unavailable code page.
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;

bool CodePageConverter::IsLeadByte(uint8_t byte) const {
  return m_impl && m_impl->leadBytes[byte];
}

std::optional<std::u16string> CodePageConverter::ToUtf16(std::string_view bytes) const {
  if (!m_impl) return std::nullopt;
  return ToUChars(m_impl->converter.get(), bytes);
}

std::optional<std::string> CodePageConverter::FromUtf16(std::u16string_view text) const {
  if (!m_impl) return std::nullopt;
  return FromUChars(m_impl->converter.get(), text);
}

std::string Utf16ToAnsi(std::u16string_view text) {
  // First tries the configured ANSI code page, then 1252, and gives an empty string only if both
  // fail.
  if (auto out = Utf16ToCodePage(text, g_ansiCodePage)) return *out;
  return Utf16ToCodePage(text, kDefaultAnsiCodePage).value_or(std::string());
}

std::u16string AnsiToUtf16(std::string_view bytes) {
  if (auto out = CodePageToUtf16(bytes, g_ansiCodePage)) return *out;
  return CodePageToUtf16(bytes, kDefaultAnsiCodePage).value_or(std::u16string());
}

}  // namespace quillock
