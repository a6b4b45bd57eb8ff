/*
 * Builds PFileException objects and their user messages. One kind of message comes from a table of
 * string ids and English templates, formatted with the file's path. The other is an English
 * "Cannot <action> \"path\": reason" text. KindOfErrno maps an errno value to a Kind. The
 * factories FromErrno, ForAction and InUse pair that kind with either kind of message.
 */
#include "framework/file_exception.h"

#include <cerrno>
#include <cstring>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

// String ids of the file messages (the framework's range); the English text
// stands in while a string table lacks them.
struct KindText {
  PFileException::Kind kind;
  uint32_t id;
  const char16_t* english;
};

using K = PFileException::Kind;
constexpr KindText kKindTexts[] = {
    {K::Generic, 32590, u"An unexpected error occurred while accessing %1."},
    {K::NotFound, 32591, u"The file %1 was not found."},
    {K::BadPath, 32592, u"The path of %1 is not valid."},
    {K::TooManyOpenFiles, 32593, u"%1 cannot be opened: too many files are open."},
    {K::AccessDenied, 32594, u"Access to %1 was denied."},
    {K::InvalidFile, 32595, u"%1 is not open or not a valid file."},
    {K::RemoveCurrentDir, 32596, u"%1 is the current folder and cannot be removed."},
    {K::DirectoryFull, 32597, u"%1 cannot be created: the folder is full."},
    {K::BadSeek, 32598, u"Cannot move to the requested position in %1."},
    {K::HardIO, 32599, u"A read or write error occurred in %1."},
    {K::InUse, 32600, u"%1 is in use by another program."},
    {K::LockViolation, 32601, u"%1 is locked by another program."},
    {K::DiskFull, 32602, u"The disk is full; %1 cannot be written completely."},
    {K::EndOfFile, 32603, u"%1 ends unexpectedly."},
    {K::NotRegularFile, 21052, u"%1 is not a regular file."},
    {K::PasswordFile, 21050,
     u"%1 is a password file. It cannot be replaced by this file; please choose another name."},
};

std::string KindMessage(K kind, const std::filesystem::path& path) {
  // Falls back to the first entry, the generic message, for a kind with no row. If a kind appeared
  // twice, the later row would win.
  const KindText* text = &kKindTexts[0];
  for (const KindText& candidate : kKindTexts)
    if (candidate.kind == kind) text = &candidate;
  // The loaded or English template is formatted with the path and converted to UTF-8, because
  // what() holds UTF-8 text.
  return Utf16ToUtf8(FormText(LoadText(text->id, text->english), "%s", FromFsPath(path)));
}

std::string ActionMessage(const char* action, const std::filesystem::path& path,
                          std::string_view reason) {
  // English text built with the path's native narrow form; it is not taken from the string table.
  return std::string("Cannot ") + action + " \"" + path.string() + "\": " + std::string(reason);
}

}  // namespace

PFileException::PFileException(Kind kind, std::filesystem::path path, int osError)
    : PError(ErrorKind::File, KindMessage(kind, path), path), m_kind(kind), m_errno(osError) {}

PFileException::PFileException(Kind kind, std::filesystem::path path, int osError,
                               const std::string& message)
    : PError(ErrorKind::File, message, std::move(path)), m_kind(kind), m_errno(osError) {}

// Lets a file-related failure carry another ErrorKind, such as Encoding, while keeping the file
// detail kind.
PFileException::PFileException(ErrorKind errorKind, Kind kind, std::filesystem::path path,
                               const std::string& message)
    : PError(errorKind, message, std::move(path)), m_kind(kind) {}

PFileException::~PFileException() = default;

// Several errno values share one kind. EROFS and EISDIR report as AccessDenied, EFBIG as DiskFull,
// and any value not listed as Generic.
PFileException::Kind PFileException::KindOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return K::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return K::BadPath;
    case EMFILE:
    case ENFILE:
      return K::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return K::AccessDenied;
    case EBADF:
      return K::InvalidFile;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return K::InUse;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return K::DiskFull;
    case ESPIPE:
    case EOVERFLOW:
      return K::BadSeek;
    case EIO:
      return K::HardIO;
    default:
      return K::Generic;
  }
}

PFileException PFileException::FromErrno(int error, std::filesystem::path path) {
  return PFileException(KindOfErrno(error), std::move(path), error);
}

PFileException PFileException::ForAction(const char* action, std::filesystem::path path,
                                         int error) {
  // The reason is the C library's strerror text for the error, while the kind still comes from
  // KindOfErrno.
  std::string message = ActionMessage(action, path, std::strerror(error));
  return PFileException(KindOfErrno(error), std::move(path), error, message);
}

PFileException PFileException::InUse(const char* action, std::filesystem::path path) {
  std::string message = ActionMessage(action, path, "the file is in use by another program");
  // EAGAIN is recorded as the OS error even though no system call reported it here.
  return PFileException(K::InUse, std::move(path), EAGAIN, message);
}

std::u16string PFileException::GetErrorMessage() const {
  // Converts what() back to UTF-16 for display.
  return Utf8ToUtf16(what());
}

}  // namespace quillock
