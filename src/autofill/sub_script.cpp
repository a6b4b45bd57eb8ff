/*
 * Writes SubScript text to a temporary shell file and runs it. WriteSubScriptFile checks the type
 * and stores the text as UTF-8 through the temporary file list. StartSubScript runs /bin/sh on
 * that file as the leader of a new process group. CSubScriptProcess polls the child with waitpid,
 * and Terminate signals the whole group: first SIGTERM, then SIGKILL.
 */
#include "autofill/sub_script.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "storage/secure_buffer.h"

extern char** environ;

namespace quillock {
namespace {

constexpr const char* kShell = "/bin/sh";
constexpr std::string_view kFileStem = "tmpscrip";

// Only a is lowered, so b must be given in lower case, as "sh" is.
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] - u'A' + u'a' : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

bool CanRunSubScriptType(std::u16string_view type) {
  return EqualsAsciiNoCase(type, u"sh");
}

CSubScriptProcess::~CSubScriptProcess() {
  if (!HasEnded()) Terminate();
}

bool CSubScriptProcess::HasEnded() {
  // m_ended keeps the child from being waited for twice; a waitpid error also counts as ended,
  // with the status left at -1.
  if (m_ended) return true;
  int status = 0;
  pid_t result = ::waitpid(m_pid, &status, WNOHANG);
  if (result == 0) return false;
  m_ended = true;
  if (result == m_pid && WIFEXITED(status)) m_status = WEXITSTATUS(status);
  return true;
}

void CSubScriptProcess::Terminate() {
  if (HasEnded()) return;
  ::kill(-m_pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Polls every 10 ms for up to one second.
  while (!HasEnded() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (HasEnded()) return;
  ::kill(-m_pid, SIGKILL);
  int status = 0;
  // The blocking wait, retried on EINTR, collects the killed child, so no zombie is left.
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_ended = true;
}

std::optional<std::filesystem::path> WriteSubScriptFile(CTemporaryFileList& files,
                                                        std::u16string_view text,
                                                        std::u16string_view type) {
  if (!CanRunSubScriptType(type)) return std::nullopt;
  const SecureVector<char> utf8 = SecureUtf16ToUtf8(text);
  return files.WriteNewFile(kFileStem, "sh",
                            std::span(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()));
}

std::unique_ptr<CSubScriptProcess> StartSubScript(const std::filesystem::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return nullptr;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return nullptr;
  }
  // Standard input comes from /dev/null, so the script cannot wait for input from the program's
  // terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // A group of its own, so that aborting it reaches what it started too.
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child gets an empty signal mask and default handling for every signal, so signals the
  // program blocks or ignores are not passed on.
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, flags);
  std::string path = file.string();
  // The file is passed to sh as its argument, so it does not need to be executable.
  char* argv[] = {const_cast<char*>(kShell), path.data(), nullptr};
  pid_t pid = 0;
  const int result = posix_spawn(&pid, kShell, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns an error number, and any nonzero result yields no process.
  if (result != 0) return nullptr;
  return std::make_unique<CSubScriptProcess>(pid);
}

}  // namespace quillock
