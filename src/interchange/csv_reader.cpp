/*
 * Reads delimited text as records and guesses how it is delimited. CCsvRecordReader takes lines
 * from the import text source, drops blank ones and, when the double quote is the qualifier, joins
 * following lines while CQuoteScanner sees a quoted field still open; lines of a field never
 * closed are queued and read again as records of their own. SplitCsvRecord then cuts a record into
 * fields by the same quoting rules the scanner follows. ReadSampleLines and GuessCsvSettings
 * choose a separator, qualifier, header and column types from the first records.
 */
#include "interchange/csv_reader.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>

#include "interchange/import_limits.h"
#include "interchange/text_source.h"

namespace quillock {

namespace {

// Walks a record the way SplitCsvRecord splits it; can stop and go on when
// more text has been appended.
class CQuoteScanner {
 public:
  CQuoteScanner(std::u16string_view separator, char16_t qualifier)
      : m_separator(separator), m_qualifier(qualifier) {}

  // Scans text from where the last call stopped; true when it ends inside a
  // quoted field.
  bool Scan(std::u16string_view text) {
    size_t n = text.size();
    // State and position persist between calls, so only the newly appended part is scanned; each
    // text passed must extend the previous one.
    while (m_index < n) {
      char16_t c = text[m_index];
      switch (m_state) {
        case kFieldStart:
          if (m_qualifier != 0 && c == m_qualifier) {
            m_state = kQuoted;
            m_quoteStart = m_index;
            ++m_index;
          } else {
            // The character is not consumed here: the unquoted state looks at it again, so a
            // separator right at a field start ends an empty field.
            m_state = kUnquoted;
          }
          break;
        case kUnquoted:
          if (!m_separator.empty() && text.substr(m_index).starts_with(m_separator)) {
            m_state = kFieldStart;
            m_index += m_separator.size();
          } else {
            ++m_index;
          }
          break;
        case kQuoted:
          if (c == m_qualifier) {
            // A doubled qualifier is an escaped one; a qualifier that is the last character
            // scanned so far counts as closing.
            if (m_index + 1 < n && text[m_index + 1] == m_qualifier) {
              m_index += 2;
            } else {
              m_state = kUnquoted;  // what follows up to the separator is dropped
              ++m_index;
            }
          } else {
            ++m_index;
          }
          break;
      }
    }
    return m_state == kQuoted;
  }

  // Where the quoted field the last scan ended in begins.
  size_t QuoteStart() const { return m_quoteStart; }

 private:
  enum State { kFieldStart, kUnquoted, kQuoted };
  std::u16string_view m_separator;
  char16_t m_qualifier;
  State m_state = kFieldStart;
  size_t m_index = 0;
  size_t m_quoteStart = 0;
};

// Also treats NEL, the no-break space and the byte order mark as white space.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == 0x85 || c == 0xA0 || c == 0xFEFF;
}

// A record without the white space around it. Tabs stay: in a tab-separated
// file they stand for empty cells at the start or end of a line (and the
// fields lose their tabs when they are split anyway).
std::u16string_view Strip(std::u16string_view text) {
  // For example "\t a,b \r" keeps its leading tab and becomes "\t a,b".
  auto space = [](char16_t c) { return c != u'\t' && IsSpace(c); };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && space(text[begin])) ++begin;
  while (end > begin && space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The unquoted field text without tabs and with doubled qualifiers made single.
void AppendUnquoted(std::u16string_view text, char16_t qualifier, SecureString& field) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\t') continue;
    // Of a doubled qualifier only one is kept: ab""c gives ab"c.
    if (qualifier != 0 && c == qualifier && i + 1 < text.size() && text[i + 1] == qualifier) ++i;
    field.push_back(c);
  }
}

std::u16string Lower(std::u16string_view text) {
  // Eight spare units leave room for lowercasing that grows the text; a larger result is retried
  // with the exact length ICU reports.
  std::u16string lower(text.size() + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), text.data(),
                                static_cast<int32_t>(text.size()), "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    lower.assign(static_cast<size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    length = u_strToLower(lower.data(), length, text.data(), static_cast<int32_t>(text.size()), "",
                          &status);
  }
  // On failure the text is compared unchanged.
  if (U_FAILURE(status)) return std::u16string(text);
  lower.resize(static_cast<size_t>(length));
  return lower;
}

}  // namespace

