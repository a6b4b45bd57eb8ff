#include "framework/secret_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/file_descriptor_ops.h"
#include "framework/regular_file.h"

namespace quillock {

namespace fs = std::filesystem;

namespace {

// The first bytes of every password file: the class record of its key object
// (new-class tag, a schema word, the name length and "CCryptObject").
constexpr std::string_view kKeyClassName = "CCryptObject";
constexpr size_t kSignatureLength = 6 + kKeyClassName.size();

constexpr size_t kRandomPart = 6;  // the "XXXXXX" of mkostemp

// Another open file description holds a lock on the file (a program has it open).
bool HeldByAnyone(const fs::path& path) {
  const int fd = OpenRetry(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

size_t NameMax(const fs::path& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<size_t>(max) : 255;
}

// The length of the longest start of text within limit bytes that does not
// cut a UTF-8 sequence.
size_t Utf8Cut(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

uint32_t NameHash(std::string_view text) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

bool IsRandomPart(std::string_view text) {
  return text.size() == kRandomPart && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

}  // namespace

std::string TemporaryNamePrefix(const std::string& targetName, size_t nameMax) {
  // "." NAME "." XXXXXX
  if (targetName.size() + 2 + kRandomPart <= nameMax) return "." + targetName + ".";
  // "." CUT "~" HASH8 "." XXXXXX
  char hash[9];
  std::snprintf(hash, sizeof hash, "%08x", NameHash(targetName));
  const size_t room = nameMax > 2 + 1 + 8 + kRandomPart ? nameMax - (2 + 1 + 8 + kRandomPart) : 0;
  return "." + targetName.substr(0, Utf8Cut(targetName, room)) + "~" + hash + ".";
}

// --- the replacement ---------------------------------------------------------------

PReplacementFile::PReplacementFile(fs::path target, const char* action)
    : m_target(std::move(target)), m_action(action) {
  const fs::path folder = FolderOf(m_target);
  std::string pattern =
      (folder / (TemporaryNamePrefix(m_target.filename().string(), NameMax(folder)) + "XXXXXX"))
          .string();
  // mkostemp creates the file exclusively with mode 0600.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw PFileException::ForAction(m_action, m_target, errno);
  m_fd = fd;
  m_temp = pattern;
  // Our lock tells RemoveLeftoverTemporaryFiles that the file is being written.
  TryLock(m_fd, F_WRLCK);
}

PReplacementFile::~PReplacementFile() {
  Abandon();
}

void PReplacementFile::Fail(int error) {
  Abandon();
  throw PFileException::ForAction(m_action, m_target, error);
}

void PReplacementFile::Write(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(m_fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void PReplacementFile::Commit(mode_t mode) {
  if (m_fd < 0) Fail(EBADF);
  // The final mode only now: until the contents are complete and synced the
  // file stays readable by its owner alone.
  if (::fsync(m_fd) != 0) Fail(errno);
  if ((mode & 07777) != 0600 && ::fchmod(m_fd, mode & 07777) != 0) Fail(errno);
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) Fail(errno);
  m_committed = true;
  ::close(m_fd);
  m_fd = -1;
  const int dirFd = OpenRetry(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // the new name is in place; a failure here changes nothing
    ::close(dirFd);
  }
}

void PReplacementFile::Abandon() noexcept {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_committed && !m_temp.empty()) ::unlink(m_temp.c_str());
  m_temp.clear();
}

// --- folders -----------------------------------------------------------------------

bool CreatePrivateFolders(const fs::path& folder) noexcept {
  try {
    if (folder.empty()) return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !CreatePrivateFolders(parent)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
  } catch (...) {
    return false;
  }
}

// --- leftovers --------------------------------------------------------------------

void RemoveLeftoverTemporaryFiles(const fs::path& target) noexcept {
  try {
    const fs::path folder = FolderOf(target);
    const std::string prefix = TemporaryNamePrefix(target.filename().string(), NameMax(folder));
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (!name.starts_with(prefix) || !IsRandomPart(name.substr(prefix.size()))) continue;
      const fs::path leftover = folder / std::string(name);
      const int fd = OpenRetry(leftover.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat info {};
      // A writer that is alive holds its lock; then the file stays.
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == me &&
          TryLock(fd, F_RDLCK)) {
        ::unlink(leftover.c_str());
      }
      ::close(fd);
    }
    ::closedir(dir);
  } catch (...) {
    // Clean-up is best effort.
  }
}

// --- the policy --------------------------------------------------------------------

bool IsPasswordFile(const fs::path& path) {
  int fd;
  try {
    fd = OpenRegularFile(path);
  } catch (const PFileException&) {
    return false;
  }
  std::array<uint8_t, kSignatureLength> head{};
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == head.size() && head[0] == 0xFF && head[1] == 0xFF &&
         head[4] == kKeyClassName.size() && head[5] == 0 &&
         std::memcmp(head.data() + 6, kKeyClassName.data(), kKeyClassName.size()) == 0;
}

void CheckSecretFileTarget(const fs::path& path, SecretFileKind kind) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return;  // a new file
    throw PFileException::FromErrno(errno, path);
  }
  if (S_ISLNK(info.st_mode)) {
    // The link itself is replaced; only a password file behind it is protected.
    if (kind == SecretFileKind::Plain && IsPasswordFile(path))
      throw PFileException(PFileException::Kind::PasswordFile, path);
    return;
  }
  if (S_ISDIR(info.st_mode)) throw IsDirectoryError(path);
  if (!S_ISREG(info.st_mode)) throw NotRegularFileError(path);
  if (kind == SecretFileKind::Plain && IsPasswordFile(path))
    throw PFileException(PFileException::Kind::PasswordFile, path);
  if (kind == SecretFileKind::PasswordFile && HeldByAnyone(path))
    throw PFileException::InUse("write", path);
}

void WriteSecretFile(const fs::path& path, const std::function<void(PFileSink&)>& writer,
                     SecretFileKind kind) {
  CheckSecretFileTarget(path, kind);
  RemoveLeftoverTemporaryFiles(path);
  PReplacementFile file(path);
  writer(file);
  file.Commit();
}

void WriteSecretFile(const fs::path& path, std::span<const uint8_t> contents, SecretFileKind kind) {
  WriteSecretFile(
      path, [contents](PFileSink& sink) { sink.Write(contents); }, kind);
}

}  // namespace quillock
