/*
 * Writes decrypted copies of stored files into a private temporary folder and deletes them again.
 * OpenTemporarily asks the user, has CTemporaryFileList write the copy into a sub folder of its
 * own and hands it to the opener. It then either waits and deletes the copy, or adds it to the
 * list with the started process or a keep-until time. CleanTemporaryFiles later deletes listed
 * copies whose process has ended or whose time is over, and the destructor runs it forced. The
 * private folder is made lazily by EnsureFolder on the first write.
 */
#include "model/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include "framework/string_table.h"
#include "framework/unicode.h"
#include "model/embedded_files.h"
#include "model/records/file_record.h"
#include "storage/secure_buffer.h"

namespace quillock {
namespace {

constexpr const char* kPrivateFolderPrefix = "quillock-";
constexpr const char* kCopyFolderPrefix = "open-";

// A new folder (mode 0700) with a random name below parent; empty on failure.
std::filesystem::path MakePrivateFolder(const std::filesystem::path& parent, const char* prefix) {
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder with mode 0700, so on
  // success pattern holds the new folder's path.
  std::string pattern = (parent / prefix).string() + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    // write may store fewer bytes than asked, so the loop moves past what was written; an
    // interrupted call is retried and any other error returns false.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes a new file (never an existing one, never through a link) with mode
// 0600. 0 on success, else the errno; a file begun is removed again.
int WriteExclusive(const std::filesystem::path& path, std::span<const uint8_t> content) {
  // O_EXCL makes open fail with EEXIST when the name exists, which WriteNewFile counts on;
  // O_NOFOLLOW refuses a symbolic link as the last path part.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A zero errno is turned into EIO so that a failed open never reads as success.
  if (fd < 0) return errno != 0 ? errno : EIO;
  bool written = WriteAll(fd, content.data(), content.size());
  // close can report a write error held back until then, so its failure also counts as a failed
  // write.
  if (::close(fd) != 0) written = false;
  if (!written) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return EIO;
  }
  return 0;
}

}  // namespace

CTemporaryFileList::CTemporaryFileList(std::filesystem::path baseFolder)
    : m_base(baseFolder.empty() ? DefaultTemporaryRoot() : std::move(baseFolder)) {}

CTemporaryFileList::~CTemporaryFileList() {
  // The copies are deleted first so that RemoveIfEmpty can then remove the private folder.
  CleanTemporaryFiles(true);
  m_folder.RemoveIfEmpty();
}

bool CTemporaryFileList::EnsureFolder() {
  // The folder is reused only while it still exists on disk; otherwise m_folder.Create is called
  // again with m_base.
  if (m_folder.IsOpen()) {
    std::error_code error;
    if (std::filesystem::is_directory(m_folder.Path(), error)) return true;
  }
  return m_folder.Create(m_base);
}

std::optional<std::filesystem::path> CTemporaryFileList::WriteCopy(const CFileRecord& file) {
  if (!EnsureFolder()) return std::nullopt;
  // Each copy gets its own open- sub folder, so copies with the same stored name never meet, and
  // DeleteCopy can recognise the folder it may remove.
  const std::filesystem::path folder = MakePrivateFolder(m_folder.Path(), kCopyFolderPrefix);
  if (folder.empty()) return std::nullopt;
  const SecureString name = file.GetFileName();
  const std::filesystem::path path = folder / Utf16ToUtf8(SafeFileName(name.view()));
  const SecureBytes content = file.GetContent();
  // On failure the new sub folder is removed too; WriteExclusive has already removed any partly
  // written file.
  if (WriteExclusive(path, content) != 0) {
    std::error_code error;
    std::filesystem::remove(folder, error);
    return std::nullopt;
  }
  return path;
}

std::optional<std::filesystem::path> CTemporaryFileList::WriteNewFile(
    std::string_view stem, std::string_view extension, std::span<const uint8_t> content) {
  if (!EnsureFolder()) return std::nullopt;
  constexpr int kMaxTries = 1000;
  // Counter 0 uses the plain stem, e.g. stem "export" and extension "csv" try export.csv,
  // export-1.csv, export-2.csv. Only EEXIST moves on to the next name, any other error stops, and
  // after 1000 taken names nothing is written.
  for (int counter = 0; counter < kMaxTries; ++counter) {
    std::string name(stem);
    if (counter > 0) name += "-" + std::to_string(counter);
    if (!extension.empty()) name += "." + std::string(extension);
    const std::filesystem::path path = m_folder.Path() / name;
    const int result = WriteExclusive(path, content);
    if (result == 0) return path;
    if (result != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void CTemporaryFileList::Add(std::filesystem::path path, std::unique_ptr<IExternalProcess> process,
                             FileTime keepUntil) {
  m_files.push_back({std::move(path), std::move(process), keepUntil});
}

bool CTemporaryFileList::DeleteCopy(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  // A copy that is already gone counts as deleted; any other error keeps it listed so a later
  // cleanup tries again.
  if (error && error != std::errc::no_such_file_or_directory) return false;
  // The copy's own sub folder goes with it (it is left when something else is
  // in it); folders of files added from elsewhere stay.
  const std::filesystem::path folder = path.parent_path();
  // The parent folder is removed only when it has the open- prefix inside a quillock- folder, so
  // other folders stay; remove fails on a folder that is not empty, and that error is ignored.
  if (folder.filename().string().starts_with(kCopyFolderPrefix) &&
      folder.parent_path().filename().string().starts_with(kPrivateFolderPrefix)) {
    std::filesystem::remove(folder, error);
  }
  return true;
}

bool CTemporaryFileList::CleanTemporaryFiles(bool force, FileTime now) {
  // Walking backwards keeps the indices of entries not yet visited valid when one is erased.
  for (size_t i = m_files.size(); i-- > 0;) {
    CTemporaryFile& file = m_files[i];
    if (!force) {
      // Without force, a copy whose process still runs is kept, and keepUntil is ignored for
      // copies with a process; one without a process waits until now reaches keepUntil, so
      // keepUntil 0 is deleted at once.
      if (file.process && !file.process->HasEnded()) continue;
      if (!file.process && now < file.keepUntil) continue;
    }
    if (DeleteCopy(file.path)) m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // RemoveIfEmpty runs only once every listed copy is gone.
  if (m_files.empty()) m_folder.RemoveIfEmpty();
  return m_files.empty();
}

std::u16string OpenTemporarilyQuestion() {
  return LoadString(22074);
}

std::u16string WaitingForProcessText() {
  return LoadString(22075);
}

OpenResult OpenTemporarily(const CFileRecord& file, CTemporaryFileList& list, IFileOpener& opener,
                           OpenMode mode, FileTime keepFor, FileTime now) {
  // Nothing is written before the user agrees.
  if (!opener.Confirm(OpenTemporarilyQuestion())) return OpenResult::kCancelled;
  std::optional<std::filesystem::path> path = list.WriteCopy(file);
  if (!path) return OpenResult::kWriteFailed;
  std::unique_ptr<IExternalProcess> process;
  // A copy whose opening failed is deleted at once and never listed.
  if (!opener.Open(*path, &process)) {
    CTemporaryFileList::DeleteCopy(*path);
    return OpenResult::kOpenFailed;
  }
  // In wait mode with a process to follow, the copy is deleted when WaitFor returns; if that fails
  // it is listed with no process and keepUntil 0, so the next cleanup tries again.
  if (mode == OpenMode::kWait && process) {
    opener.WaitFor(*process);
    if (CTemporaryFileList::DeleteCopy(*path)) return OpenResult::kOpened;
    list.Add(std::move(*path), nullptr);
    return OpenResult::kOpened;
  }
  // With a process to follow, the keep time is 0; otherwise the copy stays until now + keepFor,
  // and keepFor 0 leaves it for the next cleanup. Wait mode without a process also ends up here.
  const FileTime keepUntil = process ? 0 : now + keepFor;
  list.Add(std::move(*path), std::move(process), keepUntil);
  return OpenResult::kOpened;
}

}  // namespace quillock
