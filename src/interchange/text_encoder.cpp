#include "interchange/text_encoder.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "framework/code_page.h"

namespace quillock {

CTextEncoder::CTextEncoder(ExportEncoding encoding, bool byteOrderMark)
    : m_encoding(encoding), m_markPending(byteOrderMark && encoding != ExportEncoding::kAnsi) {
  if (encoding == ExportEncoding::kAnsi) {
    m_converter = std::make_unique<CodePageConverter>(AnsiCodePage());
    if (!m_converter->valid())
      m_converter = std::make_unique<CodePageConverter>(kDefaultAnsiCodePage);
  }
}

CTextEncoder::~CTextEncoder() = default;

void CTextEncoder::Append(std::u16string_view text) {
  if (m_markPending) {
    m_markPending = false;
    switch (m_encoding) {
      case ExportEncoding::kUnicode:
        m_bytes.insert(m_bytes.end(), {0xFF, 0xFE});
        break;
      case ExportEncoding::kUnicodeBigEndian:
        m_bytes.insert(m_bytes.end(), {0xFE, 0xFF});
        break;
      case ExportEncoding::kUtf8:
        m_bytes.insert(m_bytes.end(), {0xEF, 0xBB, 0xBF});
        break;
      default:
        break;
    }
  }
  switch (m_encoding) {
    case ExportEncoding::kAnsi: {
      std::optional<std::string> bytes = m_converter->FromUtf16(text);
      if (!bytes) return;
      // Unmapped characters come out as '?'.
      auto questions = [](auto begin, auto end) {
        return static_cast<size_t>(std::count(begin, end, '?'));
      };
      size_t before = static_cast<size_t>(std::count(text.begin(), text.end(), u'?'));
      size_t after = questions(bytes->begin(), bytes->end());
      if (after > before) m_unmappable += after - before;
      m_bytes.insert(m_bytes.end(), bytes->begin(), bytes->end());
      SecureWipe(*bytes);
      break;
    }
    case ExportEncoding::kUnicode:
    case ExportEncoding::kUnicodeBigEndian: {
      bool little = m_encoding == ExportEncoding::kUnicode;
      for (char16_t c : text) {
        auto low = static_cast<uint8_t>(c & 0xFF), high = static_cast<uint8_t>(c >> 8);
        m_bytes.push_back(little ? low : high);
        m_bytes.push_back(little ? high : low);
      }
      break;
    }
    case ExportEncoding::kUtf8: {
      size_t i = 0;
      while (i < text.size()) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        // A lone surrogate half is written as it is, three bytes.
        uint8_t buffer[4];
        int32_t length = 0;
        UBool error = false;
        U8_APPEND(buffer, length, 4, c, error);
        if (error) {
          buffer[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
          buffer[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
          buffer[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
          length = 3;
        }
        m_bytes.insert(m_bytes.end(), buffer, buffer + length);
      }
      break;
    }
  }
}

}  // namespace quillock
