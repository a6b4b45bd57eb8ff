/*
 * Creates, locks and removes per-process temporary folders whose names carry the owner's user id,
 * pid and process start time, and sweeps away folders left by dead processes. Create makes a
 * folder with mkdtemp and holds an exclusive flock on an open descriptor of it; RemoveIfEmpty,
 * RemoveAll and Release let it go. RemoveStalePrivateFolders parses each root entry's name and
 * checks /proc for a process with that pid and the same start time. When there is none, it takes
 * the lock and deletes the tree through descriptors relative to the open folder.
 * ProcessPrivateFolder keeps one such folder behind a mutex for the whole process.
 */
#include "model/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace quillock {
namespace {

constexpr std::string_view kPrefix = "quillock-";
constexpr size_t kRandomLength = 6;  // mkdtemp's XXXXXX
// Folders deeper than this are skipped and stay, and so do their parents.
constexpr int kMaxDepth = 64;

// Read each time: a forked child is a process of its own.
std::string OwnPrefix() {
  const pid_t pid = ::getpid();
  // A start time that cannot be read goes into the name as 0.
  const std::optional<uint64_t> start = ProcessStartTime(pid);
  return std::string(kPrefix) + std::to_string(::getuid()) + "-" + std::to_string(pid) + "-" +
         std::to_string(start.value_or(0)) + "-";
}

// Reads a decimal number up to the next '-'; false when there is none.
bool TakeNumber(std::string_view& text, uint64_t& value) {
  size_t i = 0;
  value = 0;
  // Stops after 20 digits, so a longer run of digits fails at the '-' check below.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 20) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    ++i;
  }
  // Fails on no digits, on text ending right after the digits, or on any other character after
  // them. For example, "1000-42-" takes 1000 and leaves "42-".
  if (i == 0 || i >= text.size() || text[i] != '-') return false;
  text.remove_prefix(i + 1);
  return true;
}

struct FolderName {
  uint64_t uid = 0;
  uint64_t pid = 0;
  uint64_t start = 0;
};

std::optional<FolderName> ParseName(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  FolderName parsed;
  if (!TakeNumber(name, parsed.uid) || !TakeNumber(name, parsed.pid) ||
      !TakeNumber(name, parsed.start) || name.size() != kRandomLength) {
    return std::nullopt;
  }
  return parsed;
}

// Removes everything in the open folder dir, never following a link and
// staying on its file system. Best effort: what cannot go stays.
void RemoveContents(int dir, dev_t device, int depth) {
  // fdopendir takes over the descriptor it is given and closedir closes it. A duplicate is used,
  // so dir stays open for the caller and for the *at calls below.
  const int listing = ::dup(dir);
  if (listing < 0) return;
  DIR* stream = ::fdopendir(listing);
  if (!stream) {
    ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW stats a link itself, so a link to a folder is treated as a non-folder:
    // it is unlinked, not descended.
    if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // A folder on another device (a mount point) or at kMaxDepth is left alone, and so then are
      // its parents.
      if (info.st_dev != device || depth >= kMaxDepth) continue;
      // O_NOFOLLOW makes the open fail if the entry was replaced by a link after the fstatat.
      const int sub = ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      RemoveContents(sub, device, depth + 1);
      ::close(sub);
      ::unlinkat(dir, entry->d_name, AT_REMOVEDIR);
    } else {
      ::unlinkat(dir, entry->d_name, 0);
    }
  }
  ::closedir(stream);
}

// Whether the stale folder name of root (open as rootFd) may go; then it is removed.
bool RemoveIfStale(int rootFd, const char* name, const FolderName& parsed) {
  const std::optional<uint64_t> start = ProcessStartTime(static_cast<pid_t>(parsed.pid));
  // The same pid with the same start time means the owner still runs; a reused pid shows another
  // start time.
  if (start && *start == parsed.start) return false;  // its owner runs
  const int folder = ::openat(rootFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;  // gone, a link, or not a folder
  struct stat info {};
  bool removed = false;
  // A folder whose owner still holds its flock fails the non-blocking lock and is not touched.
  if (::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
    RemoveContents(folder, info.st_dev, 0);
    // The lock is held on folder throughout the removal and is released by the close below.
    removed = ::unlinkat(rootFd, name, AT_REMOVEDIR) == 0;
  }
  ::close(folder);
  return removed;
}

}  // namespace

