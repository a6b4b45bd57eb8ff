#pragma once
// SubScript: an external script written to a file and run.
//
// The file is made new (O_EXCL, mode 0600) in the program's private temporary
// folder, the one the opened copies of embedded files use, as "tmpscrip.sh"
// (or "tmpscrip-1.sh", ...). Scripts of the type "sh" run with /bin/sh; the
// stored types "bat" and "vbs" are Windows scripts and do not run here.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "model/temp_files.h"

namespace quillock {

// "Scripts of the type \"%1\" cannot run on this system."
constexpr uint32_t kMsgSubScriptType = 21400;

// Whether a SubScript of this type can run here (only "sh", any case).
bool CanRunSubScriptType(std::u16string_view type);

// A started shell script, in a process group of its own.
class CSubScriptProcess : public IExternalProcess {
 public:
  explicit CSubScriptProcess(pid_t pid) : m_pid(pid) {}
  // A process still running is ended (the user gave up waiting for it).
  ~CSubScriptProcess() override;
  CSubScriptProcess(const CSubScriptProcess&) = delete;
  CSubScriptProcess& operator=(const CSubScriptProcess&) = delete;

  bool HasEnded() override;
  // Ends the script and what it started: SIGTERM to its process group, and
  // SIGKILL when that did not end it within a second.
  void Terminate();
  // The exit status once ended (-1 before, or when it ended by a signal).
  int ExitStatus() const { return m_status; }

 private:
  pid_t m_pid;
  bool m_ended = false;
  int m_status = -1;
};

// Writes the script text (UTF-8) to a new file in the private folder of the
// list; nothing when it could not be written.
std::optional<std::filesystem::path> WriteSubScriptFile(CTemporaryFileList& files,
                                                        std::u16string_view text,
                                                        std::u16string_view type);

// Runs /bin/sh with the file, its standard input from /dev/null. Nothing when
// the process could not be started.
std::unique_ptr<CSubScriptProcess> StartSubScript(const std::filesystem::path& file);

}  // namespace quillock
