/*
 * Turns a delimited text file into entries and folders. Load reads records through
 * CCsvRecordReader and SplitCsvRecord under a memory budget, and RebuildColumns derives one column
 * per field of the first record; GuessAndLoad, SetSettings or Load must run before Import has
 * columns to use. Column types, prompts and exclusions live in m_columns across reloads. At
 * import, Roles picks the column for each special type once, and AddRecord sends each selected
 * record through CImportBuilder as one entry with its folders and fields.
 */
#include "interchange/csv_import.h"

#include "framework/format.h"
#include "framework/string_table.h"
#include "interchange/import_limits.h"
#include "interchange/interchange_ids.h"

namespace quillock {

namespace {

// The order of the type list shown to the user, which CsvColumnTypes returns.
constexpr CsvColumnType kTypes[] = {
    CsvColumnType::kText,       CsvColumnType::kMemo,      CsvColumnType::kPassword,
    CsvColumnType::kUrl,        CsvColumnType::kEntryName, CsvColumnType::kFolderName,
    CsvColumnType::kFolderTree,
};

bool HasLineBreak(std::u16string_view text) {
  return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

}  // namespace

std::span<const CsvColumnType> CsvColumnTypes() {
  return kTypes;
}

std::u16string CsvTypeText(CsvColumnType type) {
  switch (type) {
    case CsvColumnType::kText:
      return LoadString(xids::kTypeTextField);
    case CsvColumnType::kMemo:
      return LoadString(xids::kTypeMemoField);
    case CsvColumnType::kPassword:
      return LoadString(xids::kLabelPassword);
    case CsvColumnType::kUrl:
      return LoadString(xids::kLabelUrl);
    case CsvColumnType::kEntryName:
      return LoadString(xids::kTypeEntryName);
    case CsvColumnType::kFolderName:
      return LoadString(xids::kTypeFolderName);
    case CsvColumnType::kFolderTree:
      return LoadString(xids::kTypeFolderTree);
  }
  // Reached only for a value outside the enumeration.
  return {};
}

// Only the two folder types have their own column-list wording; all others reuse the type-list
// text.
std::u16string CsvTypeColumnText(CsvColumnType type) {
  switch (type) {
    case CsvColumnType::kFolderName:
      return LoadString(xids::kColumnFolderName);
    case CsvColumnType::kFolderTree:
      return LoadString(xids::kColumnFolderTree);
    default:
      return CsvTypeText(type);
  }
}

bool IsSingleUseType(CsvColumnType type) {
  return type == CsvColumnType::kEntryName || type == CsvColumnType::kFolderName ||
         type == CsvColumnType::kFolderTree;
}

std::u16string_view UrlHost(std::u16string_view url) {
  size_t scheme = url.find(u"//");
  std::u16string_view rest = scheme == std::u16string_view::npos ? url : url.substr(scheme + 2);
  return rest.substr(0, rest.find(u'/'));
}

std::vector<std::u16string> SplitFolderTree(std::u16string_view path) {
  std::vector<std::u16string> names;
  while (!path.empty()) {
    // The search starts before the last character, so a final separator is never a split point:
    // "a\b\c" is cut into "c", then "a\b" into "b", then "a" remains.
    size_t sep =
        path.size() > 1 ? path.find_last_of(u"\\/", path.size() - 2) : std::u16string_view::npos;
    if (sep == std::u16string_view::npos) {
      names.emplace_back(path);
      break;
    }
    // A leading separator leaves nothing before it: "/a" gives only "a".
    if (sep + 1 < path.size()) names.emplace_back(path.substr(sep + 1));
    path = path.substr(0, sep);
  }
  std::erase_if(names, [](const std::u16string& name) { return name.empty(); });
  // Names were collected innermost first, so they are reversed.
  return {names.rbegin(), names.rend()};
}

CCsvImport::CCsvImport(std::filesystem::path path) : m_path(std::move(path)) {}

void CCsvImport::GuessAndLoad() {
  // Up to ten sample records feed the guess.
  std::vector<SecureString> lines = ReadSampleLines(m_path, 10);
  CCsvGuess guess = GuessCsvSettings(lines);
  // Without a separator the settings stay and m_guessedTypes is empty, since it is cleared after
  // each use, so every column keeps the text type.
  if (guess.separatorFound) {
    m_settings.separator = guess.separator;
    m_settings.qualifier = guess.qualifier;
    m_settings.header = guess.header;
    m_guessedTypes = guess.types;
  }
  // Cleared so the rebuild starts from default columns instead of keeping the previous file's
  // types by position.
  m_columns.clear();
  Load();
  // A guess may name a single-use type twice: the first column keeps it.
  for (size_t c = 0; c < m_columns.size() && c < m_guessedTypes.size(); ++c) {
    CsvColumnType type = m_guessedTypes[c];
    // Only earlier columns are checked, and they already hold their final type: a guess of entry
    // name twice leaves the second column as text.
    for (size_t other = 0; other < c && IsSingleUseType(type); ++other) {
      if (m_columns[other].type == type) type = CsvColumnType::kText;
    }
    m_columns[c].type = type;
  }
  m_guessedTypes.clear();
}

void CCsvImport::SetSettings(const CCsvSettings& settings) {
  m_settings = settings;
  // Load only resizes m_columns, which is why prompts, types and exclusions survive by position.
  Load();
}

bool CCsvImport::Load(const ImportProgress& progress) {
  // Cleared first, so a failed or cancelled load leaves no records and, through RebuildColumns, no
  // columns.
  m_records.clear();
  m_recordLines.clear();
  m_loadError.clear();
  bool ok = true;
  try {
    CCsvRecordReader reader;
    reader.Open(m_path, m_settings);
    uint64_t length = reader.Length();
    // The allowance depends on the file's length; going beyond it throws CImportLimitError.
    CImportBudget budget(ImportMemoryAllowance(length));
    SecureString record;
    size_t count = 0;
    while (reader.Next(record)) {
      const uint64_t line = reader.RecordLine();
      std::vector<SecureString>& fields = m_records.emplace_back();
      m_recordLines.push_back(line);
      SplitCsvRecord(record.view(), m_settings, fields);
      try {
        // The record's vector, its line number and its field slots are charged once; each field
        // then adds its text cost less the slot already charged.
        budget.Charge(sizeof(fields) + sizeof(line) + fields.capacity() * sizeof(SecureString));
        for (const SecureString& field : fields) {
          CheckImportValue(field.view(), line);
          budget.Charge(CImportBudget::TextCost(field.size()) - sizeof(SecureString));
        }
      } catch (const CImportLimitError& e) {
        // Rethrown carrying the line where the record begins.
        throw e.AtLine(line);
      }
      // Progress is asked every 1024 records; a cancel empties the records and returns false with
      // no load error.
      if (progress && (++count % 1024) == 0 && !progress(reader.Position(), length)) {
        m_records.clear();
        m_recordLines.clear();
        ok = false;
        break;
      }
    }
  } catch (const PFileException& e) {
    m_records.clear();
    m_recordLines.clear();
    m_loadError = e.GetErrorMessage();
    ok = false;
  } catch (const CImportLimitError& e) {
    m_records.clear();
    m_recordLines.clear();
    m_loadError = e.Message();
    ok = false;
  }
  RebuildColumns();
  return ok;
}

void CCsvImport::RebuildColumns() {
  // The first record fixes the column count; later records with more cells lose the extras on
  // import, and shorter ones read as empty.
  size_t count = m_records.empty() ? 0 : m_records.front().size();
  m_columns.resize(count);
  for (size_t c = 0; c < count; ++c) {
    // Without a header, names count from 1: the third column gets 3 for "%d".
    m_columns[c].name = m_settings.header ? m_records.front()[c].ToU16String()
                                          : FormText(xids::kColumnN, "%d", static_cast<int>(c + 1));
  }
}

void CCsvImport::SetColumnType(size_t column, CsvColumnType type) {
  // An out-of-range column is ignored.
  if (column >= m_columns.size()) return;
  if (IsSingleUseType(type)) {
    for (size_t c = 0; c < m_columns.size(); ++c) {
      if (c != column && m_columns[c].type == type) m_columns[c].type = CsvColumnType::kText;
    }
  }
  m_columns[column].type = type;
}

CCsvImport::ColumnRoles CCsvImport::Roles() const {
  // Columns() is writable, so a single-use type may sit on several columns; for each role the
  // first column wins.
  ColumnRoles roles;
  for (size_t c = 0; c < m_columns.size(); ++c) {
    switch (m_columns[c].type) {
      case CsvColumnType::kEntryName:
        if (!roles.name) roles.name = c;
        break;
      case CsvColumnType::kUrl:
        if (!roles.url) roles.url = c;
        break;
      case CsvColumnType::kFolderName:
        if (!roles.folder) roles.folder = c;
        break;
      case CsvColumnType::kFolderTree:
        if (!roles.tree) roles.tree = c;
        break;
      default:
        break;
    }
  }
  for (const CCsvColumn& column : m_columns) roles.prompts.push_back(column.EffectivePrompt());
  roles.noName = LoadString(xids::kNoName);
  // Our own tab-separated export heads its first column "Entry" and writes the
  // entry path there: its folders are made again.
  roles.entryPaths = roles.name && m_settings.header &&
                     m_columns[*roles.name].name == LoadString(xids::kExportEntryHeader);
  return roles;
}

void CCsvImport::AddRecord(CImportBuilder& builder, size_t r, const ColumnRoles& roles) const {
  const SecureString empty;
  const std::vector<SecureString>& fields = m_records[r];
  auto field = [&](std::optional<size_t> column) -> const SecureString& {
    // Cells beyond the end of a short record read as the empty value.
    return column && *column < fields.size() ? fields[*column] : empty;
  };
  std::u16string_view name;
  // The name comes from the entry-name column, else from the host of the URL column, else the
  // no-name text.
  if (roles.name) {
    name = field(roles.name).view();
  } else if (roles.url) {
    name = UrlHost(field(roles.url).view());
  }
  if (name.empty()) name = roles.noName;

  CImportBuilder::Folder folder = CImportBuilder::Target();
  if (roles.entryPaths) {
    // Each " | " ends a folder name under the previous folder: "A | B | Mail" makes A and B and
    // leaves the name "Mail"; an empty part before a bar makes no folder.
    for (size_t bar; (bar = name.find(u" | ")) != std::u16string_view::npos;) {
      if (bar > 0) folder = builder.FindOrAddFolder(folder, name.substr(0, bar));
      name.remove_prefix(bar + 3);
    }
    if (name.empty()) name = roles.noName;
  }
  // Folders nest in this order: the entry path, then the folder tree, then the folder-name column
  // innermost.
  if (roles.tree) {
    for (const std::u16string& part : SplitFolderTree(field(roles.tree).view()))
      folder = builder.FindOrAddFolder(folder, part);
  }
  if (roles.folder && !field(roles.folder).empty())
    folder = builder.FindOrAddFolder(folder, field(roles.folder).view());

  CEntry& entry = builder.AddEntry(folder, name);
  for (size_t c = 0; c < m_columns.size() && c < fields.size(); ++c) {
    const CCsvColumn& column = m_columns[c];
    // Excluded columns and the name and folder columns never become fields; the URL column does,
    // besides lending its host as the name.
    if (column.excluded || IsSingleUseType(column.type)) continue;
    std::u16string_view value = fields[c].view();
    // An empty cell is no field of this entry (a file with a column per
    // prompt has many).
    if (value.empty()) continue;
    switch (column.type) {
      case CsvColumnType::kMemo:
        builder.AddMemo(entry, roles.prompts[c], value);
        break;
      case CsvColumnType::kUrl:
        builder.AddUrl(entry, roles.prompts[c], value);
        break;
      case CsvColumnType::kPassword:
        builder.AddText(entry, roles.prompts[c], value, true);
        break;
      default:
        // A text that goes over several lines is kept as a memo.
        if (HasLineBreak(value)) {
          builder.AddMemo(entry, roles.prompts[c], value);
        } else {
          builder.AddText(entry, roles.prompts[c], value);
        }
        break;
    }
  }
}

CImportResult CCsvImport::Import(CImportBuilder& builder, const std::vector<size_t>* selected,
                                 const ImportProgress& progress) const {
  if (m_columns.empty()) return CImportResult::Failed(LoadString(xids::kNoDataFound));
  const ColumnRoles roles = Roles();
  std::vector<size_t> all;
  if (!selected) {
    // Without a selection every data record is imported, the header record left out.
    for (size_t r = FirstDataRecord(); r < m_records.size(); ++r) all.push_back(r);
    selected = &all;
  }
  // The entries' memory allowance comes from the source file's size.
  builder.SetMemoryAllowance(ImportEntriesAllowance(ImportSourceSize(m_path)));
  CImportResult result;
  size_t done = 0;
  for (size_t r : *selected) {
    // Indexes of the header or past the last record are skipped silently.
    if (r < FirstDataRecord() || r >= m_records.size()) continue;
    try {
      AddRecord(builder, r, roles);
    } catch (const CImportLimitError& e) {
      // The message names the file line where the failing record begins.
      return CImportResult::Failed(e.AtLine(m_recordLines[r]).Message());
    }
    ++done;
    // Progress is asked every 256 records; a cancel returns at once.
    if (progress && (done % 256) == 0 && !progress(done, selected->size()))
      return CImportResult::Cancelled();
  }
  // The counts are the builder's totals.
  result.entries = builder.EntryCount();
  result.folders = builder.FolderCount();
  return result;
}

}  // namespace quillock
