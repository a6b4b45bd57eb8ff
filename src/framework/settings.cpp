/*
 * Keeps settings in an INI file shared by running processes, with an in-memory IniDocument as a
 * cache. Reads lock the recursive mutex and call RefreshLocked, which re-parses the file only when
 * its stat stamp changed, and then query the document. Writes go through Modify: take the lock
 * file, refresh, apply the change, replace the file atomically and record the new stamp. A Batch
 * holds the mutex and the lock file from its construction to its Commit, so writes in between only
 * change the document and are saved once. The process-wide store sits behind AppSettings and is
 * swapped by SetAppSettings or OpenAppSettings.
 */
#include "framework/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "framework/number_text.h"
#include "framework/paths.h"
#include "framework/positions.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;  // larger files are read up to here

std::filesystem::path LockPath(const std::filesystem::path& file) {
  std::filesystem::path lock = file;
  lock += ".lock";
  return lock;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing or unreadable file gives an empty text, which parses as an empty document.
  if (fd < 0) return {};
  std::string bytes;
  char buffer[65536];
  // The loop stops only once the limit is reached, so up to one 64 KiB buffer beyond it can be
  // appended; the resize below cuts that back.
  while (bytes.size() < kMaxFileBytes) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (bytes.size() > kMaxFileBytes) bytes.resize(kMaxFileBytes);
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Replaces the file as a whole: a temporary file in the same folder, flushed
// to the disk, then renamed over the old one.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  std::filesystem::path folder = path.parent_path();
  // Errors from creating the folder are ignored; if the folder is still missing, mkstemp fails and
  // false is returned.
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  std::string pattern = path.string() + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // close runs even when an earlier step failed, so the descriptor is always released, and a
  // failing close also fails the save.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(pattern.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(pattern.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself durable; its failure is ignored because the new
  // file is already in place.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

// An exclusive lock on "<file>.lock" while a process reads, changes and writes
// the file. Without a usable lock file the write goes ahead unlocked.
class PSettingsStore::FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file) {
    if (file.empty()) return;
    std::error_code error;
    // The folder is created first so that the lock file can exist before the settings file has
    // ever been written.
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), error);
    m_fd = ::open(LockPath(file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd >= 0) {
      // Blocks until the lock is free and retries when a signal interrupts the wait; any other
      // flock failure leaves the write unlocked.
      while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int m_fd = -1;
};

PSettingsStore::PSettingsStore() = default;

PSettingsStore::PSettingsStore(std::filesystem::path file) : m_path(std::move(file)) {}

PSettingsStore::~PSettingsStore() = default;

PSettingsStore::FileStamp PSettingsStore::Stamp() const {
  FileStamp stamp;
  struct stat info {};
  // A missing file gives the default stamp, which equals the initial m_stamp, so nothing is parsed
  // until the file exists.
  if (m_path.empty() || ::stat(m_path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = static_cast<uint64_t>(info.st_size);
  // Whole nanoseconds, e.g. 12 s and 5 ns give 12000000005.
  stamp.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

void PSettingsStore::RefreshLocked() const {
  // During a batch the document holds unsaved changes over an already read and locked file, so
  // re-reading would discard them.
  if (m_path.empty() || m_batchDepth > 0) return;
  FileStamp now = Stamp();
  if (now == m_stamp) return;
  m_doc = now.exists ? IniDocument::Parse(ReadFileBytes(m_path)) : IniDocument();
  m_stamp = now;
}

bool PSettingsStore::SaveLocked() {
  if (m_path.empty()) return true;
  bool ok = WriteFileAtomically(m_path, m_doc.Serialize());
  // The stamp is taken even when the save failed; it then matches the old file, so the unsaved
  // change stays in memory until another process changes the file.
  m_stamp = Stamp();
  return ok;
}

template <typename Change>
bool PSettingsStore::Modify(Change change) {
  // The mutex is recursive because a thread that holds a Batch calls writes, which lock it again.
  std::lock_guard lock(m_mutex);
  if (m_batchDepth > 0) {
    change(m_doc);
    m_batchDirty = true;
    // Inside a batch, true only means the change was recorded; the outermost Batch saves it.
    return true;
  }
  // Lock, re-read, change and save happen in this order, so a value another process wrote since
  // the last read is kept rather than overwritten.
  FileLock fileLock(m_path);
  RefreshLocked();
  change(m_doc);
  return SaveLocked();
}

std::optional<std::u16string> PSettingsStore::FindString(std::u16string_view section,
                                                         std::u16string_view key) const {
  std::lock_guard lock(m_mutex);
  RefreshLocked();
  const std::u16string* value = m_doc.Find(section, key);
  if (!value) return std::nullopt;
  return *value;
}

std::u16string PSettingsStore::GetString(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view defaultValue) const {
  return FindString(section, key).value_or(std::u16string(defaultValue));
}

int32_t PSettingsStore::GetInt(std::u16string_view section, std::u16string_view key,
                               int32_t defaultValue) const {
  std::optional<std::u16string> text = FindString(section, key);
  if (!text) return defaultValue;
  return ParseDwordText(*text).value_or(defaultValue);
}

std::optional<std::vector<uint8_t>> PSettingsStore::GetBinary(std::u16string_view section,
                                                              std::u16string_view key) const {
  std::lock_guard lock(m_mutex);
  RefreshLocked();
  const std::u16string* value = m_doc.Find(section, key);
  if (!value) return std::nullopt;
  std::optional<std::size_t> size;
  // The length comes from the "<key>_Size" companion when present; a damaged or negative length
  // makes the value unreadable, and without a companion ParseIniBinary gets no length.
  if (const std::u16string* sizeText = m_doc.Find(section, IniBinarySizeKey(key))) {
    std::optional<int32_t> parsed = ParseDwordText(*sizeText);
    if (!parsed || *parsed < 0) return std::nullopt;
    size = static_cast<std::size_t>(*parsed);
  }
  return ParseIniBinary(*value, size);
}

bool PSettingsStore::HasKey(std::u16string_view section, std::u16string_view key) const {
  return FindString(section, key).has_value();
}

bool PSettingsStore::WriteString(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view value) {
  return Modify([&](IniDocument& doc) { doc.Set(section, key, value); });
}

bool PSettingsStore::WriteInt(std::u16string_view section, std::u16string_view key, int32_t value) {
  return WriteString(section, key, Decimal(value));
}

bool PSettingsStore::WriteBinary(std::u16string_view section, std::u16string_view key,
                                 std::span<const uint8_t> bytes) {
  return Modify([&](IniDocument& doc) {
    // Both keys change in one Modify, so the value and its length are saved in the same file
    // replacement.
    doc.Set(section, IniBinarySizeKey(key), Decimal(static_cast<int64_t>(bytes.size())));
    doc.Set(section, key, FormatIniBinary(bytes));
  });
}

bool PSettingsStore::DeleteKey(std::u16string_view section, std::u16string_view key) {
  return Modify([&](IniDocument& doc) {
    const std::u16string* value = doc.Find(section, key);
    // The companion is removed only when the stored value parses as binary, so a plain string
    // leaves a "<key>_Size" key untouched.
    if (value && ParseIniBinary(*value)) doc.Remove(section, IniBinarySizeKey(key));
    doc.Remove(section, key);
  });
}

bool PSettingsStore::DeleteSection(std::u16string_view section) {
  return Modify([&](IniDocument& doc) { doc.RemoveSection(section); });
}

std::vector<std::u16string> PSettingsStore::Sections() const {
  std::lock_guard lock(m_mutex);
  RefreshLocked();
  return m_doc.Sections();
}

std::vector<std::u16string> PSettingsStore::SubSections(std::u16string_view parent) const {
  std::vector<std::u16string> children;
  std::u16string prefix(parent);
  prefix += u'\\';
  // With parent "A" and sections "A", "A\B\C" and "a\b": "A" is too short, "A\B\C" gives "B", and
  // "a\b" gives "b", a case-insensitive duplicate, so the result is just "B".
  for (const std::u16string& name : Sections()) {
    if (name.size() <= prefix.size() ||
        !EqualsIgnoringCase(std::u16string_view(name).substr(0, prefix.size()), prefix))
      continue;
    std::u16string child = name.substr(prefix.size());
    child = child.substr(0, child.find(u'\\'));
    bool known = false;
    for (const std::u16string& existing : children)
      known = known || EqualsIgnoringCase(existing, child);
    if (!known && !child.empty()) children.push_back(child);
  }
  return children;
}

std::vector<std::u16string> PSettingsStore::Keys(std::u16string_view section) const {
  std::lock_guard lock(m_mutex);
  RefreshLocked();
  return m_doc.Keys(section);
}

bool PSettingsStore::CopyTo(PSettingsStore& target,
                            std::span<const std::u16string_view> excludedSections) const {
  IniDocument source;
  {
    std::lock_guard lock(m_mutex);
    RefreshLocked();
    // The source is copied under its own mutex, which is released before the target's Batch locks,
    // so the two stores' mutexes are never held together.
    source = m_doc;
  }
  Batch batch(target);
  for (const std::u16string& section : source.Sections()) {
    bool excluded = false;
    for (std::u16string_view name : excludedSections)
      excluded = excluded || EqualsIgnoringCase(name, section);
    if (excluded) continue;
    // Each key is copied as its stored string, so binary values travel with their "_Size" keys
    // unchanged.
    for (const std::u16string& key : source.Keys(section))
      target.WriteString(section, key, *source.Find(section, key));
  }
  return batch.Commit();
}

bool PSettingsStore::Erase() {
  std::lock_guard lock(m_mutex);
  m_doc = IniDocument();
  if (m_path.empty()) return true;
  bool ok;
  {
    FileLock fileLock(m_path);
    std::error_code error;
    std::filesystem::remove(m_path, error);
    // A file that is already gone is not an error for std::filesystem::remove, so it counts as
    // success.
    ok = !error;
    m_stamp = Stamp();
  }
  std::error_code error;
  // The lock file is removed after the block has released the lock; the result of that removal
  // does not affect the return value.
  std::filesystem::remove(LockPath(m_path), error);
  return ok;
}

PSettingsStore::Batch::Batch(PSettingsStore& store) : m_store(&store) {
  // The mutex stays locked until Commit, so other threads wait for the whole batch.
  m_store->m_mutex.lock();
  // Only the outermost batch takes the file lock and re-reads the file; nested batches share both.
  if (m_store->m_batchDepth == 0) {
    m_store->m_batchLock = std::make_unique<FileLock>(m_store->m_path);
    m_store->RefreshLocked();
    m_store->m_batchDirty = false;
  }
  ++m_store->m_batchDepth;
}

PSettingsStore::Batch::~Batch() {
  Commit();
}

bool PSettingsStore::Batch::Commit() {
  // A second Commit, such as the destructor's after an explicit Commit, does nothing and reports
  // true.
  if (!m_store) return true;
  PSettingsStore& store = *m_store;
  m_store = nullptr;
  bool ok = true;
  // Only the outermost batch saves, and only when a write happened; the file lock is released
  // after the save.
  if (--store.m_batchDepth == 0) {
    if (store.m_batchDirty) ok = store.SaveLocked();
    store.m_batchDirty = false;
    store.m_batchLock.reset();
  }
  store.m_mutex.unlock();
  return ok;
}

// --- Locations -----------------------------------------------------------------

std::filesystem::path PerUserSettingsFile() {
  std::filesystem::path config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      // Without HOME, the home folder from the password database is used, and "/" when even that
      // is missing; e.g. HOME=/home/u gives /home/u/.config/Tarnwick/Quillock 4.ini.
      if (const passwd* entry = ::getpwuid(::getuid())) home = entry->pw_dir;
    }
    config = std::filesystem::path(home ? home : "/") / ".config";
  }
  return config / "Tarnwick" / "Quillock 4.ini";
}

SettingsLocation ChooseSettingsLocation() {
  SettingsLocation location;
  const char* named = std::getenv("KVAULTINI");
  std::filesystem::path portable;
  // KVAULTINI is used even when the file it names does not exist yet; kvault.ini beside the
  // program is used only when it already is a regular file.
  if (named && *named) {
    portable = ToFsPath(ExpandPath(Utf8ToUtf16(named)));
  } else {
    std::filesystem::path besideProgram = ProgramDir() / "kvault.ini";
    std::error_code error;
    if (!ProgramDir().empty() && std::filesystem::is_regular_file(besideProgram, error))
      portable = besideProgram;
  }
  if (!portable.empty()) {
    location.settings = portable;
    location.portable = true;
  } else {
    location.settings = PerUserSettingsFile();
  }
  // pos.ini always sits in the folder of the chosen settings file.
  location.positions = location.settings.parent_path() / "pos.ini";
  return location;
}

namespace {

struct AppStores {
  std::mutex mutex;
  std::shared_ptr<PSettingsStore> settings = std::make_shared<PSettingsStore>();
};

AppStores& Stores() {
  static auto* stores = new AppStores;  // never destroyed: used until the very end
  return *stores;
}

}  // namespace

PSettingsStore& AppSettings() {
  AppStores& stores = Stores();
  std::lock_guard lock(stores.mutex);
  return *stores.settings;
}

void SetAppSettings(std::shared_ptr<PSettingsStore> store) {
  AppStores& stores = Stores();
  std::lock_guard lock(stores.mutex);
  // Stores handed out before stay valid: they are kept alive with the process.
  static auto* retired = new std::vector<std::shared_ptr<PSettingsStore>>;
  retired->push_back(stores.settings);
  // A null store is replaced by a fresh in-memory one, so AppSettings always has a store to
  // return.
  stores.settings = store ? std::move(store) : std::make_shared<PSettingsStore>();
}

SettingsLocation OpenAppSettings() {
  SettingsLocation location = ChooseSettingsLocation();
  // For a per-user location, KVAULTINI is set to an empty text.
  SetPathVariable(u"KVAULTINI", location.portable ? FromFsPath(location.settings) : u"");
  SetAppSettings(std::make_shared<PSettingsStore>(location.settings));
  SetAppPositions(std::make_shared<PPositionFile>(location.positions));
  return location;
}

bool RemovePerUserSettings() {
  std::filesystem::path file = PerUserSettingsFile();
  PSettingsStore store(file);
  // Erase removes the file and its lock file; the folder is removed only when it is then empty,
  // and that removal does not affect the result.
  bool ok = store.Erase();
  std::error_code error;
  std::filesystem::path folder = file.parent_path();
  if (std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error))
    std::filesystem::remove(folder, error);
  return ok;
}

}  // namespace quillock
