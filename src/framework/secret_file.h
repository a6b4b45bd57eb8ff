#pragma once
// Writing a file that holds secrets: WriteSecretFile, the one way the program
// writes exports, extracted embedded files, templates, copies and backups of
// password files (the password file itself is saved by SaveFileAtomically in
// storage/file_io.h, which is built on the same PReplacementFile).
//
// The new contents go to a fresh file created exclusively (O_EXCL), mode
// 0600, in the target's folder; it is written, synced and renamed over the
// target, and the folder is synced. So:
//   - the target is replaced whole or not at all: on any failure the new file
//     is removed and the target stays as it was;
//   - a symbolic link at the target is replaced by the new file, never
//     followed (a link planted by someone else cannot redirect the write);
//   - the result is readable by its owner only, whatever the old file's mode
//     was, and so is the temporary file while it exists;
//   - a folder or another file that is not a regular file (FIFO, device,
//     socket) at the target is refused; so is a password file (recognised by
//     its first bytes, not its name) unless the new contents are a password
//     file themselves.
//
// Temporary files are named ".NAME.XXXXXX" beside the target (a long NAME is
// cut, with a hash of the whole name, so the name stays within the file
// system's limit). Their writer holds a lock on them; a temporary file nobody
// holds was left by a writer that was killed, and RemoveLeftoverTemporaryFiles
// deletes it (every save, secret write and opening of a password file does).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "framework/file_exception.h"

namespace quillock {

// Receives the contents of a file being written.
class PFileSink {
 public:
  virtual ~PFileSink() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
};

// What the new contents are, which decides whether a password file at the
// target may be replaced.
enum class SecretFileKind {
  Plain,         // an export, an extracted file, templates: a password file there is refused
  PasswordFile,  // a copy or backup of a password file: may replace an older one that no
                 // program holds open
};

// Writes path with the contents writer produces, by the rules above.
// PFileException on failure (the target untouched); exceptions from writer pass
// through after clean-up.
void WriteSecretFile(const std::filesystem::path& path,
                     const std::function<void(PFileSink&)>& writer,
                     SecretFileKind kind = SecretFileKind::Plain);
void WriteSecretFile(const std::filesystem::path& path, std::span<const uint8_t> contents,
                     SecretFileKind kind = SecretFileKind::Plain);

// The checks WriteSecretFile makes of its target before writing, for a dialog
// that wants to refuse a target before it closes. PFileException when refused.
void CheckSecretFileTarget(const std::filesystem::path& path,
                           SecretFileKind kind = SecretFileKind::Plain);

// True when the file (a link is followed) begins like a password file: the
// class record of its key object. False for anything else, also when it
// cannot be read.
bool IsPasswordFile(const std::filesystem::path& path);

// The new version of one file while it is being written: a temporary file
// beside the target, created exclusively with mode 0600 and locked by us.
// Commit puts it in the target's place; otherwise it is removed.
class PReplacementFile : public PFileSink {
 public:
  // target: the name to replace (a link there is replaced, not followed).
  // action names the operation in error messages ("save", "write").
  explicit PReplacementFile(std::filesystem::path target, const char* action = "write");
  ~PReplacementFile() override;  // removes the temporary file unless committed
  PReplacementFile(const PReplacementFile&) = delete;
  PReplacementFile& operator=(const PReplacementFile&) = delete;

  void Write(std::span<const uint8_t> bytes) override;
  // The open descriptor of the temporary file (for writers that seek).
  int Descriptor() const { return m_fd; }
  const std::filesystem::path& TemporaryPath() const { return m_temp; }
  // Syncs the file, gives it `mode`, renames it over the target and syncs the
  // folder. PFileException on failure (the temporary file is then removed).
  void Commit(mode_t mode = 0600);
  // Removes the temporary file (harmless after Commit).
  void Abandon() noexcept;

 private:
  [[noreturn]] void Fail(int error);

  std::filesystem::path m_target;
  std::filesystem::path m_temp;
  const char* m_action;
  int m_fd = -1;
  bool m_committed = false;
};

// The temporary name's beginning for a target's name, e.g. ".x.kvault." (the
// writer appends six characters).
std::string TemporaryNamePrefix(const std::string& targetName, size_t nameMax = 255);

// Deletes the temporary files of target that no writer holds (left by a
// writer that was killed) and that belong to us. Never throws.
void RemoveLeftoverTemporaryFiles(const std::filesystem::path& target) noexcept;

}  // namespace quillock
