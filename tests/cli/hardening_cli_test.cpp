// quillock-cli against a hostile environment, run as a program: writes that
// cannot be redirected or land on a password file; a process that cannot be
// dumped while it holds secrets.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;
using quillock::test::ReadAll;

class CliHardeningTest : public quillock::test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_EQ(Run({"create", file, "--samples"}, "pw\npw\n").status, 0);
    const std::string source = (dir / "notes.txt").string();
    std::ofstream(source) << "embedded secret";
    ASSERT_EQ(Run({"embed", file, source}, "pw\n").status, 0);
    fs::remove(source);
  }
};

TEST_F(CliHardeningTest, ExportsAndExtractsAreWrittenPrivatelyAndNeverThroughLinks) {
  const fs::path others = dir / "shared";  // a folder of someone else, say
  fs::create_directory(others);
  const fs::path planted = others / "theirs.json";
  std::ofstream(planted) << "theirs";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> prepare;
  } targets[] = {
      {"new", [](const fs::path&) {}},
      {"readable by all",
       [](const fs::path& t) {
         std::ofstream(t) << "old";
         fs::permissions(t, fs::perms(0644));
       }},
      {"link planted by another user", [&](const fs::path& t) { fs::create_symlink(planted, t); }},
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
  } commands[] = {
      {"export", {"export", file, "--format", "json", "-o"}, "\"name\":\"Internet\""},
      {"extract", {"extract", file, "notes.txt", "-o"}, "embedded secret"},
  };
  for (const auto& command : commands) {
    for (const auto& target : targets) {
      const fs::path out = dir / "written";
      fs::remove(out);
      target.prepare(out);
      std::vector<std::string> args = command.args;
      args.push_back(out.string());
      const Result r = Run(args, "pw\n");
      ASSERT_EQ(r.status, 0) << command.name << " " << target.what << ": " << r.err;
      struct stat st {};
      ASSERT_EQ(::lstat(out.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << command.name << " " << target.what;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << command.name << " " << target.what;
      EXPECT_NE(ReadAll(out).find(command.expected), std::string::npos) << command.name;
      EXPECT_EQ(ReadAll(planted), "theirs") << command.name << " " << target.what;
    }
  }
}

TEST_F(CliHardeningTest, NoWriteReplacesAPasswordFile) {
  const std::string before = ReadAll(file);
  const std::string other = (dir / "other.dat").string();  // a password file by its bytes
  fs::copy_file(file, other);
  const std::string link = (dir / "link.json").string();
  fs::create_symlink(file, link);
  for (const std::string& target : {file, other, link}) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"export", file, "--format", "json", "-o", target},
                                               {"extract", file, "notes.txt", "-o", target}}) {
      const Result r = Run(args, "pw\n");
      EXPECT_EQ(r.status, 1) << args[0] << " " << target;
      EXPECT_NE(r.err.find("is a password file"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
    }
  }
  // The export is refused before the password is asked.
  EXPECT_EQ(Run({"export", file, "--format", "json", "-o", file}, "").err.find("Password"),
            std::string::npos);
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_EQ(ReadAll(other), before);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Run({"info", file}, "").status, 0);
}

// The soft and hard core file size limits of a process ("0 0" when off).
std::string CoreLimits(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  const std::string name = "Max core file size";
  std::string line;
  while (std::getline(limits, line)) {
    if (line.rfind(name, 0) != 0) continue;
    std::istringstream values(line.substr(name.size()));
    std::string soft, hard;
    values >> soft >> hard;
    return soft + " " + hard;
  }
  return {};
}

TEST_F(CliHardeningTest, WaitingForItsPasswordTheToolCannotBeDumped) {
  // The tool runs as a user other than root: root owns the /proc files (not
  // the folder) of a process that cannot be dumped, so their owner shows the flag.
  fs::permissions(dir, fs::perms(0755));
  fs::permissions(file, fs::perms(0644));
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[1]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    ::execl(QUILLOCK_CLI, "quillock-cli", "show", file.c_str(), "Internet", nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  // It waits for the password on the pipe; its core limit is set first thing.
  std::string core;
  for (int i = 0; i < 500 && core != "0 0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    core = CoreLimits(child);
  }
  int status = 0;
  const pid_t ended = ::waitpid(child, &status, WNOHANG);
  if (ended == child && WIFEXITED(status) && WEXITSTATUS(status) >= 126) {
    ::close(input[1]);
    GTEST_SKIP() << "the tool cannot run as another user here";
  }
  ASSERT_EQ(ended, 0) << "the tool did not wait for its password";
  struct stat proc {};
  const bool seen = ::stat(("/proc/" + std::to_string(child) + "/status").c_str(), &proc) == 0;
  ::close(input[1]);  // no password: it ends
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);  // no password on standard input
  EXPECT_EQ(core, "0 0");
  ASSERT_TRUE(seen);
  EXPECT_EQ(proc.st_uid, 0u) << "the tool can be dumped";
}

}  // namespace
