/*
 * Reads the host name and tests whether another open file description holds a lock on a file.
 */
#include "interchange/local_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "framework/unicode.h"

namespace quillock {

std::u16string LocalComputerName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The zero-filled array and the size minus one keep a terminating zero even when the name is
  // truncated.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return Utf8ToUtf16(name);
}

bool FileInUseByOthers(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool inUse = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return inUse;
}

}  // namespace quillock
