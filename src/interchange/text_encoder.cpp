/*
 * Encodes UTF-16 export text into bytes held in a self-wiping buffer. The constructor picks the
 * encoding and, for ANSI, a code-page converter. Each Append writes the pending byte-order mark
 * once, then the encoded text. Callers make one encoder, may call Reserve, append pieces in order
 * and then take Bytes(). The count of unmappable characters adds up across all calls.
 */
#include "interchange/text_encoder.h"

#include <unicode/utf16.h>

#include <algorithm>

#include "framework/code_page.h"

namespace quillock {

// ANSI never gets a mark, even when byteOrderMark is true, because m_markPending is false for it
// from the start.
CTextEncoder::CTextEncoder(ExportEncoding encoding, bool byteOrderMark)
    : m_encoding(encoding), m_markPending(byteOrderMark && encoding != ExportEncoding::kAnsi) {
  if (encoding == ExportEncoding::kAnsi) {
    m_converter = std::make_unique<CodePageConverter>(AnsiCodePage());
    // When the system's ANSI code page gives no usable converter, the default code page is used
    // instead, so every ANSI encoder has m_converter set.
    if (!m_converter->valid())
      m_converter = std::make_unique<CodePageConverter>(kDefaultAnsiCodePage);
  }
}

CTextEncoder::~CTextEncoder() = default;

void CTextEncoder::Append(std::u16string_view text) {
  // The mark goes out on the first Append only, even when that first text is empty.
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
      // When the conversion fails, the text is dropped: no bytes are added and nothing is counted.
      if (!bytes) return;
      // Unmapped characters come out as '?'.
      auto questions = [](auto begin, auto end) {
        return static_cast<size_t>(std::count(begin, end, '?'));
      };
      // The unmappable count is the growth in '?' characters. Text holding 2 '?' that converts to
      // 5 adds 3, so question marks already in the text are not counted.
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
        // Example: u'é' (0x00E9) gives low 0xE9 and high 0x00; little endian writes E9 00, big
        // endian writes 00 E9.
        auto low = static_cast<uint8_t>(c & 0xFF), high = static_cast<uint8_t>(c >> 8);
        m_bytes.push_back(little ? low : high);
        m_bytes.push_back(little ? high : low);
      }
      break;
    }
    case ExportEncoding::kUtf8: {
      // At most three bytes per unit (a pair of two units takes four).
      size_t at = m_bytes.size();
      // The buffer grows once to the worst case, so the raw write pointer stays valid through the
      // loop; growing inside the loop could move the storage.
      m_bytes.resize(at + 3 * text.size());
      uint8_t* out = m_bytes.data() + at;
      size_t i = 0;
      while (i < text.size()) {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        // Example: U+00E9 takes the two-byte branch, 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) =
        // 0xA9.
        if (c < 0x80) {
          *out++ = static_cast<uint8_t>(c);
        } else if (c < 0x800) {
          *out++ = static_cast<uint8_t>(0xC0 | (c >> 6));
          *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
          // A lone surrogate half is written as it is, three bytes.
          *out++ = static_cast<uint8_t>(0xE0 | (c >> 12));
          *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else {
          *out++ = static_cast<uint8_t>(0xF0 | (c >> 18));
          *out++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
      }
      // Cuts off the part of the worst-case room that was not written.
      m_bytes.resize(static_cast<size_t>(out - m_bytes.data()));
      break;
    }
  }
}

}  // namespace quillock
