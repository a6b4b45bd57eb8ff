#pragma once
// PFileException: the file system refused an operation on a file. Its kind
// says what went wrong; the system error number is kept where there is one.
//
// Two forms of message, both naming the file:
//   - the framework's texts from the string table, chosen by the kind
//     ("The file %1 was not found."): PFileException(kind, path), FromErrno;
//   - an action with the system's reason, for the file primitives of the
//     document ("Cannot save \"/home/a/x.kvault\": No space left on device"):
//     ForAction.
#include <filesystem>
#include <string>

#include "framework/error.h"

namespace quillock {

class PFileException : public PError {
 public:
  enum class Kind {
    Generic,
    NotFound,
    BadPath,
    TooManyOpenFiles,
    AccessDenied,
    InvalidFile,
    RemoveCurrentDir,
    DirectoryFull,
    BadSeek,
    HardIO,
    InUse,  // another process holds the file open (sharing violation)
    LockViolation,
    DiskFull,
    EndOfFile,
    NotRegularFile,  // a FIFO, device or socket where a file is expected
    PasswordFile,    // a password file that the write would replace
  };

  // The message is the framework's text for the kind.
  PFileException(Kind kind, std::filesystem::path path, int osError = 0);
  // The message is given.
  PFileException(Kind kind, std::filesystem::path path, int osError, const std::string& message);
  ~PFileException() override;

  // The kind that fits an errno value.
  static Kind KindOfErrno(int error);
  // The framework's text for what errno says.
  static PFileException FromErrno(int error, std::filesystem::path path);
  // "Cannot <action> \"<path>\": <the system's reason>".
  static PFileException ForAction(const char* action, std::filesystem::path path, int error);
  // "Cannot <action> \"<path>\": the file is in use by another program".
  static PFileException InUse(const char* action, std::filesystem::path path);

  Kind GetKind() const { return m_kind; }
  int GetErrno() const { return m_errno; }  // 0 when not from a system call
  // The message as UTF-16.
  std::u16string GetErrorMessage() const;

 protected:
  // For classes below: their own error kind and message.
  PFileException(ErrorKind errorKind, Kind kind, std::filesystem::path path,
                 const std::string& message);

 private:
  Kind m_kind;
  int m_errno = 0;
};

}  // namespace quillock
