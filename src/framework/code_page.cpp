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
  if (text.empty()) return std::string();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  status = U_ZERO_ERROR;
  std::string out(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(
                      text.size(), ucnv_getMaxCharSize(converter.get()))),
                  '\0');
  int32_t length = ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                                   text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::u16string> CodePageToUtf16(std::string_view bytes, uint32_t codePage) {
  ConverterPtr converter = OpenConverter(codePage);
  if (!converter) return std::nullopt;
  if (bytes.empty()) return std::u16string();
  UErrorCode status = U_ZERO_ERROR;
  std::u16string out(bytes.size() * 2 + 2, u'\0');
  int32_t length = ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                                 bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string Utf16ToAnsi(std::u16string_view text) {
  if (auto out = Utf16ToCodePage(text, g_ansiCodePage)) return *out;
  return Utf16ToCodePage(text, kDefaultAnsiCodePage).value_or(std::string());
}

std::u16string AnsiToUtf16(std::string_view bytes) {
  if (auto out = CodePageToUtf16(bytes, g_ansiCodePage)) return *out;
  return CodePageToUtf16(bytes, kDefaultAnsiCodePage).value_or(std::u16string());
}

}  // namespace quillock
