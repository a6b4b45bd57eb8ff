// quillock-cli against a hostile environment, run as a program: writes that
// cannot be redirected or land on a password file.
#include <sys/stat.h>

#include <functional>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;
using quillock::test::ReadAll;

// Each test gets sample data plus one embedded file, notes.txt. The source is deleted afterwards,
// so extract can only read the copy inside the password file.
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
  // This folder holds a file that no write may alter.
  const fs::path others = dir / "shared";  // a folder of someone else, say
  fs::create_directory(others);
  const fs::path planted = others / "theirs.json";
  std::ofstream(planted) << "theirs";
  // The output path is prepared in one of three states before each command: absent, an existing
  // 0644 file, or a symlink to the planted file.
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
  // -o comes last in each argument list so the target path can be appended. expected is text that
  // the written output must contain.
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
      // lstat does not follow links, so a symlink left at the path would show up as a link rather
      // than as its target.
      ASSERT_EQ(::lstat(out.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << command.name << " " << target.what;
      // Whatever the path held before, the result is a regular file with exactly mode 0600, so the
      // 0644 case is tightened.
      EXPECT_EQ(st.st_mode & 07777, 0600u) << command.name << " " << target.what;
      EXPECT_NE(ReadAll(out).find(command.expected), std::string::npos) << command.name;
      // The planted file keeps its content, so the link was replaced, not written through.
      EXPECT_EQ(ReadAll(planted), "theirs") << command.name << " " << target.what;
    }
  }
}

TEST_F(CliHardeningTest, NoWriteReplacesAPasswordFile) {
  const std::string before = ReadAll(file);
  // A byte copy under another name and extension, still recognised as a password file.
  const std::string other = (dir / "other.dat").string();  // a password file by its bytes
  fs::copy_file(file, other);
  const std::string link = (dir / "link.json").string();
  fs::create_symlink(file, link);
  // The source itself, its copy and a symlink to it are each refused by both commands, and each
  // error names the target.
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
  // None of the refusals changed either file, and the link is still a link.
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_EQ(ReadAll(other), before);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Run({"info", file}, "").status, 0);
}

}  // namespace
