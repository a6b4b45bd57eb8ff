// quillock-cli: synchronisation with the mobile copies, mobile copies and backups.
#include <cstdio>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/terminal_output.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "interchange/backup_writer.h"
#include "interchange/local_system.h"
#include "interchange/mobile_copy.h"
#include "interchange/sync_engine.h"

namespace quillock::cli {
namespace {

// String-table IDs; Text() loads them for the error messages of CmdSync.
constexpr uint32_t kOnlyFromMainFile =
    20288;                             // "Synchronization can only be started from the main file."
constexpr uint32_t kNoCopies = 20289;  // "This files does not synchronize with mobile copies.\n"

std::string Text(uint32_t id) {
  std::string text = ToUtf8(LoadString(id));
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The label printed before each log line; any category not listed, hints included, prints as
// "hint".
const char* CategoryName(int category) {
  switch (category) {
    case kSyncLogToMain:
      return "to-main";
    case kSyncLogToCopy:
      return "to-copy";
    case kSyncLogConflict:
      return "conflict";
    case kSyncLogDeleteInCopy:
      return "delete";
    case kSyncLogError:
      return "error";
    default:
      return "hint";
  }
}

std::unique_ptr<PSettingsStore> OpenSettings() {
  return std::make_unique<PSettingsStore>(ChooseSettingsLocation().settings);
}

// The backups of a successful save; failures go to stderr, once. True when
// every backup was written.
bool WriteBackupsAfterSave(const CMainDoc& doc, const PSettingsStore& settings) {
  // BackupReportMessage joins all failure reports into one text, so stderr gets a single message
  // however many targets failed.
  const std::vector<std::u16string> reports =
      WriteBackups(doc, ReadAppBackupTargets(settings), CBackupEnvironment::Local());
  if (reports.empty()) return true;
  std::fprintf(stderr, "%s", ToUtf8(BackupReportMessage(reports)).c_str());
  return false;
}

// Synchronises the main file with every recorded mobile copy, prints the log per copy, then saves
// the main file if the session left it modified.
int CmdSync(const Args& raw) {
  Arguments args(raw, {}, {"--no-password"});
  args.ExpectPositional(1, 1);
  // The second argument is false because the session and the final step may save the document.
  auto doc = OpenDocument(args.Positional()[0], false, args.Flag("--no-password"));
  if (doc->IsMobileCopy()) throw UserError(Text(kOnlyFromMainFile));
  if (doc->GetSyncRecords().empty()) throw UserError(Text(kNoCopies));
  std::unique_ptr<PSettingsStore> settings = OpenSettings();
  CSyncEnvironment env = CSyncEnvironment::Local();
  // Each save of the main file during the session also writes the backups; a failed backup is
  // reported but does not turn the save into a failure. The lambda captures settings by reference,
  // which stays valid because both are locals of this function.
  env.saveMain = [&](CMainDoc& main) {
    if (!main.Save()) return false;
    WriteBackupsAfterSave(main, *settings);
    return true;
  };
  CSyncSession session(*doc, env);
  session.SynchroniseAll();
  bool failed = false;
  // Each copy prints its path, then its log lines indented by two spaces.
  for (const auto& record : doc->GetSyncRecords()) {
    OutLine(ToUtf8(record->GetPath().view()));
    const CSyncLog& log = session.Log(*record);
    for (const CSyncLogLine& line : log) {
      OutLine("  " + std::string(CategoryName(line.category)) + ": " + ToUtf8(line.text));
      failed = failed || line.category == kSyncLogError;
    }
    // The status is shown when a copy logged nothing or could not be reached; an unreachable copy
    // counts as a failure.
    if (log.empty() || !record->m_available) {
      OutLine("  " + ToUtf8(record->m_status));
      failed = failed || !record->m_available;
    }
  }
  // Session-wide lines are printed unindented and each one marks the run failed, whatever its
  // category.
  for (const CSyncLogLine& line : session.SessionLog()) {
    OutLine(std::string(CategoryName(line.category)) + ": " + ToUtf8(line.text));
    failed = true;
  }
  // The same callback is used so the final save writes backups too.
  if (doc->IsModified() && !env.saveMain(*doc)) {
    throw UserError("\"" + doc->GetPath().string() + "\" cannot be saved");
  }
  // Any error line, unreachable copy or session line gives the user-error status even though the
  // run completed.
  return failed ? kExitUserError : kExitOk;
}

// Writes a plain or synchronising copy of a main file, optionally with the program files and
// portable settings beside it.
int CmdCopy(const Args& raw) {
  Arguments args(raw, {}, {"--sync", "--with-program", "--overwrite", "--no-password"});
  args.ExpectPositional(2, 2);
  const std::string source = args.Positional()[0];
  // An existing folder as TARGET gets the source's file name appended, e.g. "copy data.file
  // /mnt/stick" writes /mnt/stick/data.file.
  std::filesystem::path target = std::filesystem::absolute(args.Positional()[1]);
  std::error_code error;
  // The error_code forms make a failed query count as false instead of throwing.
  const bool intoFolder = std::filesystem::is_directory(target, error);
  if (intoFolder) target /= std::filesystem::path(source).filename();
  // The program is looked for beside this tool (where both are installed).
  std::unique_ptr<PSettingsStore> settings;
  const std::filesystem::path program = ProgramDir() / "quillock";
  // The program checks run before the document is opened, so a missing program stops the command
  // before any password is read.
  if (args.Flag("--with-program")) {
    if (ChooseSettingsLocation().portable) throw UserError(Text(copy_ids::kAlreadyMobile));
    if (!std::filesystem::is_regular_file(program, error)) {
      throw UserError(Text(copy_ids::kCannotCopyProgram) + " \"" + program.string() +
                      "\" not found");
    }
    settings = OpenSettings();
  }
  // Only --sync opens the document writable, because only that path saves it after writing the
  // copy.
  auto doc = OpenDocument(source, !args.Flag("--sync"), args.Flag("--no-password"));
  if (doc->IsMobileCopy()) throw UserError(Text(copy_ids::kOnlyFromMainFile));
  if (std::filesystem::exists(target, error) && !args.Flag("--overwrite")) {
    throw UserError("\"" + target.string() + "\" already exists (use --overwrite)");
  }
  // Compared as absolute paths, so a copy onto the file itself is refused even with --overwrite.
  if (std::filesystem::absolute(doc->GetPath()) == target) {
    throw UserError("the copy cannot replace the file itself");
  }
  try {
    if (args.Flag("--sync")) {
      WriteMobileCopy(*doc, target, nullptr, LocalComputerName());
      // The main file is saved after the copy is written; a failed save throws although the copy
      // already exists.
      if (!doc->Save()) throw UserError("\"" + doc->GetPath().string() + "\" cannot be saved");
    } else {
      WritePlainCopy(*doc, target);
    }
  } catch (const CDocumentException& e) {
    throw UserError(Text(copy_ids::kCannotCreateFile) + " " + e.what());
  }
  if (settings) {
    std::string reason = "the settings cannot be written";
    // The default reason stands when WriteMobileSettings fails; CopyProgramFiles may replace it
    // with its own.
    if (!CopyProgramFiles(ProgramFilesOf(program), target.parent_path(), &reason) ||
        !WriteMobileSettings(*settings, target.parent_path())) {
      throw UserError(Text(copy_ids::kCannotCopyProgram) + " " + reason);
    }
  }
  OutLine(Text(copy_ids::kCopied));
  return kExitOk;
}

// Writes the configured backups of the file as it is on disk, without saving; any failed target
// gives the user-error status.
int CmdBackup(const Args& raw) {
  Arguments args(raw, {}, {"--no-password"});
  args.ExpectPositional(1, 1);
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  std::unique_ptr<PSettingsStore> settings = OpenSettings();
  return WriteBackupsAfterSave(*doc, *settings) ? kExitOk : kExitUserError;
}

const CliCommand kCommands[] = {
    {"sync", "FILE",
     "synchronise the main file with its mobile copies\n(reads the password once, prints the log)",
     CmdSync},
    {"copy", "FILE TARGET [--sync] [--with-program] [--overwrite]",
     "write a mobile copy into the folder or file TARGET;\n--sync connects it for "
     "synchronisation, --with-program\nputs the program and a portable kvault.ini beside it",
     CmdCopy},
    {"backup", "FILE", "write the configured backups of the file now", CmdBackup},
};

}  // namespace

std::span<const CliCommand> SyncCommands() {
  return kCommands;
}

}  // namespace quillock::cli
