/*
 * Parses rows of a decimal id, a tab and escaped text into a map from id to UTF-16 text, and holds
 * the one table that every lookup reads. The built-in table is parsed once from the "strings.txt"
 * resource. SetStringSource swaps a table in through an atomic shared pointer, and FindString and
 * LoadString read whichever table is stored when they are called. The atomic holder and the
 * wrapper around the built-in table are allocated once and never freed.
 */
#include "framework/string_table.h"

#include <atomic>

#include "framework/resources.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == 'n') {
        out += '\n';
        ++i;
        continue;
      }
      if (next == 't') {
        out += '\t';
        ++i;
        continue;
      }
      if (next == 'r') {
        out += '\r';
        ++i;
        continue;
      }
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Uses the aliasing constructor with an empty owner: the pointer refers to the static built-in
// table but owns nothing, so no deleter ever runs on it.
std::shared_ptr<const StringTable> BuiltInSource() {
  // Never destroyed, so lookups stay valid during static destruction.
  static const auto* table = new std::shared_ptr<const StringTable>(
      std::shared_ptr<const StringTable>(), &BuiltInStrings());
  return *table;
}

// The shared source starts out as the built-in table.
std::atomic<std::shared_ptr<const StringTable>>& Source() {
  static auto* source = new std::atomic<std::shared_ptr<const StringTable>>(BuiltInSource());
  return *source;
}

}  // namespace

StringTable StringTable::Parse(std::string_view utf8) {
  StringTable table;
  // Drops a UTF-8 byte-order mark so the first row's id parses as digits.
  if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  while (!utf8.empty()) {
    std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t tab = line.find('\t');
    // A tab at 0 means there is no id, and no tab skips blank lines and text-only lines. Ids of
    // more than 10 characters are skipped, which also keeps the 64-bit accumulation below from
    // overflowing. For example "4294967296\tx" passes this length check but fails the range check
    // below.
    if (tab == 0 || tab == std::string_view::npos || tab > 10) continue;
    uint64_t id = 0;
    bool numeric = true;
    for (char c : line.substr(0, tab)) {
      if (c < '0' || c > '9') {
        numeric = false;
        break;
      }
      id = id * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!numeric || id > UINT32_MAX) continue;
    table.m_strings[static_cast<uint32_t>(id)] = Utf8ToUtf16(Unescape(line.substr(tab + 1)));
  }
  return table;
}

std::optional<std::u16string> StringTable::Find(uint32_t id) const {
  auto it = m_strings.find(id);
  if (it == m_strings.end()) return std::nullopt;
  return it->second;
}

const StringTable& BuiltInStrings() {
  static const StringTable table = StringTable::Parse(FindResource("strings.txt").value_or(""));
  return table;
}

void SetStringSource(std::shared_ptr<const StringTable> table) {
  // A null table restores the built-in table rather than storing null, so FindString can always
  // dereference the source.
  Source().store(table ? std::move(table) : BuiltInSource());
}

std::shared_ptr<const StringTable> StringSource() {
  return Source().load();
}

std::optional<std::u16string> FindString(uint32_t id) {
  // The loaded shared_ptr keeps the table alive for this lookup even if another thread swaps the
  // source meanwhile.
  return StringSource()->Find(id);
}

std::u16string LoadString(uint32_t id) {
  return FindString(id).value_or(std::u16string());
}

}  // namespace quillock
