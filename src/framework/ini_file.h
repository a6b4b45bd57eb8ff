#pragma once
// The INI layout of the settings files and the position file.
//
//   [Section]
//   Key=value
//
// UTF-8 (a UTF-8 or UTF-16 little-endian byte-order mark is accepted when
// reading), lines end in LF (CR LF is accepted). Section and key names
// compare ignoring case. Lines starting with ";" or "#" are comments.
//
// A value is written as it is unless it has leading or trailing blanks,
// control characters or a leading double quote; then it is written between
// double quotes, with \\ \" \n \r \t and \xHH escapes inside the quotes. Keys
// and section names are quoted the same way when they would not read back
// ("=" or ";" in a key, "]" in a section name, ...). Reading strips blanks
// around values and one pair of double quotes around a quoted value.
//
// Binary values use the structure notation of initialisation files: two
// upper-case hexadecimal digits per byte, followed by two more for the sum of
// all bytes modulo 256, so damage is detected; a key of the value's name plus
// "_Size" holds the byte count.
//
// Damaged files are read as far as they are valid: lines that are not a
// section header or a key, keys outside any section, and repeated keys (the
// first counts) are skipped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view bytes);
  std::string Serialize() const;

  const std::u16string* Find(std::u16string_view section, std::u16string_view key) const;
  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool Remove(std::u16string_view section, std::u16string_view key);
  bool RemoveSection(std::u16string_view section);

  std::vector<std::u16string> Sections() const;
  std::vector<std::u16string> Keys(std::u16string_view section) const;
  bool HasSection(std::u16string_view section) const;
  bool empty() const { return m_sections.empty(); }

 private:
  struct Entry {
    std::u16string key;
    std::u16string value;
  };
  struct Section {
    std::u16string name;
    std::vector<Entry> entries;
  };
  Section* FindSection(std::u16string_view name);
  const Section* FindSection(std::u16string_view name) const;

  std::vector<Section> m_sections;
};

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// The structure notation of binary values.
std::u16string FormatIniBinary(std::span<const uint8_t> bytes);
// Nothing when the text is not in the notation, its checksum is wrong, or it
// does not hold expectedSize bytes (when given).
std::optional<std::vector<uint8_t>> ParseIniBinary(std::u16string_view text,
                                                   std::optional<std::size_t> expectedSize = {});

// The name of the key that holds a binary value's byte count.
std::u16string IniBinarySizeKey(std::u16string_view key);

}  // namespace quillock