void SplitCsvRecord(std::u16string_view record, const CCsvSettings& settings,
                    std::vector<SecureString>& fields) {
  fields.clear();
  const std::u16string_view separator = settings.separator;
  const char16_t qualifier = settings.qualifier;
  // An empty separator gives no fields; otherwise there is at least one, so an empty record yields
  // one empty field and "a," yields "a" and an empty field.
  if (separator.empty()) return;
  size_t pos = 0;
  const size_t n = record.size();
  for (;;) {
    SecureString& field = fields.emplace_back();
    size_t end;
    // Inside a quoted field the separator is literal and doubled qualifiers collapse; an
    // unterminated quote takes the rest of the record. Text after the closing qualifier is
    // dropped: quote, a,b, quote, x,c gives the fields "a,b" and "c".
    if (qualifier != 0 && pos < n && record[pos] == qualifier) {
      size_t i = pos + 1;
      while (i < n) {
        if (record[i] == qualifier) {
          if (i + 1 < n && record[i + 1] == qualifier) {
            field.push_back(qualifier);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(record[i]);
        ++i;
      }
      end = record.find(separator, i);
    } else {
      end = record.find(separator, pos);
      AppendUnquoted(record.substr(pos, end == std::u16string_view::npos ? n - pos : end - pos),
                     qualifier, field);
    }
    if (end == std::u16string_view::npos) return;
    pos = end + separator.size();
  }
}

// A fresh scanner, so the whole text is judged from its start.
bool EndsInsideQuotes(std::u16string_view text, const CCsvSettings& settings) {
  CQuoteScanner scanner(settings.separator, settings.qualifier);
  return scanner.Scan(text);
}

// --- reading records -------------------------------------------------------------

void CCsvRecordReader::Open(const std::filesystem::path& path, const CCsvSettings& settings) {
  m_settings = settings;
  // Lines queued from an earlier file are dropped together with the counters.
  m_pending.clear();
  m_pendingNext = 0;
  m_linesRead = 0;
  m_recordLine = 0;
  OpenImportText(m_file, path);
}

bool CCsvRecordReader::NextLine(SecureString& line, uint64_t& number) {
  // Lines given back after an unclosed quote come first, numbered on from m_pendingLine.
  if (m_pendingNext < m_pending.size()) {
    number = m_pendingLine + m_pendingNext;
    line = std::move(m_pending[m_pendingNext++]);
    if (m_pendingNext == m_pending.size()) {
      m_pending.clear();
      m_pendingNext = 0;
    }
    return true;
  }
  std::u16string text;
  bool ok = ReadImportLine(m_file, text, m_linesRead);
  line.assign(text);
  // The plain copy is wiped once its text is in the SecureString.
  SecureWipe(text);
  number = m_linesRead;
  return ok;
}

bool CCsvRecordReader::Next(SecureString& record) {
  SecureString line;
  uint64_t number = 0;
  while (NextLine(line, number)) {
    std::u16string_view stripped = Strip(line.view());
    // Lines blank after stripping never become records.
    if (stripped.empty()) continue;
    m_recordLine = number;
    record.assign(stripped);
    // Only the double quote opens fields that go on over line ends: a single
    // quote starts too many ordinary words.
    if (m_settings.qualifier == u'"') {
      CQuoteScanner scanner(m_settings.separator, m_settings.qualifier);
      if (scanner.Scan(record.view())) {
        // Starts where the stripped record starts but keeps the line's tail, since trailing space
        // may belong to the quoted value.
        SecureString joined(line.view().substr(stripped.data() - line.data()));
        std::vector<SecureString> followers;
        bool closed = false;
        SecureString next;
        uint64_t nextNumber = 0;
        while (NextLine(next, nextNumber)) {
          // Checked before appending; the 1 is the line feed joining the lines.
          if (joined.size() + 1 + next.size() > kMaxImportLine)
            throw CImportLimitError(CImportLimitError::kLine, m_recordLine, kMaxImportLine);
          joined.push_back(u'\n');
          joined.append(next.view());
          followers.push_back(std::move(next));
          next = SecureString();
          // The same scanner resumes on the longer text, so each appended line is scanned once.
          if (!scanner.Scan(joined.view())) {
            closed = true;
            break;
          }
          // A quoted field is a value: it may not run on beyond a value's size.
          if (joined.size() - scanner.QuoteStart() > kMaxImportField + 2)
            throw CImportLimitError(CImportLimitError::kField, m_recordLine, kMaxImportField);
        }
        // Stripping the joined record removes the trailing white space of its last line.
        if (closed) {
          record.assign(Strip(joined.view()));
        } else if (!followers.empty()) {
          // Never closed: the record is its first line, the rest is read again.
          m_pendingLine = m_recordLine + 1;
          for (auto& follower : followers) m_pending.push_back(std::move(follower));
        }
      }
    }
    return true;
  }
  return false;
}

std::vector<SecureString> ReadSampleLines(const std::filesystem::path& path, size_t count) {
  std::vector<SecureString> lines;
  try {
    PTextFile file;
    OpenImportText(file, path);
    std::u16string text;
    SecureString record;
    size_t quotes = 0;
    uint64_t lineNumber = 0;
    while (lines.size() < count && ReadImportLine(file, text, lineNumber)) {
      // A record that would pass kMaxImportLine ends the sample instead of failing it.
      if (record.size() + text.size() > kMaxImportLine) break;
      // Lines inside a double-quoted field (an odd number of quotes so far)
      // belong to the same record.
      if (!record.empty()) record.push_back(u'\n');
      record.append(text);
      quotes += static_cast<size_t>(std::count(text.begin(), text.end(), u'"'));
      // Quotes count over all lines of the record: a,"x followed by y",b makes one record with a
      // line feed inside.
      if (quotes % 2 != 0) continue;
      std::u16string_view stripped = Strip(record.view());
      if (!stripped.empty()) lines.emplace_back(stripped);
      record.clear();
      quotes = 0;
    }
    std::u16string_view stripped = Strip(record.view());
    // A record still open when the sample or file ends is taken as it stands.
    if (lines.size() < count && !stripped.empty()) lines.emplace_back(stripped);
    SecureWipe(text);
  } catch (const PFileException&) {
    // What was read so far is the sample.
  } catch (const CImportLimitError&) {
    // So is what came before a line beyond the bounds.
  }
  return lines;
}

// --- guessing ---------------------------------------------------------------------

std::optional<CsvColumnType> GuessColumnType(std::u16string_view header) {
  std::u16string lower = Lower(header);
  auto contains = [&](std::u16string_view part) {
    return lower.find(part) != std::u16string::npos;
  };
  // Order matters: "password groups" is taken as a folder name before the password test, and "web
  // password" becomes a password, not a URL.
  if (contains(u"category") || contains(u"kategorie") || lower == u"password groups")
    return CsvColumnType::kFolderName;
  if (contains(u"passwort") || contains(u"password")) return CsvColumnType::kPassword;
  if (contains(u"url") || contains(u"web")) return CsvColumnType::kUrl;
  if (lower == u"group tree") return CsvColumnType::kFolderTree;
  // Column names other programs write into their exports.
  if (lower == u"title" || lower == u"name" || lower == u"entry" || lower == u"entry name")
    return CsvColumnType::kEntryName;
  if (lower == u"group") return CsvColumnType::kFolderTree;
  if (lower == u"notes" || lower == u"note" || lower == u"comments" || lower == u"comment" ||
      lower == u"memo")
    return CsvColumnType::kMemo;
  return std::nullopt;
}

CCsvGuess GuessCsvSettings(std::span<const SecureString> lines) {
  CCsvGuess guess;
  if (lines.empty()) return guess;
  // One counter per character below 256 per line; letters, digits, quotes and white space other
  // than tab are never candidates.
  std::vector<std::array<uint32_t, 256>> counts(lines.size());
  uint64_t doubleQuotes = 0;
  uint64_t singleQuotes = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    counts[l].fill(0);
    for (char16_t c : lines[l].view()) {
      if (c == u'"') {
        ++doubleQuotes;
        continue;
      }
      if (c == u'\'') {
        ++singleQuotes;
        continue;
      }
      if (c >= 256) continue;
      if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        continue;
      if (c != u'\t' && IsSpace(c)) continue;
      ++counts[l][c];
    }
  }
  int best = -1;
  // A candidate must appear on the first line and at least as often on every other line; the most
  // frequent on the first line wins, ties going to the lower code. For a;b,c and d;e;f the comma
  // is absent from the second line, so the semicolon is chosen.
  for (int c = 0; c < 256; ++c) {
    uint32_t first = counts[0][c];
    if (first == 0) continue;
    bool everyLine = true;
    for (size_t l = 1; l < lines.size() && everyLine; ++l) everyLine = counts[l][c] >= first;
    if (!everyLine) continue;
    if (best < 0 || first > counts[0][best]) best = c;
  }
  if (best < 0) return guess;
  guess.separatorFound = true;
  guess.separator = std::u16string(1, static_cast<char16_t>(best));
  // Quotes were counted over all sample lines; equal counts, zero included, mean no qualifier.
  guess.qualifier = doubleQuotes > singleQuotes ? u'"' : singleQuotes > doubleQuotes ? u'\'' : 0;
  CCsvSettings settings{guess.separator, guess.qualifier, false};
  std::vector<SecureString> fields;
  SplitCsvRecord(lines[0].view(), settings, fields);
  bool any = false;
  for (const SecureString& field : fields) {
    std::optional<CsvColumnType> type = GuessColumnType(field.view());
    any = any || type.has_value();
    guess.types.push_back(type.value_or(CsvColumnType::kText));
  }
  // The first line is a header only when some field is a known column name; otherwise no types are
  // guessed.
  guess.header = any;
  if (!any) guess.types.clear();
  return guess;
}

}  // namespace quillock
