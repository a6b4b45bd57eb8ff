/*
 * Reads and writes INI text as an ordered list of sections, each holding ordered key/value
 * entries. Parse decodes the bytes to UTF-16, splits them into lines and uses Unquote to undo what
 * Quote wrote. Serialize sends every name and value through Write, which quotes a text only when
 * it would not read back unchanged for its Role. Find, Set, Remove and the listing methods all
 * look up sections through FindSection and compare names with ICU case folding. The binary helpers
 * at the end turn bytes into checksummed hexadecimal text and back, separate from the document.
 */
#include "framework/ini_file.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "framework/blanks.h"
#include "framework/number_text.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

// Which part of a line a text becomes, because a value, a key and a section name each end at a
// different character when read back.
enum class Role { kValue, kKey, kSection };

// An empty value is written as nothing and reads back empty, but an empty key or section name
// would be skipped by Parse, so it becomes "". A value may hold '=' or ']' unquoted, because Parse
// splits a line at the first '=' after the key.
bool NeedsQuotes(std::u16string_view text, Role role) {
  if (text.empty()) return role != Role::kValue;
  if (IsBlank(text.front()) || IsBlank(text.back()) || text.front() == u'"') return true;
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return true;
    if (role == Role::kKey && c == u'=') return true;
    if (role == Role::kSection && c == u']') return true;
  }
  if (role == Role::kKey && (text.front() == u'[' || text.front() == u';' || text.front() == u'#'))
    return true;
  return false;
}

// Controls without a short escape become \x and two upper-case digits, so 0x01 is written as \x01;
// c is below 0x20 or equal to 0x7F there, so both indexes stay within kHex.
std::u16string Quote(std::u16string_view text) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out = u"\"";
  for (char16_t c : text) {
    switch (c) {
      case u'\\':
        out += u"\\\\";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += u"\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

std::u16string Write(std::u16string_view text, Role role) {
  return NeedsQuotes(text, role) ? Quote(text) : std::u16string(text);
}

// Reads a quoted text starting at text[0] == '"'; returns the text and sets
// end to the position after the closing quote, or nothing without one.
std::optional<std::u16string> Unquote(std::u16string_view text, std::size_t& end) {
  // end is left untouched when there is no closing quote. An escape that is not recognised keeps
  // its backslash and reads the next character in the following pass, so \q gives \q, and a
  // backslash as the last character is kept as it is.
  std::u16string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'"') {
      end = i + 1;
      return out;
    }
    if (c != u'\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char16_t next = text[i + 1];
    switch (next) {
      case u'\\':
        out += u'\\';
        ++i;
        break;
      case u'"':
        out += u'"';
        ++i;
        break;
      case u'n':
        out += u'\n';
        ++i;
        break;
      case u'r':
        out += u'\r';
        ++i;
        break;
      case u't':
        out += u'\t';
        ++i;
        break;
      case u'x':
        // Needs two hex digits after the x: \x41 gives the unit 0x41 and skips four characters in
        // all (i += 3 plus the loop's ++i). A shorter or non-hex tail falls through and keeps the
        // backslash.
        if (i + 3 < text.size() && HexDigitValue(text[i + 2]) >= 0 &&
            HexDigitValue(text[i + 3]) >= 0) {
          out +=
              static_cast<char16_t>(HexDigitValue(text[i + 2]) * 16 + HexDigitValue(text[i + 3]));
          i += 3;
          break;
        }
        [[fallthrough]];
      default:
        out += c;  // any other backslash stands for itself
    }
  }
  return std::nullopt;
}

// Unquotes only when the closing quote ends the trimmed text; "a" b is kept whole, quotes
// included, so text after a quoted value is never dropped.
std::u16string ReadValue(std::u16string_view text) {
  text = TrimBlanks(text);
  if (text.size() >= 2 && text.front() == u'"') {
    std::size_t end = 0;
    if (auto unquoted = Unquote(text, end); unquoted && end == text.size()) return *unquoted;
  }
  return std::u16string(text);
}

// FF FE at the start means UTF-16 little-endian, low byte first in each pair; a trailing odd byte
// is ignored. Otherwise a UTF-8 mark is removed and the rest is read as UTF-8.
std::u16string Decode(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      out += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                   (static_cast<uint8_t>(bytes[i + 1]) << 8));
    return out;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return Utf8ToUtf16(bytes);
}

}  // namespace

