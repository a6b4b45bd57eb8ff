#pragma once
// File primitives of the document: reading a whole file, the lock that keeps
// other Quillock processes from writing an open file, and the crash-safe save.
//
// The lock uses Linux open-file-description locks (fcntl F_OFD_SETLK): every
// open document holds a shared read lock on its own descriptor of its file, so
// any number of documents (normal or read-only) may have the file open at
// once, while a save — which needs an exclusive lock on the file through a
// fresh descriptor — is refused as "in use" as long as any other descriptor
// holds its read lock. A save releases its own read lock first and takes it
// again on the new file afterwards (also after a failure, on the old file).
//
// The save writes the new contents to a temporary file in the same folder
// (PReplacementFile of framework/secret_file.h: created exclusively with mode
// 0600), syncs it, gives it the old file's permission bits (0600 for a new
// file), renames it over the old file and syncs the folder. On any failure the
// old file is untouched and the temporary file removed. Temporary files a
// killed save left behind are removed when the file is opened or saved.
//
// Reading takes regular files only: a folder, FIFO or device is refused before
// it is opened.
//
// Every other file with secrets (exports, extracted files, copies, backups)
// is written with WriteSecretFile (framework/secret_file.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "framework/file_exception.h"
#include "framework/secret_file.h"

namespace quillock {

// The whole file in memory. PFileException on failure.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

class CFileLock {
 public:
  CFileLock() = default;
  ~CFileLock() { Release(); }
  CFileLock(CFileLock&& other) noexcept;
  CFileLock& operator=(CFileLock&& other) noexcept;
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // Opens the file for reading and takes a shared lock on it. PFileException
  // when the file cannot be opened, or (InUse) while a save by another process
  // holds it exclusively.
  void Acquire(const std::filesystem::path& path);
  // Closes the descriptor (dropping the lock). Harmless when not held.
  void Release();
  bool IsHeld() const { return m_fd >= 0; }
  const std::filesystem::path& Path() const { return m_path; }
  // The contents of the locked file (read through the locked descriptor).
  std::vector<uint8_t> ReadContents() const;

 private:
  int m_fd = -1;
  std::filesystem::path m_path;
};

// Saves path crash-safely with the contents the writer produces. lock, when
// given, is the caller's own lock on path: it is released for the save and
// held again on path afterwards (new file on success, old file on failure).
// Throws PFileException (InUse when another descriptor holds a lock on the
// file); exceptions from writer pass through unchanged after clean-up.
void SaveFileAtomically(const std::filesystem::path& path,
                        const std::function<void(PFileSink&)>& writer, CFileLock* lock = nullptr);
void SaveFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> contents,
                        CFileLock* lock = nullptr);

}  // namespace quillock
