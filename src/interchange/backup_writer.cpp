/*
 * Writes backup copies of a saved document to the targets stored in its file options and in the
 * application settings. Each target text is parsed into a CBackupTarget, BackupFileFor resolves it
 * to a file for this computer or skips it, and older copies are rotated into "~k" names when
 * generations are kept. The document is serialized once and the same bytes go to every target. A
 * target that fails adds a report text and the loop goes on; BackupReportMessage joins the reports
 * into one message.
 */
#include "interchange/backup_writer.h"

#include <sys/stat.h>

#include <algorithm>

#include "framework/format.h"
#include "framework/ini_file.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "interchange/local_system.h"
#include "model/main_doc.h"

namespace quillock {
namespace {

constexpr std::u16string_view kExtension = u".kvault";
constexpr size_t kReportLimit = 10;

// An empty piece after the last tab is dropped, so "a\tb\t" gives two fields and "a\t\tb" gives
// three, the middle one empty; an empty text gives none.
std::vector<std::u16string_view> SplitTabs(std::u16string_view text) {
  std::vector<std::u16string_view> fields;
  size_t start = 0;
  while (start <= text.size()) {
    size_t tab = text.find(u'\t', start);
    if (tab == std::u16string_view::npos) {
      if (start < text.size()) fields.push_back(text.substr(start));
      break;
    }
    fields.push_back(text.substr(start, tab - start));
    start = tab + 1;
  }
  return fields;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  return text.size() >= tail.size() &&
         EqualsIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

std::u16string Report(uint32_t id, const std::filesystem::path& path) {
  return FormText(id, "%s", FromFsPath(path));
}

// Does nothing when stat fails. The other permission bits stay: making writable adds only the
// owner's write bit, while making read-only clears the write bits of owner, group and others.
void SetWritable(const std::filesystem::path& path, bool writable) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return;
  mode_t mode = info.st_mode & 07777;
  mode = writable ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(0222));
  ::chmod(path.c_str(), mode);
}

// Moves the older generations on: name~(G-1) goes, name~k becomes name~(k+1).
void Rotate(const std::filesystem::path& file, int generations,
            std::vector<std::u16string>& reports) {
  std::error_code error;
  const std::filesystem::path oldest = GenerationName(file, generations - 1);
  // The oldest generation goes first so no rename below lands on an existing name; it is made
  // writable because backups may be left read-only.
  if (std::filesystem::exists(oldest, error)) {
    SetWritable(oldest, true);
    if (!std::filesystem::remove(oldest, error))
      reports.push_back(Report(backup_ids::kCannotDelete, oldest));
  }
  // Renames run from the highest index down so each target name is already free: with 3
  // generations, ~1 becomes ~2, then the file itself (k = 0) becomes ~1.
  for (int k = generations - 2; k >= 0; --k) {
    const std::filesystem::path from = GenerationName(file, k);
    if (!std::filesystem::exists(from, error)) continue;
    std::filesystem::rename(from, GenerationName(file, k + 1), error);
    if (error) reports.push_back(Report(backup_ids::kCannotRename, from));
  }
}

}  // namespace

CBackupTarget CBackupTarget::New() {
  CBackupTarget target;
  target.suffix = LoadString(backup_ids::kDefaultSuffix);
  return target;
}

// The resize to five turns absent trailing fields into empty ones. Trailing slashes and
// backslashes are cut, but a one-character path such as "/" is kept.
CBackupTarget CBackupTarget::Parse(std::u16string_view text) {
  CBackupTarget target;
  std::vector<std::u16string_view> fields = SplitTabs(text);
  fields.resize(5);
  target.path = std::u16string(fields[0]);
  while (!target.path.empty() && (target.path.back() == u'\\' || target.path.back() == u'/') &&
         target.path.size() > 1) {
    target.path.pop_back();
  }
  target.computer = std::u16string(fields[1]);
  int generations = 0;
  // Only leading digits count, each step capped at 9999: "12x" gives 12, an empty or non-numeric
  // field gives 0.
  for (char16_t c : fields[2]) {
    if (c < u'0' || c > u'9') break;
    generations = std::min(generations * 10 + (c - u'0'), 9999);
  }
  target.generations = generations;
  target.readOnly = fields[3] == u"1";
  target.suffix = std::u16string(fields[4]);
  return target;
}

std::u16string CBackupTarget::Format() const {
  std::u16string text = path + u'\t' + computer + u'\t';
  // A count of 0 or 1 leaves the field empty, which Parse reads back as 0; both mean a single
  // copy.
  if (generations > 1) {
    std::string digits = std::to_string(generations);
    text.append(digits.begin(), digits.end());
  }
  text += u'\t';
  text += readOnly ? u"1" : u"0";
  text += u'\t';
  text += suffix;
  text += u'\t';
  return text;
}

CBackupEnvironment CBackupEnvironment::Local() {
  CBackupEnvironment env;
  env.computerName = LocalComputerName();
  env.writer = DefaultCopyWriter();
  return env;
}

std::vector<std::u16string> ReadAppBackupTargets(const PSettingsStore& settings) {
  std::vector<std::u16string> targets;
  // The count is clamped to 0..kMaxAppBackupTargets; empty texts are skipped, so fewer targets
  // than the count can come back.
  const int count =
      std::clamp(settings.GetInt(u"Settings", u"BackupCount", 0), 0, kMaxAppBackupTargets);
  for (int i = 0; i < count; ++i) {
    const std::string key = "Backup" + std::to_string(i);
    std::u16string text = settings.GetString(u"Settings", std::u16string(key.begin(), key.end()));
    if (!text.empty()) targets.push_back(std::move(text));
  }
  return targets;
}