// Compares with ICU default case folding; a failing ICU status counts as not equal. The lengths
// are cast to int32_t for ICU.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  return u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                          static_cast<int32_t>(b.size()), U_FOLD_CASE_DEFAULT, &status) == 0 &&
         U_SUCCESS(status);
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  std::u16string text = Decode(bytes);
  // Points into m_sections, but it is set only from FindSection or straight after push_back, so a
  // reallocation of the vector never leaves an old pointer in use.
  Section* current = nullptr;
  std::u16string_view rest(text);
  while (!rest.empty()) {
    std::size_t end = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, end);
    rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (line.empty() || line.front() == u';' || line.front() == u'#') continue;
    if (line.front() == u'[') {
      std::u16string name;
      std::u16string_view inner = line.substr(1);
      if (!inner.empty() && inner.front() == u'"') {
        std::size_t after = 0;
        auto unquoted = Unquote(inner, after);
        // A quoted name must be followed directly by ']'; whatever comes after ']' is ignored here
        // and in the unquoted form. A damaged header clears current, so its keys are skipped until
        // the next good header.
        if (!unquoted || after >= inner.size() || inner[after] != u']') {
          current = nullptr;
          continue;
        }
        name = *unquoted;
      } else {
        std::size_t close = inner.find(u']');
        if (close == std::u16string_view::npos) {
          current = nullptr;  // a damaged header: its keys belong to no section
          continue;
        }
        name = std::u16string(TrimBlanks(inner.substr(0, close)));
      }
      // A header repeated in any case reopens the existing section, so the keys of both headers
      // end up together under the first spelling.
      current = doc.FindSection(name);
      if (!current) {
        doc.m_sections.push_back({name, {}});
        current = &doc.m_sections.back();
      }
      continue;
    }
    if (!current) continue;
    std::u16string key;
    std::u16string_view valueText;
    if (line.front() == u'"') {
      std::size_t after = 0;
      auto unquoted = Unquote(line, after);
      if (!unquoted) continue;
      // Blanks may separate a quoted key's closing quote from its '='.
      std::u16string_view tail = TrimBlanks(line.substr(after));
      if (tail.empty() || tail.front() != u'=') continue;
      key = *unquoted;
      valueText = tail.substr(1);
    } else {
      std::size_t equals = line.find(u'=');
      if (equals == std::u16string_view::npos) continue;
      key = std::u16string(TrimBlanks(line.substr(0, equals)));
      if (key.empty()) continue;
      valueText = line.substr(equals + 1);
    }
    bool known = false;
    // The first occurrence of a key wins; later ones, compared ignoring case, are dropped without
    // replacing it.
    for (const Entry& entry : current->entries) known = known || EqualsIgnoringCase(entry.key, key);
    if (!known) current->entries.push_back({std::move(key), ReadValue(valueText)});
  }
  return doc;
}

// Sections are separated by one empty line, and every section writes its header even when it has
// no entries. The result is UTF-8 without a byte-order mark, with LF line ends.
std::string IniDocument::Serialize() const {
  std::u16string out;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    if (s > 0) out += u'\n';
    out += u'[';
    out += Write(m_sections[s].name, Role::kSection);
    out += u"]\n";
    for (const Entry& entry : m_sections[s].entries) {
      out += Write(entry.key, Role::kKey);
      out += u'=';
      out += Write(entry.value, Role::kValue);
      out += u'\n';
    }
  }
  return Utf16ToUtf8(out);
}

