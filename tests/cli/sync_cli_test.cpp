// quillock-cli sync, copy and backup, run as a program.
#include <cstdlib>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;

// Each test points XDG_CONFIG_HOME at the test folder and restores it in TearDown. It also starts
// with a sample file and an empty "stick" folder as the copy target.
class CliSyncTest : public quillock::test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    // The tool's settings (backup targets) live in the test's folder.
    m_oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ASSERT_EQ(Run({"create", file, "--cipher", "blowfish", "--samples"}, "pw\npw\n").status, 0);
    fs::create_directories(dir / "stick");
  }
  // A variable that was set but empty before is unset here, not restored to empty.
  void TearDown() override {
    if (m_oldConfig.empty()) {
      ::unsetenv("XDG_CONFIG_HOME");
    } else {
      ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }
    CliFixture::TearDown();
  }
  Result Run(const std::vector<std::string>& args, const std::string& input = "pw\n") {
    return CliFixture::Run(args, input);
  }
  // This is where copy into "stick" writes the file, under the name p.kvault.
  std::string Copy() const { return (dir / "stick" / "p.kvault").string(); }

  std::string m_oldConfig;
};

TEST_F(CliSyncTest, ACopyConnectedForSynchronisationCarriesChangesBothWays) {
  // --sync connects the new copy to the main file for synchronisation.
  Result r = Run({"copy", file, (dir / "stick").string(), "--sync"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The file has successfully been copied to the target.\n");
  r = Run({"sync", file});
  EXPECT_EQ(r.status, 0) << r.err;
  // sync prints each copy's path, followed by two-space indented status lines.
  EXPECT_EQ(r.out, Copy() + "\n  File is synchronous.\n");

  ASSERT_EQ(Run({"add", Copy(), "Internet | Forum", "--field", "User=anna"}).status, 0);
  ASSERT_EQ(Run({"add", file, "Phone"}).status, 0);
  r = Run({"sync", file});
  EXPECT_EQ(r.status, 0) << r.err;
  // One line for each direction: the copy's entry goes into the main file, and the main file's
  // entry goes into the copy.
  EXPECT_EQ(r.out, Copy() +
                       "\n  to-main: Create entry Internet | Forum in main file.\n"
                       "  to-copy: Create entry Phone in sync file.\n");
  EXPECT_NE(Run({"ls", file, "Internet"}).out.find("Forum"), std::string::npos);
  EXPECT_NE(Run({"ls", Copy()}).out.find("Phone"), std::string::npos);
  // A second sync finds nothing left to carry.
  EXPECT_EQ(Run({"sync", file}).out, Copy() + "\n  File is synchronous.\n");

  // Only the main file synchronises, and a copy is not copied again.
  r = Run({"sync", Copy()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Synchronization can only be started from the main file."),
            std::string::npos);
  r = Run({"copy", Copy(), (dir / "other.kvault").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Mobile copies can only be created from the main file."), std::string::npos);
}

TEST_F(CliSyncTest, CopiesAndSynchronisationReportWhatCannotBeDone) {
  // A file with no connected copy cannot synchronise; the message is compared as the tool spells
  // it.
  Result r = Run({"sync", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("This files does not synchronize with mobile copies."), std::string::npos);

  // Without --sync this is a plain copy, so the later sync still finds no connected copy.
  ASSERT_EQ(Run({"copy", file, (dir / "stick").string()}).status, 0);  // a plain copy
  r = Run({"copy", file, (dir / "stick").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos);
  // --overwrite replaces the existing copy, and --sync connects it.
  EXPECT_EQ(Run({"copy", file, (dir / "stick").string(), "--overwrite", "--sync"}).status, 0);

  fs::remove(Copy());
  r = Run({"sync", file});
  EXPECT_EQ(r.status, 1);
  // The missing copy is reported on standard output, while the status is still 1.
  EXPECT_EQ(r.out, Copy() + "\n  File not found. Use [Relocate] to find the file.\n");
}

TEST_F(CliSyncTest, BackupWritesTheConfiguredTargetsAndReportsFailuresOnce) {
  fs::create_directories(dir / "config" / "Tarnwick");
  fs::create_directories(dir / "bk");
  // Two backup targets, with fields separated by escaped \t: a folder with the suffix _Backup,
  // then a path ending in a file name, which is refused.
  std::ofstream(dir / "config" / "Tarnwick" / "Quillock 4.ini")
      << "[Settings]\nBackupCount=2\nBackup0=\"" << (dir / "bk").string()
      << "\\t\\t3\\t0\\t_Backup\\t\"\nBackup1=\"" << (dir / "bk").string()
      << "/notes.txt\\t\\t\\t0\\t\\t\"\n";
  // The bad target gives status 1 and one error block, and the good target is still written.
  Result r = Run({"backup", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error writing backup files:\n\nInvalid Path: " + (dir / "bk").string() +
                       "/notes.txt\n");
  EXPECT_TRUE(fs::exists(dir / "bk" / "p_Backup.kvault"));
  // The backup is itself a password file that opens with "pw".
  EXPECT_EQ(Run({"show", (dir / "bk" / "p_Backup.kvault").string(), "Internet | Hotmail"}).status,
            0);
}

}  // namespace
