#pragma once
// The string table: user-visible texts by number. The program's own table is
// resources/strings.txt, compiled in; a language file (framework/language.h)
// is the same table translated. Exactly one table is the resource source that
// every lookup uses: the built-in one, or a loaded language file, which must
// then be complete (there is no fall-back from one to the other).
//
// Text format, UTF-8, one row per string:
//   <decimal id><TAB><text>
// Blank lines and lines starting with '#' are ignored. In <text>, "\n" is a
// line feed, "\t" a tab, "\r" a carriage return and "\\" one backslash; any
// other backslash stands for itself.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillock {

class StringTable {
 public:
  // Parses the text format above. Rows that do not start with a number are
  // skipped; a later row with the same id replaces an earlier one.
  static StringTable Parse(std::string_view utf8);

  std::optional<std::u16string> Find(uint32_t id) const;
  bool Contains(uint32_t id) const { return m_strings.count(id) != 0; }
  std::size_t size() const { return m_strings.size(); }
  const std::map<uint32_t, std::u16string>& strings() const { return m_strings; }
  void Set(uint32_t id, std::u16string text) { m_strings[id] = std::move(text); }

 private:
  std::map<uint32_t, std::u16string> m_strings;
};

// The program's compiled-in table.
const StringTable& BuiltInStrings();

// Makes a table the resource source (nullptr: the built-in table again). The
// program does this once at start; the language cannot change during a run.
void SetStringSource(std::shared_ptr<const StringTable> table);

// The table every lookup uses.
std::shared_ptr<const StringTable> StringSource();

// The text of a string id in the resource source, or nothing when it has none.
std::optional<std::u16string> FindString(uint32_t id);

// The text of a string id in the resource source; an empty text when it has
// none (the message formatter relies on that).
std::u16string LoadString(uint32_t id);

}  // namespace quillock
