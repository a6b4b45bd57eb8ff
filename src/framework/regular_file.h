#pragma once
// Opening a file for reading only when it is a regular file.
//
// A folder is refused as "%1 is a directory." and a FIFO, device or socket as
// "%1 is not a regular file." before anything is opened, so reading never
// hangs on a FIFO nor runs forever on /dev/zero; the check is made again on
// the opened descriptor, so a file swapped in between is refused as well.
#include <filesystem>

#include "framework/file_exception.h"

namespace quillock {

// The refusals, for callers that check a path themselves.
PFileException IsDirectoryError(const std::filesystem::path& path);
PFileException NotRegularFileError(const std::filesystem::path& path);

// Opens path (links followed) for reading: a blocking descriptor with
// close-on-exec. PFileException when it is not a regular file or cannot be
// opened: for a system error the framework's text, or with `action`
// "Cannot <action> \"<path>\": <reason>" (PFileException::ForAction).
int OpenRegularFile(const std::filesystem::path& path, const char* action = nullptr);

// The same check for an open descriptor (fstat); PFileException when refused.
void CheckRegularFile(int fd, const std::filesystem::path& path);

}  // namespace quillock
