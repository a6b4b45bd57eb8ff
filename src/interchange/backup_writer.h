#pragma once
// Backup copies written after every successful save, to the targets of the
// file's options and of the application settings, with generations and
// read-only marking. A failing target never stops the others, and never
// fails the save: the failures are collected and reported once.
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "interchange/mobile_copy.h"

namespace quillock {

class CMainDoc;
class PSettingsStore;

namespace backup_ids {
constexpr uint32_t kCannotDelete = 20151;   // "Cannot delete %1."
constexpr uint32_t kCannotRename = 20152;   // "Cannot rename %1."
constexpr uint32_t kCannotSave = 20153;     // "Cannot save backup to %1."
constexpr uint32_t kErrorHeader = 20154;    // "Error writing backup files:\n\n"
constexpr uint32_t kInvalidPath = 20170;    // "Invalid Path: %1"
constexpr uint32_t kDefaultSuffix = 20306;  // "_Backup"
constexpr uint32_t kOnSyncFile = 20309;     // "Cannot write backup on synchronisatzion file: %1"
}  // namespace backup_ids

// One backup target, stored as one text of five fields each followed by a
// tab: path, computer name, generations (written only above 1), read-only
// ("1"/"0"), name suffix.
struct CBackupTarget {
  std::u16string path;      // a folder, or a file name ending in ".kvault"
  std::u16string computer;  // empty: every computer
  int generations = 0;      // copies to keep; 0 or 1: one
  bool readOnly = false;
  std::u16string suffix;  // appended to the file title

  // A new target: the suffix "_Backup" (string 20306).
  static CBackupTarget New();
  static CBackupTarget Parse(std::u16string_view text);
  std::u16string Format() const;
  friend bool operator==(const CBackupTarget&, const CBackupTarget&) = default;
};

struct CBackupEnvironment {
  std::u16string computerName;
  // The time generations are judged by (default: now).
  std::optional<std::filesystem::file_time_type> now;
  CopyFileWriter writer;
  static CBackupEnvironment Local();
};

// The file a target names for the document (its folder and name rules);
// nothing with *report set when the target is unusable, nothing with an
// empty report when it is silently skipped (other computer, the document
// itself).
std::optional<std::filesystem::path> BackupFileFor(const CMainDoc& doc, const CBackupTarget& target,
                                                   std::u16string_view computerName,
                                                   std::u16string* report);

// The all-files targets of the application settings: "Settings"/"BackupCount"
// and "Backup0", "Backup1", ... (at most kMaxAppBackupTargets).
constexpr int kMaxAppBackupTargets = 32;
std::vector<std::u16string> ReadAppBackupTargets(const PSettingsStore& settings);

// The name of generation k of a backup file (k = 0: the file itself): "~k"
// before the extension.
std::filesystem::path GenerationName(const std::filesystem::path& file, int k);

// Writes every backup of the document: first the targets of its file
// options, then appTargets. Nothing for a document without a path. Returns
// the reports of what failed.
std::vector<std::u16string> WriteBackups(
    const CMainDoc& doc, std::span<const std::u16string> appTargets,
    const CBackupEnvironment& env = CBackupEnvironment::Local());

// The one message for the reports: "Error writing backup files:\n\n", the
// first ten each ended by a line feed, "...\n" when there were more. Empty
// when there were none.
std::u16string BackupReportMessage(const std::vector<std::u16string>& reports);

}  // namespace quillock
