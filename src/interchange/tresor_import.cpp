/*
 * Reads a Passwort Tresor export into one string and scans it tag by tag, building folders and
 * entries through CImportBuilder. ImportTresor loads the file line by line into a single buffer
 * sized in advance, then ImportTresorText sets the memory allowance and runs ImportTags. The scan
 * position is shared by reference, so a limit error can be reported at the line where scanning
 * stopped. DecodeXmlText turns references inside each value into characters, and CLineCounter maps
 * positions that only grow to line numbers for those reports.
 */
#include "interchange/tresor_import.h"

#include <optional>
#include <vector>

#include "framework/string_table.h"
#include "interchange/import_limits.h"
#include "interchange/interchange_ids.h"
#include "interchange/text_source.h"

namespace quillock {

namespace {

// Zero, values above U+10FFFF and surrogate code points become U+FFFD. Example: U+1F600 gives
// 0xF600 after the subtraction and is written as 0xD83D 0xDE00.
void AppendCodePoint(SecureString& out, uint32_t c) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

std::optional<uint32_t> ParseReference(std::u16string_view body) {
  // body is the text between "&#" and ";".
  uint32_t base = 10;
  if (!body.empty() && (body[0] == u'x' || body[0] == u'X')) {
    base = 16;
    body.remove_prefix(1);
  }
  // Eight digits at most keep the value within 32 bits; results outside Unicode are replaced later
  // by AppendCodePoint.
  if (body.empty() || body.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char16_t c : body) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (base == 16 && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (base == 16 && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    // Example: the body "x41" is read in base 16 as 4*16+1 = 65, so "&#x41;" gives "A".
    value = value * base + digit;
  }
  return value;
}

struct Tag {
  std::u16string_view open;
  std::u16string_view close;
};

enum ItemField { kName, kUrl, kUser, kPassword, kDescription };

constexpr Tag kItemTags[] = {
    {u"<itemname>", u"</itemname>"},       {u"<url>", u"</url>"},
    {u"<username>", u"</username>"},       {u"<password>", u"</password>"},
    {u"<description>", u"</description>"},
};

}  // namespace

SecureString DecodeXmlText(std::u16string_view text) {
  SecureString out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c != u'&') {
      out.push_back(c);
      ++i;
      continue;
    }
    // A reference with no ';', or spanning more than 12 characters from '&' to ';', is kept as
    // literal text.
    size_t end = text.find(u';', i + 1);
    if (end == std::u16string_view::npos || end - i > 12) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::u16string_view name = text.substr(i + 1, end - i - 1);
    std::optional<uint32_t> code;
    if (name == u"amp")
      code = u'&';
    else if (name == u"lt")
      code = u'<';
    else if (name == u"gt")
      code = u'>';
    else if (name == u"quot")
      code = u'"';
    else if (name == u"apos")
      code = u'\'';
    else if (!name.empty() && name[0] == u'#')
      code = ParseReference(name.substr(1));
    // For an unknown name, only the '&' is copied and the scan goes on at the next character, so
    // the rest of the name is copied unchanged.
    if (!code) {
      out.push_back(c);
      ++i;
      continue;
    }
    AppendCodePoint(out, *code);
    i = end + 1;
  }
  return out;
}

namespace {

// The line (from 1) of positions that only grow.
class CLineCounter {
 public:
  explicit CLineCounter(std::u16string_view text) : m_text(text) {}
  // Counts the line feeds between the last position asked and pos, so positions must not decrease;
  // an earlier position just returns the current line.
  uint64_t LineAt(size_t pos) {
    for (; m_pos < pos && m_pos < m_text.size(); ++m_pos) {
      if (m_text[m_pos] == u'\n') ++m_line;
    }
    return m_line;
  }

