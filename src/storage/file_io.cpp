#include "storage/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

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

int OpenRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes an open-file-description lock; false when another holder conflicts.
bool TryLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

std::vector<uint8_t> ReadAllFrom(int fd, const fs::path& path) {
  std::vector<uint8_t> data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, chunk, sizeof chunk, offset);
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

class FdSink : public CFileSink {
 public:
  FdSink(int fd, const fs::path& path) : m_fd(fd), m_path(path) {}
  void Write(std::span<const uint8_t> bytes) override {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(m_fd, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno("save", m_path, errno);
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }

 private:
  int m_fd;
  const fs::path& m_path;
};

}  // namespace

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  Fd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowErrno("open", path, errno);
  return ReadAllFrom(fd.Get(), path);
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
  Fd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) ThrowErrno("open", path, errno);
  if (!TryLock(fd.Get(), F_RDLCK)) ThrowInUse("open", path);
  m_fd = fd.Release();
  m_path = path;
}

void CFileLock::Release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

std::vector<uint8_t> CFileLock::ReadContents() const {
  if (m_fd < 0) {
    throw PFileException(PFileException::Kind::Generic, m_path, 0,
                         "Cannot read \"" + m_path.string() + "\": the file is not open");
  }
  return ReadAllFrom(m_fd, m_path);
}

// --- save -------------------------------------------------------------------------

void SaveFileAtomically(const fs::path& path, std::span<const uint8_t> contents, CFileLock* lock) {
  SaveFileAtomically(
      path, [contents](CFileSink& sink) { sink.Write(contents); }, lock);
}

void SaveFileAtomically(const fs::path& path, const std::function<void(CFileSink&)>& writer,
                        CFileLock* lock) {
  // Write through a symbolic link to the file it names, keeping the link.
  fs::path target = path;
  std::error_code ec;
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec) target = resolved;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  const bool hadLock = lock && lock->IsHeld();
  if (lock) lock->Release();

  Fd exclusive;
  std::string tempName;
  bool renamed = false;
  try {
    // An exclusive lock on the current file: refused while another descriptor
    // (another program, or another document of this one) holds its lock.
    mode_t mode = 0600;
    bool hadOwner = false;
    uid_t owner = 0;
    gid_t group = 0;
    {
      const int fd = OpenRetry(target.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) {
        Fd opened(fd);
        if (!TryLock(fd, F_WRLCK)) ThrowInUse("save", path);
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
          mode = st.st_mode & 07777;
          hadOwner = true;
          owner = st.st_uid;
          group = st.st_gid;
        }
        exclusive.Reset(opened.Release());
      } else if (errno != ENOENT) {
        ThrowErrno("save", path, errno);
      }
    }

    std::string tempLeaf = ".";
    tempLeaf += target.filename().string();
    tempLeaf += ".XXXXXX";
    std::string pattern = (folder / tempLeaf).string();
    const int tempFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (tempFd < 0) ThrowErrno("save", path, errno);
    tempName = pattern;
    Fd temp(tempFd);
    if (hadOwner) {
      // Keep the old file's owner and group where we may (a failure leaves ours).
      [[maybe_unused]] const int ignored = ::fchown(temp.Get(), owner, group);
    }
    if (::fchmod(temp.Get(), mode) != 0) ThrowErrno("save", path, errno);

    FdSink sink(temp.Get(), path);
    writer(sink);

    if (::fsync(temp.Get()) != 0) ThrowErrno("save", path, errno);
    if (temp.Close() != 0) ThrowErrno("save", path, errno);
    if (::rename(tempName.c_str(), target.c_str()) != 0) ThrowErrno("save", path, errno);
    renamed = true;

    const int dirFd = OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);  // the new name is in place; a failure here changes nothing
      ::close(dirFd);
    }
    exclusive.Close();
  } catch (...) {
    if (!tempName.empty() && !renamed) ::unlink(tempName.c_str());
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
