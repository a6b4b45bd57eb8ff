#pragma once
// The settings store: sections with string, integer and binary values, kept in
// an INI file (framework/ini_file.h describes the layout).
//
// Where the settings live:
//   - per user: $XDG_CONFIG_HOME/Tarnwick/Quillock 4.ini (by default
//     ~/.config/Tarnwick/Quillock 4.ini), the position file pos.ini beside it;
//   - a portable copy: the initialisation file named by the environment value
//     KVAULTINI, or else "kvault.ini" in the program's folder when that file
//     exists (a mobile copy writes it there); pos.ini beside it.
//
// Every write goes to the file at once, as with a registry: the file is read
// again when another process changed it, the change is applied, and the file
// is replaced as a whole (temporary file, then rename), under a lock file so
// that two running copies never lose each other's values. A crash never
// leaves a half-written file. A Batch collects many writes into one save.
//
// Integers are written in decimal; reading accepts signed and unsigned 32-bit
// decimal texts (a mobile copy writes numbers unsigned). Binary values use the
// structure notation with a "<key>_Size" companion key.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ini_file.h"

namespace quillock {

class PSettingsStore {
 public:
  // A store in memory only (nothing is written anywhere).
  PSettingsStore();
  // A store in the file; the file and its folder are created at the first write.
  explicit PSettingsStore(std::filesystem::path file);
  ~PSettingsStore();
  PSettingsStore(const PSettingsStore&) = delete;
  PSettingsStore& operator=(const PSettingsStore&) = delete;

  const std::filesystem::path& path() const { return m_path; }

  std::optional<std::u16string> FindString(std::u16string_view section,
                                           std::u16string_view key) const;
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue = {}) const;
  // The default when the key is absent or holds no 32-bit number.
  int32_t GetInt(std::u16string_view section, std::u16string_view key, int32_t defaultValue) const;
  // Nothing when the key is absent or its value is damaged.
  std::optional<std::vector<uint8_t>> GetBinary(std::u16string_view section,
                                                std::u16string_view key) const;
  bool HasKey(std::u16string_view section, std::u16string_view key) const;

  // Writes return false when the file could not be saved (the value is kept
  // in memory for this run all the same).
  bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool WriteInt(std::u16string_view section, std::u16string_view key, int32_t value);
  bool WriteBinary(std::u16string_view section, std::u16string_view key,
                   std::span<const uint8_t> bytes);
  // Removing a key removes a binary value's "_Size" key as well.
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  bool DeleteSection(std::u16string_view section);

  std::vector<std::u16string> Sections() const;
  // Section names below "parent\": the sub keys of a registry key.
  std::vector<std::u16string> SubSections(std::u16string_view parent) const;
  std::vector<std::u16string> Keys(std::u16string_view section) const;

  // Writes every value of this store into target, leaving out the sections
  // named in excludedSections (a mobile copy's settings file leaves out
  // "Recent File List"); values are copied as they are stored, binary values
  // with their "_Size" keys. One save of the target.
  bool CopyTo(PSettingsStore& target, std::span<const std::u16string_view> excludedSections) const;

  // Removes the file (and its lock file); the store is empty afterwards.
  bool Erase();

  // Holds the writes made while it lives and saves them once at its end.
  class Batch {
   public:
    explicit Batch(PSettingsStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Saves now; false when that failed. The batch then ends.
    bool Commit();

   private:
    PSettingsStore* m_store;
  };

 private:
  struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
  };
  class FileLock;

  void RefreshLocked() const;
  template <typename Change>
  bool Modify(Change change);
  bool SaveLocked();
  FileStamp Stamp() const;

  std::filesystem::path m_path;
  mutable std::recursive_mutex m_mutex;
  mutable IniDocument m_doc;
  mutable FileStamp m_stamp;
  int m_batchDepth = 0;
  bool m_batchDirty = false;
  std::unique_ptr<FileLock> m_batchLock;
};

// --- Where the settings live ----------------------------------------------------

// $XDG_CONFIG_HOME/Tarnwick/Quillock 4.ini, XDG_CONFIG_HOME defaulting to ~/.config.
std::filesystem::path PerUserSettingsFile();

struct SettingsLocation {
  std::filesystem::path settings;   // the settings file
  std::filesystem::path positions;  // pos.ini beside it
  bool portable = false;
};

// A portable settings file when there is one (KVAULTINI, else kvault.ini in
// the program folder when it exists), otherwise the per-user file.
SettingsLocation ChooseSettingsLocation();

// The stores the program uses; in memory until the program opens its files.
PSettingsStore& AppSettings();
void SetAppSettings(std::shared_ptr<PSettingsStore> store);

// Opens the stores at the chosen place: the application's settings and the
// position file (framework/positions.h). With a portable file, the path
// variable KVAULTINI names it. Returns the location.
SettingsLocation OpenAppSettings();

// Uninstall: removes the per-user settings file, and its "Tarnwick" folder
// when that is empty then.
bool RemovePerUserSettings();

}  // namespace quillock
