#include "storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "framework/file_descriptor_ops.h"
#include "framework/regular_file.h"

namespace quillock {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(const char* action, const fs::path& path, int error) {
  throw PFileException::ForAction(action, path, error);
}

[[noreturn]] void ThrowInUse(const char* action, const fs::path& path) {
  throw PFileException::InUse(action, path);
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  void Reset(int fd) {
    Close();
    m_fd = fd;
  }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  int Close() {
    int result = 0;
    if (m_fd >= 0) result = ::close(m_fd);
    m_fd = -1;
    return result;
  }

 private:
  int m_fd = -1;
};

// The file a save replaces: the password file saves through a symbolic link to
// the file it names, keeping the link.
fs::path SaveTarget(const fs::path& path) {
  std::error_code ec;
  if (fs::is_symlink(path, ec)) {
    fs::path resolved = fs::canonical(path, ec);
    if (!ec) return resolved;
  }
  return path;
}

// The file's bytes from its start, at most limit of them.
std::vector<uint8_t> ReadFrom(int fd, const fs::path& path, size_t limit) {
  std::vector<uint8_t> data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0)
    data.reserve(std::min(static_cast<size_t>(st.st_size), limit));
  uint8_t chunk[65536];
  off_t offset = 0;
  while (data.size() < limit) {
    const size_t want = std::min(sizeof chunk, limit - data.size());
    const ssize_t n = ::pread(fd, chunk, want, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", path, errno);
    }
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
    offset += n;
  }
  return data;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  return ReadFileStart(path, SIZE_MAX);
}

std::vector<uint8_t> ReadFileStart(const fs::path& path, size_t limit) {
  Fd fd(OpenRegularFile(path, "open"));
  return ReadFrom(fd.Get(), path, limit);
}

// --- lock -------------------------------------------------------------------------

CFileLock::CFileLock(CFileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

CFileLock& CFileLock::operator=(CFileLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = std::exchange(other.m_fd, -1);
    m_path = std::move(other.m_path);
  }
  return *this;
}

void CFileLock::Acquire(const fs::path& path) {
  Release();
  Fd fd(OpenRegularFile(path, "open"));
  if (!TryLock(fd.Get(), F_RDLCK)) ThrowInUse("open", path);
  m_fd = fd.Release();
  m_path = path;
  // No save of ours is running now (it would hold the file exclusively).
  RemoveLeftoverTemporaryFiles(SaveTarget(path));
}

void CFileLock::Release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

std::vector<uint8_t> CFileLock::ReadContents(size_t limit) const {
  if (m_fd < 0) {
    throw PFileException(PFileException::Kind::Generic, m_path, 0,
                         "Cannot read \"" + m_path.string() + "\": the file is not open");
  }
  return ReadFrom(m_fd, m_path, limit);
}

// --- save -------------------------------------------------------------------------

void SaveFileAtomically(const fs::path& path, std::span<const uint8_t> contents, CFileLock* lock) {
  SaveFileAtomically(
      path, [contents](PFileSink& sink) { sink.Write(contents); }, lock);
}

void SaveFileAtomically(const fs::path& path, const std::function<void(PFileSink&)>& writer,
                        CFileLock* lock) {
  const fs::path target = SaveTarget(path);

  const bool hadLock = lock && lock->IsHeld();
  if (lock) lock->Release();

  Fd exclusive;
  try {
    // An exclusive lock on the current file: refused while another descriptor
    // (another program, or another document of this one) holds its lock.
    mode_t mode = 0600;
    bool hadOwner = false;
    uid_t owner = 0;
    gid_t group = 0;
    {
      const int fd = OpenRetry(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        Fd opened(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0) ThrowErrno("save", path, errno);
        if (S_ISDIR(st.st_mode)) throw IsDirectoryError(path);
        if (!S_ISREG(st.st_mode)) throw NotRegularFileError(path);
        if (!TryLock(fd, F_WRLCK)) ThrowInUse("save", path);
        mode = st.st_mode & 07777;
        hadOwner = true;
        owner = st.st_uid;
        group = st.st_gid;
        exclusive.Reset(opened.Release());
      } else if (errno == EISDIR) {
        throw IsDirectoryError(path);
      } else if (errno == ENXIO) {  // a FIFO without a reader, a socket
        throw NotRegularFileError(path);
      } else if (errno != ENOENT) {
        ThrowErrno("save", path, errno);
      }
    }
    RemoveLeftoverTemporaryFiles(target);

    PReplacementFile temp(target, "save");
    if (hadOwner) {
      // Keep the old file's owner and group where we may (a failure leaves ours).
      [[maybe_unused]] const int ignored = ::fchown(temp.Descriptor(), owner, group);
    }
    writer(temp);
    temp.Commit(mode);
    exclusive.Close();
  } catch (...) {
    exclusive.Close();
    if (hadLock) {
      try {
        lock->Acquire(path);
      } catch (const PFileException&) {
        // The save error is the one to report.
      }
    }
    throw;
  }
  if (lock) {
    try {
      lock->Acquire(path);
    } catch (const PFileException&) {
      // The file is saved; the caller sees that it holds no lock (IsHeld()).
    }
  }
}

}  // namespace quillock
