#pragma once
// Opening a foreign text file for an import. A byte-order mark decides the
// encoding (UTF-16 little or big endian, UTF-8); without one the file is read
// as UTF-8 when all of it is well-formed UTF-8 (exports of most programs
// today), otherwise in the ANSI code page.
#include <filesystem>

#include "framework/text_file.h"

namespace quillock {

// True when the file's bytes are well-formed UTF-8 (also when they are plain
// ASCII). PFileException when the file cannot be read.
bool IsWellFormedUtf8(const std::filesystem::path& path);

// Opens file for reading as above. PFileException when it cannot be opened.
void OpenImportText(PTextFile& file, const std::filesystem::path& path);

}  // namespace quillock