std::filesystem::path DefaultTemporaryRoot() {
  // Only an absolute XDG_RUNTIME_DIR that names an existing folder is used.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    std::error_code error;
    if (std::filesystem::is_directory(runtime, error)) return runtime;
  }
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temp;
}

std::optional<uint64_t> ProcessStartTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!file || !std::getline(file, text)) return std::nullopt;
  // "pid (name) state ppid ..."; the name may hold blanks and parentheses.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // The fields after the name begin with field 3; the start time is field 22.
  for (int number = 3; number <= 22; ++number) {
    if (!(fields >> field)) return std::nullopt;
  }
  try {
    return std::stoull(field);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

CPrivateFolder::~CPrivateFolder() {
  Release();
}

bool CPrivateFolder::Create(const std::filesystem::path& root) {
  Release();
  // For example, root /run/user/1000 gives /run/user/1000/quillock-1000-4242-98765-XXXXXX. mkdtemp
  // replaces the Xs in place and creates the folder with mode 0700.
  std::string pattern = (root / OwnPrefix()).string() + std::string(kRandomLength, 'X');
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  const int lock = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A new folder whose lock cannot be taken is removed again, and nothing is held.
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (lock >= 0) ::close(lock);
    ::rmdir(pattern.c_str());
    return false;
  }
  m_path = pattern;
  m_lock = lock;
  return true;
}

bool CPrivateFolder::RemoveIfEmpty() {
  if (!IsOpen()) return true;
  // ENOENT counts as success, since the folder is already gone; any other failure, such as a
  // non-empty folder, keeps it held.
  if (::rmdir(m_path.c_str()) != 0 && errno != ENOENT) return false;
  Release();
  return true;
}

void CPrivateFolder::RemoveAll() {
  if (!IsOpen()) return;
  struct stat info {};
  // Removes through the locked descriptor rather than the path, so only the contents of the folder
  // this object opened are removed.
  if (::fstat(m_lock, &info) == 0) RemoveContents(m_lock, info.st_dev, 0);
  ::rmdir(m_path.c_str());
  Release();
}

void CPrivateFolder::Release() {
  if (m_lock >= 0) ::close(m_lock);
  m_lock = -1;
  m_path.clear();
}

int RemoveStalePrivateFolders(const std::filesystem::path& root) {
  const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return 0;
  const int listing = ::dup(rootFd);
  DIR* stream = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!stream) {
    if (listing >= 0) ::close(listing);
    ::close(rootFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(stream)) {
    const std::optional<FolderName> parsed = ParseName(entry->d_name);
    // Other users' folders are skipped before any /proc lookup.
    if (!parsed || parsed->uid != ::getuid()) continue;
    if (RemoveIfStale(rootFd, entry->d_name, *parsed)) ++removed;
  }
  ::closedir(stream);
  ::close(rootFd);
  return removed;
}

std::filesystem::path ProcessPrivateFolder() {
  // A function-local static, destroyed at exit, when its destructor removes the folder and its
  // contents.
  struct Shared {
    std::mutex mutex;
    CPrivateFolder folder;
    ~Shared() { folder.RemoveAll(); }
  };
  static Shared shared;
  std::lock_guard lock(shared.mutex);
  std::error_code error;
  // A folder removed from outside is made again. If Create fails, Path stays empty and the empty
  // path is returned.
  if (!shared.folder.IsOpen() || !std::filesystem::is_directory(shared.folder.Path(), error))
    shared.folder.Create(DefaultTemporaryRoot());
  return shared.folder.Path();
}

}  // namespace quillock
