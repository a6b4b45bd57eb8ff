#pragma once
// What the copies and backups need to know about this computer.
#include <filesystem>
#include <string>

namespace quillock {

// The computer's name (the host name); empty when it cannot be read.
std::u16string LocalComputerName();

// True while another open file description (another program, or a document
// of this one) holds a lock on the file: a running Quillock keeps one on
// every file it has open, and a save of such a file would be refused (as a
// file opened with all sharing denied would refuse a writer).
bool FileInUseByOthers(const std::filesystem::path& path);

}  // namespace quillock
