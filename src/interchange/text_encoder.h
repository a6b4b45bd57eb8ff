#pragma once
// Encoding export text into bytes in memory (the export file is written in
// one piece afterwards): ANSI (the ANSI code page, no byte-order mark),
// UTF-16 little or big endian with their marks, UTF-8 with its mark.
#include <cstddef>
#include <memory>
#include <string_view>

#include "storage/secure_buffer.h"

namespace quillock {

enum class ExportEncoding : int { kAnsi = 0, kUnicode = 1, kUnicodeBigEndian = 2, kUtf8 = 3 };

class CodePageConverter;

class CTextEncoder {
 public:
  explicit CTextEncoder(ExportEncoding encoding, bool byteOrderMark = true);
  ~CTextEncoder();
  CTextEncoder(const CTextEncoder&) = delete;
  CTextEncoder& operator=(const CTextEncoder&) = delete;

  // Room for this many bytes (growing a self-wiping buffer copies and wipes).
  void Reserve(size_t bytes) { m_bytes.reserve(bytes); }
  // Appends text; the byte-order mark goes first.
  void Append(std::u16string_view text);
  // Characters the ANSI code page has no byte for (written as '?').
  size_t Unmappable() const { return m_unmappable; }
  SecureBytes& Bytes() { return m_bytes; }

 private:
  ExportEncoding m_encoding;
  bool m_markPending;
  std::unique_ptr<CodePageConverter> m_converter;
  SecureBytes m_bytes;
  size_t m_unmappable = 0;
};

}  // namespace quillock
