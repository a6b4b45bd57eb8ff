#pragma once
// Writing an export file: the whole contents at once through the crash-safe
// save (a new file beside the old one, renamed over it), readable by its
// owner only, also when an older export with wider permissions was there.
#include <filesystem>
#include <span>

namespace quillock {

// CFileException (storage/file_io.h) when the file cannot be written.
void WriteExportFile(const std::filesystem::path& path, std::span<const uint8_t> contents);

}  // namespace quillock
