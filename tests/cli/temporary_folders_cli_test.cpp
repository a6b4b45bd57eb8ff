// quillock-cli at start removes the private temporary folder a killed run
// left behind (its SubScript files hold substituted passwords).
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "cli_fixture.h"
#include "model/private_folder.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;

using CliTemporaryFoldersTest = quillock::test::CliFixture;

TEST_F(CliTemporaryFoldersTest, StartRemovesAKilledRunsFolderAndLeavesALiveOne) {
  const fs::path root = dir / "run";
  fs::create_directory(root);
  // The child exits at once and is reaped, which leaves a pid whose process has ended.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  // The folder name carries the uid and the dead pid, as a killed run would leave it.
  const fs::path stale =
      root / ("quillock-" + std::to_string(::getuid()) + "-" + std::to_string(dead) + "-1-abcdef");
  fs::create_directory(stale);
  std::ofstream(stale / "tmpscrip.sh") << "echo secret\n";
  // This folder is created in this running test process and must survive.
  quillock::CPrivateFolder live;
  ASSERT_TRUE(live.Create(root));

  // XDG_RUNTIME_DIR points the tool at root; the previous value is restored right after the run.
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = before ? before : "";
  ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  // Any command triggers the cleanup at start; help needs no file or password.
  const Result r = Run({"help"}, "");
  if (before) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::is_directory(live.Path()));
}

}  // namespace
