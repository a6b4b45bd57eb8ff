#pragma once
// The exception of the file layer: what went wrong (a cause), with which file.
// Its message is a user-visible text from the string table.
#include <exception>
#include <string>

namespace quillock {

class PFileException : public std::exception {
 public:
  enum Cause {
    kNone = 0,
    kGeneric = 1,
    kFileNotFound = 2,
    kBadPath = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidFile = 6,
    kRemoveCurrentDir = 7,
    kDirectoryFull = 8,
    kBadSeek = 9,
    kHardIO = 10,
    kSharingViolation = 11,
    kLockViolation = 12,
    kDiskFull = 13,
    kEndOfFile = 14,
  };

  PFileException(int cause, std::u16string fileName, int osError = 0);
  // The cause that fits an errno value.
  static PFileException FromErrno(int error, std::u16string fileName);
  ~PFileException() override;

  int cause() const { return m_cause; }
  const std::u16string& fileName() const { return m_fileName; }
  int osError() const { return m_osError; }

  // The message shown to the user; it names the file.
  virtual std::u16string GetErrorMessage() const;
  // The message in UTF-8.
  const char* what() const noexcept override;

 private:
  int m_cause;
  std::u16string m_fileName;
  int m_osError;
  mutable std::string m_what;
};

}  // namespace quillock
