/*
 * Refuses anything but a regular file, both before and after opening it for reading.
 * OpenRegularFile checks the path's mode with stat, opens it non-blocking, checks the descriptor
 * again with fstat, and then makes it blocking. Both checks share CheckMode, which throws the
 * directory error or the not-regular error.
 */
#include "framework/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

constexpr uint32_t kIdIsDirectory = 21051;  // "%1 is a directory."

std::string Text(uint32_t id, std::u16string_view english, const std::filesystem::path& path) {
  return Utf16ToUtf8(FormText(LoadText(id, english), "%s", FromFsPath(path)));
}

void CheckMode(mode_t mode, const std::filesystem::path& path) {
  if (S_ISDIR(mode)) throw IsDirectoryError(path);
  if (!S_ISREG(mode)) throw NotRegularFileError(path);
}

}  // namespace

PFileException IsDirectoryError(const std::filesystem::path& path) {
  return PFileException(PFileException::Kind::AccessDenied, path, EISDIR,
                        Text(kIdIsDirectory, u"%1 is a directory.", path));
}

PFileException NotRegularFileError(const std::filesystem::path& path) {
  return PFileException(PFileException::Kind::NotRegularFile, path);
}

void CheckRegularFile(int fd, const std::filesystem::path& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw PFileException::FromErrno(errno, path);
  CheckMode(info.st_mode, path);
}

int OpenRegularFile(const std::filesystem::path& path, const char* action) {
  // With an action, the error names the operation through ForAction; without one, it is the plain
  // errno form.
  const auto systemError = [&](int error) {
    return action ? PFileException::ForAction(action, path, error)
                  : PFileException::FromErrno(error, path);
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw systemError(errno);
  CheckMode(info.st_mode, path);
  // Non-blocking, so a FIFO swapped in after the check cannot hang the open.
  int fd;
  // open is retried while a signal interrupts it, so EINTR never reaches the caller as a failure.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw systemError(errno);
  // The descriptor is closed before the refusal is rethrown, so a refused file leaks no
  // descriptor.
  try {
    CheckRegularFile(fd, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace quillock
