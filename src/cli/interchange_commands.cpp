// quillock-cli: import, export and merge.
#include <cstdio>
#include <sstream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/json_export.h"
#include "cli/terminal_output.h"
#include "framework/format.h"
#include "framework/paths.h"
#include "framework/secret_file.h"
#include "framework/string_table.h"
#include "interchange/csv_import.h"
#include "interchange/export_run.h"
#include "interchange/export_target.h"
#include "interchange/import_run.h"
#include "interchange/interchange_ids.h"
#include "interchange/kvault_import.h"
#include "interchange/merge.h"

namespace quillock::cli {
namespace {

// Printed on stderr before every export except kvault, so it does not mix into the data on
// standard output.
constexpr const char* kUnencryptedWarning =
    "warning: the exported data is not encrypted and includes every password\n";

void SaveOrFail(CMainDoc& doc) {
  if (!doc.Save()) throw UserError("\"" + doc.GetPath().string() + "\" cannot be saved");
}

// The other password file of an import or merge: read-only, with its own
// password (the next line of standard input).
std::unique_ptr<CMainDoc> OpenOtherFile(const std::filesystem::path& path) {
  // Only the header is read first, to verify the password; the full file is then opened with the
  // verified key.
  std::unique_ptr<CMainDoc> header = CMainDoc::ReadHeaderOnly(path);
  // VerifyPassword may fill this key, which Open then receives for converting the file.
  std::optional<CMasterKey> conversionKey;
  CMasterKey masterKey;
  // A file that needs no password is verified with an empty one, so no line of standard input is
  // used for it.
  if (header->NeedsNoPassword()) {
    masterKey = header->VerifyPassword(u"", &conversionKey);
  } else {
    std::string prompt = "Password of " + path.string() + ": ";
    SecureString password = ReadSecret(prompt.c_str());
    masterKey = header->VerifyPassword(password.view(), &conversionKey);
  }
  auto other = std::make_unique<CMainDoc>();
  other->Open(path, masterKey, true, conversionKey);
  // A placeholder means the file could not be converted for reading, so it cannot be merged or
  // imported.
  if (other->IsPlaceholder()) throw UserError(ToUtf8(LoadString(xids::kCannotConvertMerge)));
  return other;
}

// Maps a --format name to its import format; any other name is a usage error that lists the
// accepted ones.
ImportFormat ImportFormatFromName(const std::string& name) {
  if (name == "csv") return kImportCsv;
  if (name == "tresor") return kImportTresor;
  if (name == "keepass-xml") return kImportKeePassXml;
  if (name == "ewallet") return kImportEWallet;
  if (name == "kvault") return kImportKVault;
  throw UsageError("unknown format '" + name + "' (csv, tresor, keepass-xml, ewallet or kvault)");
}

CsvColumnType ColumnTypeFromName(const std::string& name) {
  // "skip" has no type here because ApplyColumns handles it before calling this.
  static const std::pair<const char*, CsvColumnType> kNames[] = {
      {"text", CsvColumnType::kText},         {"memo", CsvColumnType::kMemo},
      {"password", CsvColumnType::kPassword}, {"url", CsvColumnType::kUrl},
      {"name", CsvColumnType::kEntryName},    {"folder", CsvColumnType::kFolderName},
      {"tree", CsvColumnType::kFolderTree},
  };
  for (const auto& [text, type] : kNames) {
    if (name == text) return type;
  }
  throw UsageError("unknown column type '" + name +
                   "' (text, memo, password, url, name, folder, tree or skip)");
}

// --columns TYPE[=PROMPT],...: one item per column from the first on.
void ApplyColumns(CCsvImport& csv, const std::string& columnList) {
  // Example: "name,,password=PIN,skip" makes column 0 the entry name, leaves column 1 as guessed,
  // makes column 2 a password prompted "PIN" and excludes column 3; columns past the list keep
  // their guess.
  std::stringstream items(columnList);
  size_t column = 0;
  for (std::string item; std::getline(items, item, ','); ++column) {
    // More items than the file has columns is an error rather than being ignored.
    if (column >= csv.Columns().size())
      throw UserError("the file has only " + std::to_string(csv.Columns().size()) + " columns");
    size_t eq = item.find('=');
    std::string type = item.substr(0, eq);
    // The for-increment still runs on continue, so an empty item just moves on to the next column;
    // a "=PROMPT" after an empty type is ignored.
    if (type.empty()) continue;  // keep what was guessed
    if (type == "skip") {
      csv.Columns()[column].excluded = true;
      continue;
    }
    // Naming a type includes the column again even if the guess had excluded it.
    csv.Columns()[column].excluded = false;
    csv.SetColumnType(column, ColumnTypeFromName(type));
    // Without "=" the column keeps the prompt it already had.
    if (eq != std::string::npos) csv.Columns()[column].prompt = FromUtf8(item.substr(eq + 1));
  }
}

std::u16string SeparatorFromArgument(const std::string& text) {
  // "tab" or the two characters backslash-t give a tab; any other text, even several characters
  // long, is used as given.
  if (text == "tab" || text == "\\t") return u"\t";
  if (text.empty()) throw UsageError("empty separator");
  return FromUtf8(text);
}

// Imports SOURCE into FILE (or into the --into folder) and saves FILE only when the import
// succeeded.
int CmdImport(const Args& raw) {
  Arguments args(raw, {"--format", "--into", "--columns", "--separator", "--qualifier"},
                 {"--header", "--no-header", "--no-password"});
  args.ExpectPositional(2, 2);
  const std::filesystem::path source = args.Positional()[1];
  // An explicit --format skips detection; detection returning kImportNone stops the command.
  ImportFormat format = args.Value("--format") ? ImportFormatFromName(*args.Value("--format"))
                                               : DetectImportFormat(source);
  if (format == kImportNone) {
    throw UserError("cannot tell the format of \"" + source.string() + "\"; give --format");
  }
  // All option checks come before the document is opened, so misuse fails without asking for a
  // password.
  if (format != kImportCsv &&
      (args.Value("--columns") || args.Value("--separator") || args.Value("--qualifier") ||
       args.Flag("--header") || args.Flag("--no-header"))) {
    throw UsageError("--columns, --separator, --qualifier and --header go with csv only");
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec)) {
    throw UserError(ToUtf8(LoadString(xids::kEnterImportFile)) + " (" + source.string() + ")");
  }
  // Opened writable because the import is saved at the end.
  auto doc = OpenDocument(args.Positional()[0], false, args.Flag("--no-password"));
  CEntry* target = doc->GetRoot();
  if (std::optional<std::string> into = args.Value("--into")) {
    target = FindNode(*doc, *into);
    if (!target->IsFolder()) throw UserError("\"" + *into + "\" is not a folder");
  }

