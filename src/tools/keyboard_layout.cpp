/*
 * Builds the virtual keyboard's character table of 256 keys plus dead keys, either from a desktop
 * keymap or from layout source text. For compiled-in layouts, LoadResource finds the file,
 * DecodeLayoutFile turns its bytes into text, and LoadText cuts that text into lines for
 * LayoutReader. The reader writes straight into the layout's key and dead-key vectors and switches
 * section on keyword lines. Every load starts with Clear, so nothing from the previous layout
 * survives a failed or partial load; the identifier is set only once reading is done.
 */
#include "tools/keyboard_layout.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "framework/blanks.h"
#include "framework/number_text.h"
#include "framework/resources.h"
#include "framework/unicode.h"
#include "platform/keymap.h"

namespace quillock {

namespace {

constexpr std::array<OfferedLayout, 6> kOffered = {{
    {CKeyboardLayout::kSystemLayout, 21100},  // "System"
    {243, 21101},                             // "English"
    {245, 21102},                             // "German"
    {247, 21103},                             // "French"
    {250, 21104},                             // "Italian"
    {248, 21105},                             // "Spanish"
}};

// The compiled-in layout files; 252 (Russian) is stored but not offered.
struct LayoutFile {
  int id;
  std::string_view path;
};
constexpr std::array<LayoutFile, 6> kLayoutFiles = {{
    {243, "keyboard/english.klc"},
    {245, "keyboard/german.klc"},
    {247, "keyboard/french.klc"},
    {248, "keyboard/spanish.klc"},
    {250, "keyboard/italian.klc"},
    {252, "keyboard/russian.klc"},
}};

// The reader's line buffer holds this many characters; longer lines go on
// in the next line.
constexpr size_t kMaxLine = 1024;

// Section keywords of layout source files whose lines the reader has no use
// for: they end the section before them.
constexpr std::array<std::u16string_view, 6> kOtherSections = {
    u"KEYNAME", u"KEYNAME_EXT", u"KEYNAME_DEAD", u"DESCRIPTIONS", u"LANGUAGENAMES", u"ENDKBD"};

// Only A to Z are folded. SHIFTSTATE and LAYOUT are matched through this function, while DEADKEY
// and the other section keywords must match case exactly.
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The whole field as a hexadecimal number (1 to 8 digits).
std::optional<uint32_t> ParseHex(std::u16string_view field) {
  if (field.empty() || field.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char16_t c : field) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// A character field: one character is that character; 4 or 5 characters are
// up to four hexadecimal digits (after blanks; "00e9@", the dead-key mark of
// the format, gives U+00E9); anything else ("-1", "%%") gives nothing.
char16_t ReadCharacterField(std::u16string_view field) {
  if (field.size() == 1) return field[0];
  if (field.size() != 4 && field.size() != 5) return 0;
  while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
  uint32_t value = 0;
  // Reading stops at the first non-hex character or after four digits; a field that starts with a
  // non-hex character gives 0, which callers treat as no character.
  for (size_t i = 0; i < field.size() && i < 4; ++i) {
    const int digit = HexDigitValue(field[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return static_cast<char16_t>(value);
}

// The result always holds at least one field (an empty one for empty input), so fields[0] can be
// read without a check; a trailing tab adds an empty last field.
std::vector<std::u16string_view> SplitAtTabs(std::u16string_view line) {
  std::vector<std::u16string_view> fields;
  while (true) {
    const size_t tab = line.find(u'\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::u16string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

// Every double tab becomes one tab (one pass, left to right).
std::u16string CollapseDoubleTabs(std::u16string_view line) {
  std::u16string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    out += line[i];
    if (line[i] == u'\t' && i + 1 < line.size() && line[i + 1] == u'\t') ++i;
  }
  return out;
}

char16_t ToUtf16Unit(char32_t c) {
  return c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF) ? static_cast<char16_t>(c) : 0;
}

// The layout source reader: the section it is in and the columns of the
// shift states (column 3 onward).
class LayoutReader {
 public:
  LayoutReader(std::vector<CKey>& keys, std::vector<CDeadKey>& deadKeys)
      : m_keys(keys), m_deadKeys(deadKeys) {}

  // The comment and the semicolon tail are cut before trimming, so a keyword followed by a comment
  // is still recognised.
  void Line(std::u16string_view line) {
    if (const size_t comment = line.find(u"//"); comment != std::u16string_view::npos)
      line = line.substr(0, comment);
    if (const size_t semicolon = line.find(u';'); semicolon != std::u16string_view::npos)
      line = line.substr(0, semicolon);
    line = TrimBlanks(line);
    if (line.empty()) return;
    // A new SHIFTSTATE section restarts column numbering at 3 and forgets the columns assigned
    // earlier.
    if (EqualsAsciiNoCase(line, u"SHIFTSTATE")) {
      m_section = Section::kShiftState;
      m_nextColumn = kFirstColumn;
      m_normal = m_shifted = m_altGr = -1;
      return;
    }
    if (EqualsAsciiNoCase(line, u"LAYOUT")) {
      m_section = Section::kLayout;
      return;
    }
    if (line.starts_with(u"DEADKEY")) {
      // The text after the 7-letter keyword must be 4 or 5 characters long. Otherwise, or when it
      // reads as 0, m_deadKey stays kNone and the lines of this section are dropped.
      const std::u16string_view rest = line.substr(7);
      m_deadKey = kNone;
      m_section = Section::kDeadKey;
      if (rest.size() != 4 && rest.size() != 5) return;
      if (const char16_t c = ReadCharacterField(rest); c != 0) {
        // An index is kept rather than a pointer because later push_back calls can move the
        // vector's elements.
        m_deadKey = static_cast<ptrdiff_t>(m_deadKeys.size());
        m_deadKeys.push_back(CDeadKey{c, {}});
      }
      return;
    }
    for (std::u16string_view keyword : kOtherSections) {
      if (line.substr(0, line.find(u'\t')) == keyword) {
        m_section = Section::kNone;
        return;
      }
    }
    const std::u16string collapsed = CollapseDoubleTabs(line);
    const std::vector<std::u16string_view> fields = SplitAtTabs(collapsed);
    // A line whose first field is not 1 to 8 hex digits is ignored in every section. This also
    // drops dead-key lines with a one-character base that is not a hex digit, while a base such as
    // "a" passes.
    const std::optional<uint32_t> number = ParseHex(fields[0]);
    if (!number) return;
    switch (m_section) {
      case Section::kShiftState:
        ShiftStateLine(*number);
        break;
      case Section::kLayout:
        LayoutLine(*number, fields);
        break;
      case Section::kDeadKey:
        // Example: "0041\t00c1" stores the pair (0x41, 0xC1). Lines under a DEADKEY header that
        // gave no dead key are skipped.
        if (m_deadKey != kNone && fields.size() >= 2) {
          const char16_t base = ReadCharacterField(fields[0]);
          const char16_t composed = ReadCharacterField(fields[1]);
          if (base != 0 && composed != 0)
            m_deadKeys[static_cast<size_t>(m_deadKey)].compositions.emplace_back(base, composed);
        }
        break;
      case Section::kNone:
        break;
    }
  }

 private:
  enum class Section { kNone, kShiftState, kLayout, kDeadKey };
  static constexpr int kFirstColumn = 3;

  void ShiftStateLine(uint32_t state) {
    // Each SHIFTSTATE line takes the next column in order, even when its state is not 0, 1 or 6; a
    // state listed twice keeps the later column.
    const int column = m_nextColumn++;
    if (state == 0) m_normal = column;
    if (state == 1) m_shifted = column;
    if (state == 6) m_altGr = column;
  }

  void LayoutLine(uint32_t scanCode, const std::vector<std::u16string_view>& fields) {
    // Example: states 0, 1, 2 and 6 get columns 3 to 6, so m_nextColumn becomes 7 and a layout
    // line needs 7 fields. A shorter line, or a scan code above 255, is skipped. Without a
    // SHIFTSTATE section three fields are enough, but no character is read.
    const int lastColumn = m_nextColumn - 1;
    if (scanCode > CKeyboardLayout::kMaxScanCode ||
        fields.size() < static_cast<size_t>(lastColumn + 1)) {
      return;
    }
    CKey& key = m_keys[scanCode];
    if (m_normal >= 0) key.normal = ReadCharacterField(fields[static_cast<size_t>(m_normal)]);
    if (m_shifted >= 0) key.shifted = ReadCharacterField(fields[static_cast<size_t>(m_shifted)]);
    if (m_altGr >= 0) key.altGr = ReadCharacterField(fields[static_cast<size_t>(m_altGr)]);
  }

  std::vector<CKey>& m_keys;
  std::vector<CDeadKey>& m_deadKeys;
  Section m_section = Section::kNone;
  int m_nextColumn = kFirstColumn;
  int m_normal = -1;
  int m_shifted = -1;
  int m_altGr = -1;
  static constexpr ptrdiff_t kNone = -1;
  ptrdiff_t m_deadKey = kNone;  // the dead key whose section is read
};

}  // namespace

char16_t CDeadKey::Compose(char16_t base) const {
  for (const auto& [from, to] : compositions) {
    if (from == base) return to;
  }
  return 0;
}

std::span<const OfferedLayout> CKeyboardLayout::Offered() {
  return kOffered;
}

const OfferedLayout* CKeyboardLayout::FindOffered(int id) {
  for (const OfferedLayout& layout : kOffered) {
    if (layout.id == id) return &layout;
  }
  return nullptr;
}

const CKey& CKeyboardLayout::Key(int scanCode) const {
  // A scan code out of range gets a shared static empty key instead of an index past the 256
  // entries.
  static const CKey kEmpty;
  if (scanCode < 0 || scanCode > kMaxScanCode) return kEmpty;
  return m_keys[static_cast<size_t>(scanCode)];
}

const CDeadKey* CKeyboardLayout::FindDeadKey(char16_t character) const {
  if (character == 0) return nullptr;
  for (const CDeadKey& dead : m_deadKeys) {
    if (dead.character == character) return &dead;
  }
  return nullptr;
}

CDeadKey& CKeyboardLayout::AddDeadKey(char16_t character) {
  return m_deadKeys.emplace_back(CDeadKey{character, {}});
}

void CKeyboardLayout::Clear() {
  m_id = kNoLayout;
  std::fill(m_keys.begin(), m_keys.end(), CKey{});
  m_deadKeys.clear();
}

void CKeyboardLayout::LoadText(std::u16string_view text, int id) {
  Clear();
  LayoutReader reader(m_keys, m_deadKeys);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    // A line ends at CR, at LF or after kMaxLine characters. In the last case no break character
    // is skipped, and the rest of the text continues as the next line.
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r' &&
           end - start < kMaxLine) {
      ++end;
    }
    reader.Line(text.substr(start, end - start));
    // CR LF counts as one break, and a lone CR or a lone LF also ends a line. The empty lines that
    // repeated breaks produce are dropped by the reader.
    if (end < text.size() && text[end] == u'\r') ++end;
    if (end < text.size() && text[end] == u'\n') ++end;
    start = end;
  }
  m_id = id;
}

bool CKeyboardLayout::LoadResource(int id) {
  Clear();
  // Only the first matching entry is used. A listed file that FindResource cannot supply returns
  // false, with the table already cleared.
  for (const LayoutFile& file : kLayoutFiles) {
    if (file.id != id) continue;
    const std::optional<std::string_view> bytes = FindResource(file.path);
    if (!bytes) return false;
    LoadText(DecodeLayoutFile(*bytes), id);
    return true;
  }
  return false;
}

void CKeyboardLayout::LoadSystem(const platform::Keymap& keymap) {
  using platform::KeyLevel;
  Clear();
  // Each dead accent is recorded once, because FindDeadKey blocks repeats from other keys. For
  // every letter key at the normal and Shift levels, the base and composed characters are stored.
  // A pair is dropped when either character is not one UTF-16 unit, or when composing gives the
  // accent back.
  auto collectCompositions = [&](const platform::KeySymbol& dead) {
    const char16_t accent = ToUtf16Unit(dead.character);
    if (accent == 0 || FindDeadKey(accent)) return;
    CDeadKey& entry = AddDeadKey(accent);
    for (uint16_t sc = 0; sc <= kMaxScanCode; ++sc) {
      if (!keymap.IsLetterKey(sc)) continue;
      for (KeyLevel level : {KeyLevel::kNormal, KeyLevel::kShift}) {
        const char16_t base = ToUtf16Unit(keymap.Translate(sc, level).character);
        const char16_t composed = ToUtf16Unit(keymap.Compose(dead, sc, level));
        if (base != 0 && composed != 0 && composed != accent) {
          entry.compositions.emplace_back(base, composed);
        }
      }
    }
  };
  for (uint16_t sc = 0; sc <= kMaxScanCode; ++sc) {
    CKey& key = m_keys[sc];
    const platform::KeySymbol normal = keymap.Translate(sc, KeyLevel::kNormal);
    const platform::KeySymbol shifted = keymap.Translate(sc, KeyLevel::kShift);
    const platform::KeySymbol altGr = keymap.Translate(sc, KeyLevel::kAltGr);
    key.normal = ToUtf16Unit(normal.character);
    key.shifted = ToUtf16Unit(shifted.character);
    // A dead AltGr symbol leaves altGr at 0 and adds no dead key. A dead normal or Shift symbol
    // still stores its character on the key.
    if (!altGr.dead) key.altGr = ToUtf16Unit(altGr.character);
    if (normal.dead) collectCompositions(normal);
    if (shifted.dead) collectCompositions(shifted);
  }
  m_id = kSystemLayout;
}

bool CKeyboardLayout::Load(int id, const platform::Keymap* keymap) {
  // Without a keymap, the system layout stays empty yet is reported as loaded: the call returns
  // true and the identifier is 0.
  if (id == kSystemLayout) {
    Clear();
    if (keymap) LoadSystem(*keymap);
    m_id = kSystemLayout;
    return true;
  }
  return LoadResource(id);
}

std::u16string DecodeLayoutFile(std::string_view bytes) {
  auto units = [&](size_t from, bool bigEndian) {
    std::u16string text;
    text.reserve((bytes.size() - from) / 2);
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<uint8_t>(bytes[i]);
      const auto second = static_cast<uint8_t>(bytes[i + 1]);
      text += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    return text;
  };
  if (bytes.starts_with("\xFF\xFE")) return units(2, false);
  if (bytes.starts_with("\xFE\xFF")) return units(2, true);
  // A UTF-8 byte-order mark is removed first; text with no mark at all is also read as UTF-8.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return Utf8ToUtf16(bytes);
}

}  // namespace quillock
