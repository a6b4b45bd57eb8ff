#pragma once

// open(2) and open-file-description locks, retried when a signal interrupts
// them.

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

namespace quillock {

inline int OpenRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Takes an open-file-description lock on the whole file (F_RDLCK or
// F_WRLCK); false when another holder conflicts.
inline bool TryLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

}  // namespace quillock
