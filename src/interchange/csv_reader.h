#pragma once
// Reading comma-separated files: splitting a record into fields, joining the
// lines of a record whose quoted field goes on over line ends, and guessing
// separator, qualifier and header from the first lines.
//
// A record is one line of the file, stripped of white space (except tabs,
// which stand for empty cells of a tab-separated file) at both ends; empty
// lines are skipped. With the double quote as qualifier, a quoted field
// may hold line ends (as other programs write notes): its record goes on over
// the following lines up to the closing quote. A quote that is never closed
// does not swallow the rest of the file: its record ends with its first line.
//
// The reader keeps to the bounds of import_limits.h: a line, or a record that
// goes on over line ends, longer than kMaxImportLine, and a quoted field that
// runs on for more than kMaxImportField, raise CImportLimitError with the
// number of the record's first line.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/text_file.h"
#include "storage/secure_buffer.h"

namespace quillock {

struct CCsvSettings {
  std::u16string separator = u",";  // one or more characters
  char16_t qualifier = u'"';        // 0: none
  bool header = false;              // the first record holds the column names
};

// The fields of one record. An empty separator yields no fields. A field that
// begins with the qualifier is quoted: its text runs to the single qualifier
// that closes it (a doubled qualifier is one qualifier of the text; anything
// after the closing qualifier up to the separator is dropped) and is taken
// as it is. Other fields end at the separator and lose their tab characters
// and one of each doubled qualifier.
void SplitCsvRecord(std::u16string_view record, const CCsvSettings& settings,
                    std::vector<SecureString>& fields);

// True when the text ends inside a quoted field (the record goes on).
bool EndsInsideQuotes(std::u16string_view text, const CCsvSettings& settings);

// Reads the records of a file (see text_source.h for its encoding).
class CCsvRecordReader {
 public:
  CCsvRecordReader() = default;
  // PFileException when the file cannot be opened.
  void Open(const std::filesystem::path& path, const CCsvSettings& settings);
  // The next record; false at the end. PFileException on undecodable data,
  // CImportLimitError beyond the bounds.
  bool Next(SecureString& record);
  // The number (from 1) of the first line of the record Next gave last.
  uint64_t RecordLine() const { return m_recordLine; }
  uint64_t Position() const { return m_file.GetPosition(); }
  uint64_t Length() { return m_file.GetLength(); }

 private:
  // The next line and its number.
  bool NextLine(SecureString& line, uint64_t& number);

  PTextFile m_file;
  CCsvSettings m_settings;
  uint64_t m_linesRead = 0;
  uint64_t m_recordLine = 0;
  // Lines read ahead for a quoted field that was never closed; the first of
  // them has the number m_pendingLine.
  std::vector<SecureString> m_pending;
  size_t m_pendingNext = 0;
  uint64_t m_pendingLine = 0;
};

// The first records of a file for guessing: up to count non-empty stripped
// lines, the lines of a double-quoted field that goes on over line ends
// joined. Empty when the file cannot be read; a line beyond the bounds ends
// the sample.
std::vector<SecureString> ReadSampleLines(const std::filesystem::path& path, size_t count = 10);

enum class CsvColumnType { kText, kMemo, kPassword, kUrl, kEntryName, kFolderName, kFolderTree };

struct CCsvGuess {
  bool separatorFound = false;
  std::u16string separator;
  char16_t qualifier = 0;
  bool header = false;
  // The type guessed from each header field (when header is set).
  std::vector<CsvColumnType> types;
};

// Separator: the character (code below 256, not an ASCII letter, digit, white
// space or quote; a tab counts) with the highest count in the first line among
// those that occur at least as often in every other line; ties go to the lower
// code. Qualifier: the quote that occurs more often (none when equal). Header:
// set when a field of the first line names a known column kind.
CCsvGuess GuessCsvSettings(std::span<const SecureString> lines);

// The type a header field suggests, or nothing.
std::optional<CsvColumnType> GuessColumnType(std::u16string_view header);

}  // namespace quillock
