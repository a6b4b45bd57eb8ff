// What quillock-cli prints of names and values: control characters are
// escaped on a terminal and with --escape, and go as they are into a pipe.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;

struct Named {
  std::string raw;      // as stored
  std::string escaped;  // as printed on a terminal
};

// Names that would retitle the terminal, recolour it, rub out what was
// printed or return the cursor, written in the ways a file can hold them.
const Named kNames[] = {
    {"osc\x1b]0;owned\x07", "osc\\x1B]0;owned\\x07"},
    {"csi\xc2\x9b"
     "31m",
     "csi\\u009B31m"},
    {"del\x7f", "del\\x7F"},
    {"cr\rover", "cr\\x0Dover"},
    {"bs\x08\x08", "bs\\x08\\x08"},
    {"fine \xc3\xa4 \\x1B", "fine \xc3\xa4 \\x1B"},
};

bool HasControl(const std::string& text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return true;
  }
  return text.find("\xc2\x9b") != std::string::npos;
}

class CliTerminalOutputTest : public quillock::test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_EQ(Run({"create", file, "--cipher", "none"}, "").status, 0);
    for (const Named& name : kNames) {
      Result r = Run({"add", file, name.raw, "--field", "User=" + name.raw, "--no-password"}, "");
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
};

TEST_F(CliTerminalOutputTest, EscapeShowsControlsAndAPipeGetsTheDataAsItIs) {
  const Result escaped = Run({"--escape", "ls", file, "--no-password"}, "");
  const Result piped = Run({"ls", file, "--no-password"}, "");
  ASSERT_EQ(escaped.status, 0) << escaped.err;
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_FALSE(HasControl(escaped.out)) << escaped.out;
  for (const Named& name : kNames) {
    EXPECT_NE(escaped.out.find(name.escaped + "\n"), std::string::npos) << name.escaped;
    EXPECT_NE(piped.out.find(name.raw + "\n"), std::string::npos) << name.escaped;
  }

  // Every command prints through the same routine: values of show, paths of
  // search.
  for (const Named& name : kNames) {
    const Result shown = Run({"--escape", "show", file, name.raw, "--no-password"}, "");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_FALSE(HasControl(shown.out)) << shown.out;
    EXPECT_NE(shown.out.find("User: " + name.escaped + "\n"), std::string::npos) << shown.out;
    EXPECT_NE(Run({"show", file, name.raw, "--no-password"}, "").out.find("User: " + name.raw),
              std::string::npos);
  }
  const Result found = Run({"--escape", "search", file, "o", "--no-password"}, "");
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_FALSE(HasControl(found.out)) << found.out;
  EXPECT_NE(found.out.find(kNames[0].escaped), std::string::npos) << found.out;

  // Errors that repeat what a file or the command line said are escaped too.
  const Result missing = Run({"--escape", "show", file, kNames[0].raw, "x", "--no-password"}, "");
  const Result unknown = Run({"--escape", kNames[0].raw}, "");
  for (const Result* r : {&missing, &unknown}) {
    EXPECT_NE(r->status, 0);
    EXPECT_FALSE(HasControl(r->err)) << r->err;
  }
  EXPECT_NE(unknown.err.find(kNames[0].escaped), std::string::npos) << unknown.err;

  // The option is documented and belongs before the command.
  EXPECT_NE(Run({"help"}, "").out.find("usage: quillock-cli [--escape] <command>"),
            std::string::npos);
  EXPECT_EQ(Run({"ls", file, "--no-password", "--escape"}, "").status, 2);
}

// Runs the tool with its standard output on a pseudo terminal; what the
// terminal received.
std::string RunOnTerminal(const std::vector<std::string>& args) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
  const std::string slaveName = ::ptsname(master);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    const int null = ::open("/dev/null", O_RDONLY);
    if (slave < 0 || null < 0) ::_exit(127);
    ::dup2(null, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(QUILLOCK_CLI)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(QUILLOCK_CLI, argv.data());
    ::_exit(127);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd wait{master, POLLIN, 0};
    if (::poll(&wait, 1, 10000) <= 0) break;
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the tool has ended and closed the terminal
    out.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return out;
}

TEST_F(CliTerminalOutputTest, ATerminalGetsControlsEscapedWithoutBeingAsked) {
  const std::string out = RunOnTerminal({"ls", file, "--no-password"});
  ASSERT_FALSE(out.empty());
  // The terminal turns line feeds into CR LF itself; nothing else comes raw.
  std::string text = out;
  std::erase(text, '\r');
  EXPECT_FALSE(HasControl(text)) << text;
  for (const Named& name : kNames) EXPECT_NE(text.find(name.escaped), std::string::npos);
}

}  // namespace