 private:
  std::u16string_view m_text;
  size_t m_pos = 0;
  uint64_t m_line = 1;
};

CImportResult ImportTags(std::u16string_view text, CImportBuilder& builder,
                         const ImportProgress& progress, CLineCounter& lines, size_t& pos) {
  std::vector<CImportBuilder::Folder> groups;
  CEntry* item = nullptr;
  // An entry whose itemname never came gets the no-name string. This is checked when the next
  // PassItem starts and once after the scan.
  const std::u16string noName = LoadString(xids::kNoName);
  auto finishItem = [&] {
    if (item && item->GetNameBytes().IsEmpty()) item->SetName(noName);
  };
  // Outside any group, folders and entries go to the builder's default target.
  auto currentGroup = [&] { return groups.empty() ? CImportBuilder::Target() : groups.back(); };
  // The value behind an opening tag when its closing tag follows it directly
  // (values hold no "<"); at moves behind the closing tag.
  auto valueOf = [&](size_t& at, const Tag& tag) -> std::optional<SecureString> {
    size_t start = at + tag.open.size();
    size_t next = text.find(u'<', start);
    // The value runs up to the next '<'. If that is not this tag's closing tag, nullopt leaves at
    // unchanged and the caller steps past the '<'.
    if (next == std::u16string_view::npos ||
        text.substr(next).substr(0, tag.close.size()) != tag.close)
      return std::nullopt;
    at = next + tag.close.size();
    SecureString value = DecodeXmlText(text.substr(start, next - start));
    // Limits are checked against the line where the value starts, so an error names that line.
    CheckImportValue(value.view(), lines.LineAt(start));
    return value;
  };

  size_t tags = 0;
  // pos is the caller's variable, so after a limit error ImportTresorText can report the line of
  // the tag being handled.
  while ((pos = text.find(u'<', pos)) != std::u16string_view::npos) {
    std::u16string_view rest = text.substr(pos);
    // Progress is polled every 4096 tags with the character position in the whole text; a false
    // return cancels the import.
    if (progress && (++tags % 4096) == 0 && !progress(pos, text.size()))
      return CImportResult::Cancelled();
    if (rest.starts_with(u"<groupname>")) {
      if (auto value = valueOf(pos, {u"<groupname>", u"</groupname>"})) {
        groups.push_back(builder.AddFolder(currentGroup(), value->view()));
        // continue skips the ++pos below, because valueOf already moved pos behind the closing
        // tag.
        continue;
      }
    } else if (rest.starts_with(u"</Group>")) {
      // A "</Group>" with no open group is ignored.
      if (!groups.empty()) groups.pop_back();
    } else if (rest.starts_with(u"<PassItem>")) {
      finishItem();
      // The entry starts with an empty name until its itemname tag sets one.
      item = &builder.AddEntry(currentGroup(), u"");
    } else if (item) {
      // Field tags are only read after a PassItem has started; before that they are passed over.
      for (int field = kName; field <= kDescription; ++field) {
        const Tag& tag = kItemTags[field];
        if (!rest.starts_with(tag.open)) continue;
        std::optional<SecureString> value = valueOf(pos, tag);
        // A field whose closing tag does not follow its value ends the search for this tag.
        if (!value) break;
        switch (field) {
          case kName:
            item->SetName(value->view());
            break;
          case kUrl:
            builder.AddUrl(*item, u"URL", value->view());
            break;
          case kUser:
            builder.AddText(*item, u"Benutzername", value->view());
            break;
          case kPassword:
            // The final true creates the password text as a hidden object.
            builder.AddText(*item, u"Passwort", value->view(), true);
            break;
          case kDescription:
            builder.AddMemo(*item, u"Bemerkung", value->view());
            break;
        }
        break;
      }
    }
    ++pos;
  }
  finishItem();
  CImportResult result;
  result.entries = builder.EntryCount();
  result.folders = builder.FolderCount();
  return result;
}

}  // namespace

CImportResult ImportTresorText(std::u16string_view text, CImportBuilder& builder,
                               const ImportProgress& progress) {
  // The builder's memory allowance is worked out from twice the number of UTF-16 units in the
  // text.
  builder.SetMemoryAllowance(ImportEntriesAllowance(2 * static_cast<uint64_t>(text.size())));
  CLineCounter lines(text);
  size_t pos = 0;
  try {
    return ImportTags(text, builder, progress, lines, pos);
  } catch (const CImportLimitError& e) {
    // The error gets the line of pos, where the scan stopped.
    return CImportResult::Failed(e.AtLine(lines.LineAt(pos)).Message());
  }
}

CImportResult ImportTresor(const std::filesystem::path& path, CImportBuilder& builder,
                           const ImportProgress& progress) {
  SecureString text;
  try {
    PTextFile file;
    OpenImportText(file, path);
    // Sized once (the characters are at most the bytes): growing would leave
    // copies behind.
    text.reserve(static_cast<size_t>(file.GetLength()) + 1);
    std::u16string line;
    uint64_t lineNumber = 0;
    // Each line gets its '\n' back, so values spanning lines keep their breaks and CLineCounter
    // can count them.
    while (ReadImportLine(file, line, lineNumber)) {
      text.append(line);
      text.push_back(u'\n');
    }
    // The last line read stays in line's buffer, so it is wiped before the buffer goes away.
    SecureWipe(line);
  } catch (const PFileException& e) {
    return CImportResult::Failed(e.GetErrorMessage());
  } catch (const CImportLimitError& e) {
    return CImportResult::Failed(e.Message());
  }
  return ImportTresorText(text.view(), builder, progress);
}

}  // namespace quillock