std::filesystem::path GenerationName(const std::filesystem::path& file, int k) {
  if (k == 0) return file;
  // For "dir/a.kvault" and k = 2 this gives "dir/a~2.kvault".
  std::filesystem::path name = file.parent_path() / file.stem();
  name += "~" + std::to_string(k);
  name += file.extension();
  return name;
}

std::optional<std::filesystem::path> BackupFileFor(const CMainDoc& doc, const CBackupTarget& target,
                                                   std::u16string_view computerName,
                                                   std::u16string* report) {
  if (report) report->clear();
  // An empty computer name matches every computer; any other is compared without case.
  if (!target.computer.empty() && !EqualsIgnoringCase(target.computer, computerName)) {
    return std::nullopt;
  }
  const std::u16string expanded = ExpandPath(target.path);
  std::filesystem::path file = ToFsPath(expanded);
  std::error_code error;
  // An existing folder gets the document's file name; anything else, an empty path included, must
  // end in ".kvault" in any case or is reported invalid.
  if (!expanded.empty() && std::filesystem::is_directory(file, error)) {
    file /= doc.GetPath().filename();
  } else if (!EndsWithNoCase(expanded, kExtension)) {
    if (report) *report = FormText(backup_ids::kInvalidPath, "%s", target.path);
    return std::nullopt;
  }
  // The suffix goes before the extension unless the title already ends with it: "a.kvault" with
  // "_Backup" becomes "a_Backup.kvault", and a second pass leaves that unchanged.
  if (!target.suffix.empty()) {
    const std::u16string title = FromFsPath(file.stem());
    if (!EndsWithNoCase(title, target.suffix)) {
      std::filesystem::path renamed = file.parent_path() / ToFsPath(title + target.suffix);
      renamed += file.extension();
      file = renamed;
    }
  }
  if (std::filesystem::weakly_canonical(file, error) ==
      std::filesystem::weakly_canonical(doc.GetPath(), error)) {
    return std::nullopt;
  }
  // A synchronisation copy registered for this computer at the same place would be overwritten, so
  // that target is reported instead.
  for (const auto& record : doc.GetSyncRecords()) {
    if (!EqualsIgnoringCase(record->GetComputerName().view(), computerName)) continue;
    const std::filesystem::path copy = ToFsPath(record->GetPath().view());
    if (std::filesystem::weakly_canonical(copy, error) ==
        std::filesystem::weakly_canonical(file, error)) {
      if (report) *report = Report(backup_ids::kOnSyncFile, file);
      return std::nullopt;
    }
  }
  return file;
}

std::vector<std::u16string> WriteBackups(const CMainDoc& doc,
                                         std::span<const std::u16string> appTargets,
                                         const CBackupEnvironment& env) {
  std::vector<std::u16string> reports;
  if (doc.GetPath().empty()) return reports;
  std::vector<CBackupTarget> targets;
  for (const SecureString& text : doc.GetFileOptions().GetBackupTargetTexts()) {
    targets.push_back(CBackupTarget::Parse(text.view()));
  }
  for (const std::u16string& text : appTargets) targets.push_back(CBackupTarget::Parse(text));
  if (targets.empty()) return reports;

  // One moment for the whole save, so every generation decision uses the same time.
  const auto now = env.now.value_or(std::filesystem::file_time_type::clock::now());
  const CopyFileWriter writer = env.writer ? env.writer : DefaultCopyWriter();
  // Serialized on the first target actually written and reused for the rest; when every target is
  // skipped, the document is never serialized.
  std::optional<std::vector<uint8_t>> bytes;
  for (const CBackupTarget& target : targets) {
    std::u16string report;
    std::optional<std::filesystem::path> file =
        BackupFileFor(doc, target, env.computerName, &report);
    if (!file) {
      if (!report.empty()) reports.push_back(std::move(report));
      continue;
    }
    std::error_code error;
    if (target.generations > 1) {
      const bool exists = std::filesystem::exists(*file, error);
      // An existing copy written less than an hour ago, and not in the future, is overwritten
      // without rotating: at 10:30 a copy from 10:00 is replaced, one from 9:00 moves to ~1. An
      // unreadable time counts as old.
      const auto written = exists ? std::filesystem::last_write_time(*file, error) : now;
      const bool recent =
          exists && !error && now - written < std::chrono::hours(1) && now >= written;
      if (!recent) Rotate(*file, target.generations, reports);
    }
    // Made writable first so a copy left read-only by an earlier backup can be overwritten.
    SetWritable(*file, true);
    try {
      if (!bytes) bytes = doc.WriteToBytes();
      writer(*file, *bytes);
    } catch (const std::exception&) {
      // The file stays writable after a failed write, and the loop goes on with the next target.
      reports.push_back(Report(backup_ids::kCannotSave, *file));
      continue;
    }
    SetWritable(*file, !target.readOnly);
  }
  return reports;
}

std::u16string BackupReportMessage(const std::vector<std::u16string>& reports) {
  if (reports.empty()) return {};
  std::u16string message = LoadString(backup_ids::kErrorHeader);
  // At most kReportLimit reports are listed: twelve reports give ten lines followed by "...\n".
  for (size_t i = 0; i < reports.size() && i < kReportLimit; ++i) {
    message += reports[i];
    message += u'\n';
  }
  if (reports.size() > kReportLimit) message += u"...\n";
  return message;
}

}  // namespace quillock
