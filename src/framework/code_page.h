#pragma once
// 8-bit code pages (the "ANSI" code page of older files and text files).
// Conversions go through ICU; the ANSI code page is Windows-1252 unless a
// setting names another.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillock {

constexpr uint32_t kDefaultAnsiCodePage = 1252;

uint32_t AnsiCodePage();
void SetAnsiCodePage(uint32_t codePage);

// True when a converter for the code page is available.
bool CodePageAvailable(uint32_t codePage);

// Text in the code page; characters without a mapping become the code page's
// substitute character ('?' for the Windows code pages). Nothing when the code
// page is not available.
std::optional<std::string> Utf16ToCodePage(std::u16string_view text, uint32_t codePage);

// Bytes in the code page to UTF-16; nothing when the code page is not available.
std::optional<std::u16string> CodePageToUtf16(std::string_view bytes, uint32_t codePage);

// The same with the ANSI code page; an unavailable code page falls back to
// Windows-1252, which is always available.
std::string Utf16ToAnsi(std::u16string_view text);
std::u16string AnsiToUtf16(std::string_view bytes);

// A converter kept open for many conversions (text files read and write
// through one).
class CodePageConverter {
 public:
  explicit CodePageConverter(uint32_t codePage);
  ~CodePageConverter();
  CodePageConverter(CodePageConverter&&) noexcept;
  CodePageConverter& operator=(CodePageConverter&&) noexcept;

  // False when the code page is not available; nothing converts then.
  bool valid() const { return m_impl != nullptr; }
  uint32_t codePage() const { return m_codePage; }
  // True for the first byte of a two-byte character of a double-byte code page.
  bool IsLeadByte(uint8_t byte) const;
  // As the functions above; a byte sequence cut short fails.
  std::optional<std::u16string> ToUtf16(std::string_view bytes) const;
  std::optional<std::string> FromUtf16(std::u16string_view text) const;

 private:
  struct Impl;
  uint32_t m_codePage;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace quillock
