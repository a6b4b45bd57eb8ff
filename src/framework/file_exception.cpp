#include "framework/file_exception.h"

#include <cerrno>

#include "framework/format.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

// String ids of the file messages (the framework's range); the English text
// stands in while a string table lacks them.
struct CauseText {
  int cause;
  uint32_t id;
  const char16_t* english;
};

constexpr CauseText kCauseTexts[] = {
    {PFileException::kGeneric, 32590, u"An unexpected error occurred while accessing %1."},
    {PFileException::kFileNotFound, 32591, u"The file %1 was not found."},
    {PFileException::kBadPath, 32592, u"The path of %1 is not valid."},
    {PFileException::kTooManyOpenFiles, 32593, u"%1 cannot be opened: too many files are open."},
    {PFileException::kAccessDenied, 32594, u"Access to %1 was denied."},
    {PFileException::kInvalidFile, 32595, u"%1 is not open or not a valid file."},
    {PFileException::kRemoveCurrentDir, 32596, u"%1 is the current folder and cannot be removed."},
    {PFileException::kDirectoryFull, 32597, u"%1 cannot be created: the folder is full."},
    {PFileException::kBadSeek, 32598, u"Cannot move to the requested position in %1."},
    {PFileException::kHardIO, 32599, u"A read or write error occurred in %1."},
    {PFileException::kSharingViolation, 32600, u"%1 is in use by another program."},
    {PFileException::kLockViolation, 32601, u"%1 is locked by another program."},
    {PFileException::kDiskFull, 32602, u"The disk is full; %1 cannot be written completely."},
    {PFileException::kEndOfFile, 32603, u"%1 ends unexpectedly."},
};

}  // namespace

PFileException::PFileException(int cause, std::u16string fileName, int osError)
    : m_cause(cause), m_fileName(std::move(fileName)), m_osError(osError) {}

PFileException::~PFileException() = default;

PFileException PFileException::FromErrno(int error, std::u16string fileName) {
  int cause = kGeneric;
  switch (error) {
    case ENOENT:
      cause = kFileNotFound;
      break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      cause = kBadPath;
      break;
    case EMFILE:
    case ENFILE:
      cause = kTooManyOpenFiles;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      cause = kAccessDenied;
      break;
    case EBADF:
      cause = kInvalidFile;
      break;
    case EBUSY:
    case ETXTBSY:
      cause = kSharingViolation;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      cause = kDiskFull;
      break;
    case ESPIPE:
    case EOVERFLOW:
      cause = kBadSeek;
      break;
    case EIO:
      cause = kHardIO;
      break;
    default:
      break;
  }
  return PFileException(cause, std::move(fileName), error);
}

std::u16string PFileException::GetErrorMessage() const {
  const CauseText* text = &kCauseTexts[0];
  for (const CauseText& candidate : kCauseTexts)
    if (candidate.cause == m_cause) text = &candidate;
  return FormText(LoadText(text->id, text->english), "%s", m_fileName);
}

const char* PFileException::what() const noexcept {
  try {
    if (m_what.empty()) m_what = Utf16ToUtf8(GetErrorMessage());
    return m_what.c_str();
  } catch (...) {
    return "file error";
  }
}

}  // namespace quillock
