#pragma once
// CCsvImport: the comma-separated import behind the "Import Comma Separated
// File" dialog and the command line: settings, the columns with their prompt,
// type and exclusion, the records for the preview, and the import itself.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "interchange/csv_reader.h"
#include "interchange/import_builder.h"
#include "interchange/import_formats.h"

namespace quillock {

struct CCsvColumn {
  std::u16string name;    // header field, or "Column %1"
  std::u16string prompt;  // empty: the name is the prompt
  CsvColumnType type = CsvColumnType::kText;
  bool excluded = false;

  std::u16string EffectivePrompt() const { return prompt.empty() ? name : prompt; }
};

// The seven types in the order of the type list, and their texts.
std::span<const CsvColumnType> CsvColumnTypes();
std::u16string CsvTypeText(CsvColumnType type);        // the type list ("Folder name")
std::u16string CsvTypeColumnText(CsvColumnType type);  // the column list ("Folder Name")
// Entry name, folder name and folder tree: at most one column each.
bool IsSingleUseType(CsvColumnType type);

// The host part of a URL: the text after the first "//" (or all of it) up to
// the first "/".
std::u16string_view UrlHost(std::u16string_view url);

// The folder names of a "Folder tree" field, outermost first: the path is
// split at its last "\" or "/" that is not its final character, and the part
// before it in the same way. Empty names (a leading or doubled separator) are
// left out.
std::vector<std::u16string> SplitFolderTree(std::u16string_view path);

class CCsvImport {
 public:
  explicit CCsvImport(std::filesystem::path path);

  const std::filesystem::path& Path() const { return m_path; }
  const CCsvSettings& Settings() const { return m_settings; }

  // Reads the first lines and takes the guessed separator, qualifier, header
  // and column types (the separator stays when none is found), then loads.
  void GuessAndLoad();
  // New settings: the file is read again and the columns rebuilt; prompts,
  // types and exclusions survive by position.
  void SetSettings(const CCsvSettings& settings);
  // Reads the file with the current settings. False (no records) when it
  // cannot be read or goes beyond the bounds of import_limits.h (a field, a
  // line, a NUL character, the memory the records take); LoadError() tells
  // why.
  bool Load(const ImportProgress& progress = {});
  const std::u16string& LoadError() const { return m_loadError; }

  // Every record of the file (the header record first when there is one).
  const std::vector<std::vector<SecureString>>& Records() const { return m_records; }
  // The records that become entries: all but the header record.
  size_t FirstDataRecord() const { return m_settings.header && !m_records.empty() ? 1 : 0; }

  std::vector<CCsvColumn>& Columns() { return m_columns; }
  const std::vector<CCsvColumn>& Columns() const { return m_columns; }
  // Sets a column's type; another column of a single-use type it takes
  // becomes a text field again.
  void SetColumnType(size_t column, CsvColumnType type);

  // Makes one entry per data record (all, or only the given record indexes)
  // through the builder; empty cells make no data objects. Fails with "No
  // data found..." without columns. An
  // entry-name column headed "Entry" (the tab-separated export's) holds entry
  // paths: the folders named before each " | " are found or made. Fails,
  // naming the record's line, when the entries would take more memory than
  // the file's size allows (import_limits.h).
  CImportResult Import(CImportBuilder& builder, const std::vector<size_t>* selected = nullptr,
                       const ImportProgress& progress = {}) const;

 private:
  // What the columns are for, found once per import.
  struct ColumnRoles {
    std::optional<size_t> name, url, folder, tree;
    std::vector<std::u16string> prompts;
    std::u16string noName;
    bool entryPaths = false;
  };
  ColumnRoles Roles() const;
  // The entry of record r (and the folders it names).
  void AddRecord(CImportBuilder& builder, size_t r, const ColumnRoles& roles) const;
  void RebuildColumns();

  std::filesystem::path m_path;
  CCsvSettings m_settings;
  std::vector<CsvColumnType> m_guessedTypes;
  std::vector<std::vector<SecureString>> m_records;
  std::vector<uint64_t> m_recordLines;  // the first line of each record
  std::vector<CCsvColumn> m_columns;
  std::u16string m_loadError;
};

}  // namespace quillock
