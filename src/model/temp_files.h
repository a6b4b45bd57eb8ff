#pragma once
// Opening a stored file with the user's application: the decrypted copy is
// written to a private temporary folder and deleted again after use.
//
// The copies live in a folder only the user can enter (mode 0700), made on
// first use below $XDG_RUNTIME_DIR (memory-backed on most systems) or else
// the system's temporary folder; it carries the process id and is locked
// while in use, so that the next start removes it when this run was killed
// (model/private_folder.h). Each copy gets a sub folder of its own (so
// two files of the same name never meet) and is written with mode 0600 under
// its stored name made safe (SafeFileName).
//
// The list of copies has no timer of its own: the desktop program calls
// CleanTemporaryFiles(false) once a second while the list is not empty, and
// CleanTemporaryFiles(true) once at exit.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/file_time.h"
#include "model/private_folder.h"

namespace quillock {

class CFileRecord;

// The application started to open a file, as far as the platform can follow it.
class IExternalProcess {
 public:
  virtual ~IExternalProcess() = default;
  virtual bool HasEnded() = 0;
};

// What the desktop program does for OpenTemporarily.
class IFileOpener {
 public:
  virtual ~IFileOpener() = default;
  // The Yes/No question before anything is written; true for Yes.
  virtual bool Confirm(std::u16string_view question) = 0;
  // Opens the file with the application the desktop associates with its type.
  // When the platform can follow the started application, *process receives
  // it. False when nothing could be started.
  virtual bool Open(const std::filesystem::path& file,
                    std::unique_ptr<IExternalProcess>* process) = 0;
  // Shows "Waiting for external process" until the process ended or the user
  // cancelled (checking every 200 ms). Used only by OpenMode::kWait.
  virtual void WaitFor(IExternalProcess& process) { (void)process; }
};

// One decrypted copy: its path, the application that opened it (or none) and
// a time before which the regular cleanup leaves it alone (0 = none).
struct CTemporaryFile {
  std::filesystem::path path;
  std::unique_ptr<IExternalProcess> process;
  FileTime keepUntil = 0;
};

class CTemporaryFileList {
 public:
  // baseFolder empty: $XDG_RUNTIME_DIR when set, else the system's temporary folder.
  explicit CTemporaryFileList(std::filesystem::path baseFolder = {});
  // Runs the forced cleanup.
  ~CTemporaryFileList();
  CTemporaryFileList(const CTemporaryFileList&) = delete;
  CTemporaryFileList& operator=(const CTemporaryFileList&) = delete;

  // Writes the decrypted content of file into a new private sub folder; the
  // path of the copy, or nothing when it could not be written (nothing is
  // left behind then). The copy is not yet in the list (see Add).
  std::optional<std::filesystem::path> WriteCopy(const CFileRecord& file);
  // A new file directly in the private folder, made with O_EXCL and mode
  // 0600: "<stem>.<extension>", or "<stem>-1.<extension>", "<stem>-2...", when
  // the name is taken. The path, or nothing when it could not be written
  // (nothing is left behind then). The file is not yet in the list.
  std::optional<std::filesystem::path> WriteNewFile(std::string_view stem,
                                                    std::string_view extension,
                                                    std::span<const uint8_t> content);
  void Add(std::filesystem::path path, std::unique_ptr<IExternalProcess> process,
           FileTime keepUntil = 0);
  // Deletes a copy and its sub folder; true when it is gone.
  static bool DeleteCopy(const std::filesystem::path& path);

  // Walks the list from the end: a copy whose process has ended (or that has
  // none) and whose keep time is over is deleted and, when that worked,
  // removed from the list; force deletes every copy regardless. Returns true
  // when the list is empty afterwards (the caller may stop its timer).
  bool CleanTemporaryFiles(bool force, FileTime now = NowFileTime());

  bool IsEmpty() const { return m_files.empty(); }
  size_t GetCount() const { return m_files.size(); }
  const std::vector<CTemporaryFile>& GetFiles() const { return m_files; }
  // The private folder (empty until the first copy).
  const std::filesystem::path& GetFolder() const { return m_folder.Path(); }

 private:
  bool EnsureFolder();

  std::filesystem::path m_base;
  CPrivateFolder m_folder;
  std::vector<CTemporaryFile> m_files;
};

// "This will decrypt the file temporarily and open it. ..."
std::u16string OpenTemporarilyQuestion();
// "Waiting for external process"
std::u16string WaitingForProcessText();

enum class OpenMode {
  kAddToList,  // the copy goes into the list at once (file objects)
  kWait,       // wait for the application, then delete (kept in the list when that fails)
};
enum class OpenResult { kCancelled, kWriteFailed, kOpenFailed, kOpened };

// Asks the question, writes the decrypted copy, opens it and hands it to the
// list. keepFor: how long the regular cleanup leaves a copy without a process
// to follow alone (applications started through a launcher cannot be
// followed; 0 deletes such a copy at the next cleanup). A copy that could not
// be opened is deleted at once.
OpenResult OpenTemporarily(const CFileRecord& file, CTemporaryFileList& list, IFileOpener& opener,
                           OpenMode mode = OpenMode::kAddToList, FileTime keepFor = 0,
                           FileTime now = NowFileTime());

}  // namespace quillock