  CImportResult result;
  if (format == kImportCsv) {
    CCsvImport csv(source);
    // The file is loaded with guessed settings first; the options below only override single
    // fields of that guess.
    csv.GuessAndLoad();
    CCsvSettings settings = csv.Settings();
    if (auto separator = args.Value("--separator"))
      settings.separator = SeparatorFromArgument(*separator);
    if (auto qualifier = args.Value("--qualifier")) {
      std::u16string q = FromUtf8(*qualifier);
      if (*qualifier == "none") q.clear();
      if (q.size() > 1) throw UsageError("the qualifier is one character or none");
      // "none" or an empty value gives 0, i.e. no qualifier; otherwise the one character, e.g. "'"
      // gives the apostrophe.
      settings.qualifier = q.empty() ? 0 : q[0];
    }
    if (args.Flag("--header")) settings.header = true;
    // Applied after --header, so --no-header wins when both are given.
    if (args.Flag("--no-header")) settings.header = false;
    csv.SetSettings(settings);
    // The load error is read after SetSettings, so it reflects the settings as overridden.
    if (!csv.LoadError().empty()) throw UserError(ToUtf8(csv.LoadError()));
    // Column types are applied after the settings so they refer to the columns as loaded with
    // those settings.
    if (auto columns = args.Value("--columns")) ApplyColumns(csv, *columns);
    CImportBuilder builder(*doc, target);
    result = Finish(builder, csv.Import(builder));
  } else if (format == kImportKVault) {
    // A kvault source is another password file and needs its own password, read by OpenOtherFile.
    std::unique_ptr<CMainDoc> other = OpenOtherFile(source);
    CImportBuilder builder(*doc, target);
    result = Finish(builder, ImportPasswordFile(*other, builder));
  } else {
    result = RunFileImport(*doc, target, format, source);
  }
  // A failed result without a message gets a generic one naming SOURCE.
  if (!result.Ok()) {
    throw UserError(result.message.empty() ? "\"" + source.string() + "\" cannot be imported"
                                           : ToUtf8(result.message));
  }
  for (const std::u16string& note : result.notes)
    std::fprintf(stderr, "note: %s\n", ForErrors(ToUtf8(note)).c_str());
  SaveOrFail(*doc);
  OutLine("imported " + std::to_string(result.entries) + " entries and " +
          std::to_string(result.folders) + " folders");
  return kExitOk;
}

// Exports FILE, or a folder or entry of it, as text, csv, html, json or an encrypted kvault file,
// to -o OUT or standard output.
int CmdExport(const Args& raw) {
  Arguments args(raw, {"--format", "-o", "--scope", "--columns", "--encoding"},
                 {"--subfolders", "--overwrite", "--no-password"});
  args.ExpectPositional(1, 1);
  std::optional<std::string> format = args.Value("--format");
  const std::string formats = "text, csv, html, json or kvault";
  if (!format) throw UsageError("--format is required (" + formats + ")");
  CExportRequest request;
  // -1 stays only for json, which has no export format of its own.
  request.format = -1;  // json
  if (*format == "text") {
    request.format = kExportText;
  } else if (*format == "csv") {
    request.format = kExportCsv;
  } else if (*format == "html") {
    request.format = kExportHtml;
  } else if (*format == "kvault") {
    request.format = kExportKVault;
  } else if (*format != "json") {
    throw UsageError("unknown format '" + *format + "' (" + formats + ")");
  }
  const bool json = *format == "json";
  if (json && (args.Value("--scope") || args.Flag("--subfolders")))
    throw UsageError("json always holds the whole file");
  // Tested on request.format, which is still -1 for json, so json also rejects these options.
  if ((args.Value("--columns") || args.Value("--encoding")) && request.format != kExportCsv)
    throw UsageError("--columns and --encoding go with csv only");
  if (auto columns = args.Value("--columns")) {
    if (*columns == "prompt") {
      request.columnMode = kColumnsPromptAndContent;
    } else if (*columns == "unique") {
      request.columnMode = kColumnsUniqueHeaders;
    } else {
      throw UsageError("unknown column mode '" + *columns + "' (prompt or unique)");
    }
  }
  request.encoding = ExportEncoding::kUtf8;
  if (auto encoding = args.Value("--encoding")) {
    if (*encoding == "ansi") {
      request.encoding = ExportEncoding::kAnsi;
    } else if (*encoding == "unicode") {
      request.encoding = ExportEncoding::kUnicode;
    } else if (*encoding == "unicode-be") {
      request.encoding = ExportEncoding::kUnicodeBigEndian;
    } else if (*encoding == "utf8") {
      request.encoding = ExportEncoding::kUtf8;
    } else {
      throw UsageError("unknown encoding '" + *encoding + "' (ansi, unicode, unicode-be or utf8)");
    }
  }
  std::optional<std::string> out = args.Value("-o");
  if (request.format == kExportKVault && !out) throw UsageError("kvault needs -o OUT");
  if (args.Flag("--overwrite") && !out) throw UsageError("--overwrite goes with -o");
  // After this, json is told apart only by the json flag.
  if (json) request.format = kExportText;  // only its checks below are shared
  // A target that would be refused is refused before the password is asked
  // (and again when the file is written).
  if (out) {
    request.target = *out;
    request.replacePasswordFile = args.Flag("--overwrite");
    // Checked against FILE's path as given, before the document is opened.
    const std::u16string refusal = ExportTargetRefusal(args.Positional()[0], request);
    if (!refusal.empty()) {
      std::string message = ToUtf8(refusal);
      // For kvault over another password file the hint is appended with the final period dropped,
      // e.g. "...file." becomes "...file (use --overwrite)".
      if (request.format == kExportKVault &&
          ClassifyExportTarget(*out, args.Positional()[0]) == ExportTargetKind::kPasswordFile) {
        if (!message.empty() && message.back() == '.') message.pop_back();
        message += " (use --overwrite)";
      }
      throw UserError(message);
    }
  }

  // Opened with true, as the other commands that never save it do.
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  const CEntry* chosen = nullptr;
  if (std::optional<std::string> scope = args.Value("--scope")) {
    chosen = FindNode(*doc, *scope);
    // --subfolders takes effect only when the chosen node is a folder; an entry always gets
    // kScopeFolder. Without --scope, chosen stays null.
    request.scope =
        args.Flag("--subfolders") && chosen->IsFolder() ? kScopeSubfolders : kScopeFolder;
  } else if (args.Flag("--subfolders")) {
    throw UsageError("--subfolders goes with --scope");
  }

  if (json || request.format != kExportKVault) std::fputs(kUnencryptedWarning, stderr);
  // A kvault export is written by RunExport itself; -o is certain here from the check above.
  if (!json && request.format == kExportKVault) {
    std::u16string error;
    if (!RunExport(*doc, chosen, request, &error)) throw UserError(ToUtf8(error));
    return kExitOk;
  }
  SecureBytes bytes;
  size_t unmappable = 0;
  if (json) {
    std::string text;
    ExportJson(*doc, text);
    // The JSON text is copied into SecureBytes and the std::string is then wiped.
    bytes.assign(text.begin(), text.end());
    SecureWipe(text);
  } else {
    // Only csv with the ansi encoding can count characters that have no byte there.
    bytes = ExportContents(*doc, chosen, request, &unmappable);
  }
  if (unmappable > 0)
    std::fprintf(stderr,
                 "warning: %zu characters have no byte in the ANSI code page and became '?'\n",
                 unmappable);
  try {
    if (out) {
      // The document's own file may have been put at the target meanwhile.
      if (const std::u16string refusal = ExportTargetRefusal(doc->GetPath(), request);
          !refusal.empty())
        throw UserError(ToUtf8(refusal));
      WriteSecretFile(*out, bytes);
    } else {
      // Without -o the bytes go unchanged to standard output.
      Out(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  } catch (const PFileException& e) {
    // File errors from the write become user errors with the file exception's text.
    throw UserError(e.what());
  }
  return kExitOk;
}

// Lists the new and changed entries of OTHER and, with the flags, imports or overwrites them in
// FILE.
int CmdMerge(const Args& raw) {
  Arguments args(raw, {}, {"--import-new", "--overwrite-changed", "--no-password"});
  args.ExpectPositional(2, 2);
  const bool importNew = args.Flag("--import-new");
  const bool overwrite = args.Flag("--overwrite-changed");
  // FILE is opened writable only when a flag may change it.
  auto doc =
      OpenDocument(args.Positional()[0], !importNew && !overwrite, args.Flag("--no-password"));
  // FILE is opened first, so OTHER's password is the line read after it.
  std::unique_ptr<CMainDoc> other = OpenOtherFile(args.Positional()[1]);
  std::vector<CMergeRow> rows = CompareForMerge(*doc, *other);
  // Nothing new or changed prints the table's message and succeeds without saving.
  if (rows.empty()) {
    OutLine(ToUtf8(LoadString(xids::kNothingToMerge)));
    return kExitOk;
  }
  for (CMergeRow& row : rows) {
    // The flags set the operation; rows they do not match keep the operation CompareForMerge gave
    // them.
    if (row.state == kMergeNew && importNew) row.operation = kMergeImport;
    if (row.state == kMergeChanged && overwrite) row.operation = kMergeOverwrite;
    // Each row prints state, operation and path, tab-separated.
    OutLine(ToUtf8(LoadString(row.state == kMergeNew ? xids::kStateNew : xids::kStateChanged)) +
            "\t" +
            ToUtf8(LoadString(row.operation == kMergeImport      ? xids::kOperationImport
                              : row.operation == kMergeOverwrite ? xids::kOperationOverwrite
                                                                 : xids::kOperationNothing)) +
            "\t" + ToUtf8(row.path.view()));
  }
  // Without a flag the command only lists.
  if (!importNew && !overwrite) return kExitOk;
  CMergeResult result = ApplyMerge(*doc, *other, rows);
  if (!result.ok) throw UserError(ToUtf8(result.message));
  // FILE is saved only when at least one entry was imported or overwritten.
  if (result.imported + result.overwritten > 0) SaveOrFail(*doc);
  OutLine("imported " + std::to_string(result.imported) + ", overwritten " +
          std::to_string(result.overwritten));
  return kExitOk;
}

const CliCommand kInterchangeCommands[] = {
    {"import",
     "FILE SOURCE [--format csv|tresor|keepass-xml|ewallet|kvault] [--into PATH]\n"
     "      [--columns TYPE[=PROMPT],...] [--separator S] [--qualifier Q|none] "
     "[--header|--no-header]",
     "import another program's export or another password\nfile (format guessed when "
     "omitted; csv column TYPEs: text,\nmemo, password, url, name, folder, tree, skip; a kvault\n"
     "SOURCE's password follows on the next line)",
     CmdImport},
    {"export",
     "FILE --format text|csv|html|json|kvault [--scope PATH [--subfolders]] [-o OUT]\n"
     "      [--overwrite] [--columns prompt|unique] [--encoding ansi|unicode|unicode-be|utf8]",
     "write the file, a folder or an entry unencrypted (kvault:\nencrypted with the same "
     "master password); to standard\noutput without -o; never over FILE itself, over\n"
     "another password file (kvault) only with --overwrite",
     CmdExport},
    {"merge", "FILE OTHER [--import-new] [--overwrite-changed]",
     "list the entries of OTHER that are new or changed, and\nimport or overwrite them (OTHER's "
     "password follows on\nthe next line)",
     CmdMerge},
};

}  // namespace

std::span<const CliCommand> InterchangeCommands() {
  return kInterchangeCommands;
}

}  // namespace quillock::cli
