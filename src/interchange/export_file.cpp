#include "interchange/export_file.h"

#include <sys/stat.h>

#include "storage/file_io.h"

namespace quillock {

void WriteExportFile(const std::filesystem::path& path, std::span<const uint8_t> contents) {
  // The save gives the new file the old one's permissions: narrow them first.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
    ::chmod(path.c_str(), 0600);
  SaveFileAtomically(path, contents);
  ::chmod(path.c_str(), 0600);
}

}  // namespace quillock