// Returns the first match; Parse and Set add a section only after this lookup fails, so no two
// names are equal ignoring case.
IniDocument::Section* IniDocument::FindSection(std::u16string_view name) {
  for (Section& section : m_sections)
    if (EqualsIgnoringCase(section.name, name)) return &section;
  return nullptr;
}

const IniDocument::Section* IniDocument::FindSection(std::u16string_view name) const {
  for (const Section& section : m_sections)
    if (EqualsIgnoringCase(section.name, name)) return &section;
  return nullptr;
}

const std::u16string* IniDocument::Find(std::u16string_view section,
                                        std::u16string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  for (const Entry& entry : found->entries)
    if (EqualsIgnoringCase(entry.key, key)) return &entry.value;
  return nullptr;
}

// An existing section or key keeps its stored spelling, and only the value is replaced; a missing
// section is created at the end.
void IniDocument::Set(std::u16string_view section, std::u16string_view key,
                      std::u16string_view value) {
  Section* found = FindSection(section);
  if (!found) {
    m_sections.push_back({std::u16string(section), {}});
    found = &m_sections.back();
  }
  for (Entry& entry : found->entries) {
    if (EqualsIgnoringCase(entry.key, key)) {
      entry.value = std::u16string(value);
      return;
    }
  }
  found->entries.push_back({std::u16string(key), std::u16string(value)});
}

// Leaves the section in place even when its last key goes, so Serialize still writes its header.
bool IniDocument::Remove(std::u16string_view section, std::u16string_view key) {
  Section* found = FindSection(section);
  if (!found) return false;
  for (auto it = found->entries.begin(); it != found->entries.end(); ++it) {
    if (EqualsIgnoringCase(it->key, key)) {
      found->entries.erase(it);
      return true;
    }
  }
  return false;
}

bool IniDocument::RemoveSection(std::u16string_view section) {
  for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
    if (EqualsIgnoringCase(it->name, section)) {
      m_sections.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> IniDocument::Sections() const {
  std::vector<std::u16string> names;
  for (const Section& section : m_sections) names.push_back(section.name);
  return names;
}

std::vector<std::u16string> IniDocument::Keys(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries) keys.push_back(entry.key);
  return keys;
}

bool IniDocument::HasSection(std::u16string_view section) const {
  return FindSection(section) != nullptr;
}

// Upper-case digits per byte, then the byte sum modulo 256: {0x01, 0xFF} gives "01FF00", because
// 0x100 wraps to 00. Empty input gives "00".
std::u16string FormatIniBinary(std::span<const uint8_t> bytes) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(bytes.size() * 2 + 2);
  uint8_t sum = 0;
  for (uint8_t byte : bytes) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
    sum = static_cast<uint8_t>(sum + byte);
  }
  out += kHex[sum >> 4];
  out += kHex[sum & 15];
  return out;
}

std::optional<std::vector<uint8_t>> ParseIniBinary(std::u16string_view text,
                                                   std::optional<std::size_t> expectedSize) {
  // The text needs an even length and at least the checksum pair, so "01FF00" holds two bytes and
  // "00" holds none.
  if (text.size() < 2 || text.size() % 2 != 0) return std::nullopt;
  std::size_t size = text.size() / 2 - 1;
  if (expectedSize && *expectedSize != size) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  uint8_t sum = 0;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigitValue(text[i]);
    int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    uint8_t byte = static_cast<uint8_t>(high * 16 + low);
    // The final pair is the checksum, compared with the sum of the data bytes read so far.
    if (i / 2 == size) {
      if (byte != sum) return std::nullopt;
    } else {
      bytes.push_back(byte);
      sum = static_cast<uint8_t>(sum + byte);
    }
  }
  return bytes;
}

// "Key" becomes "Key_Size".
std::u16string IniBinarySizeKey(std::u16string_view key) {
  return std::u16string(key) + u"_Size";
}

}  // namespace quillock
