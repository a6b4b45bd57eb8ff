#pragma once
// PError: the root of the exceptions of the core (framework, storage, model).
//
// Every error says what kind of failure it is (GetErrorKind) and, where it
// concerns a file, which one (GetPath; empty otherwise), so a caller can react
// to a failure without knowing the class that reported it. what() is the text
// for the user, in UTF-8.
//
// The classes below the root keep their own finer detail:
//   PFileException      File      the file system refused; GetKind(), GetErrno()
//   PTextFileException  Encoding  a text file's bytes or code page; code()
//   CArchiveException   Damaged   bytes that break the archive format; GetKind()
//   CCMPException       Mismatch  a value did not read back equal after re-keying
//   CDocumentException  any       a load or save of a password file, translated
//                                 at the document's boundary; GetKind() is the
//                                 error kind, GetFileKind() the file detail
//
// Misuse by a caller (a cipher given a length that is not whole blocks, a key
// that is too short) is std::invalid_argument, not an error of this family.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quillock {

enum class ErrorKind {
  File,           // the file system refused
  Encoding,       // a text that is not in the encoding it claims, a missing code page
  Damaged,        // bytes that do not follow the format
  NewerFormat,    // a file of a newer format than this program reads
  OldFormat,      // a file of a format too old for this program
  WrongPassword,  // the master password does not open the file
  NotSaveable,    // a document that cannot be saved (read-only, placeholder)
  Mismatch,       // a value did not read back equal after re-encryption
};

class PError : public std::runtime_error {
 public:
  PError(ErrorKind kind, const std::string& message, std::filesystem::path path = {})
      : std::runtime_error(message), m_kind(kind), m_path(std::move(path)) {}
  ~PError() override = default;

  ErrorKind GetErrorKind() const { return m_kind; }
  // The file concerned; empty when the error concerns none.
  const std::filesystem::path& GetPath() const { return m_path; }

 private:
  ErrorKind m_kind;
  std::filesystem::path m_path;
};

}  // namespace quillock
