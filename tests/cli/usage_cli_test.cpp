// Bad usage of quillock-cli: every command answers it with exit status 2 and
// its own usage line, the one `help` shows, and touches nothing.
#include <sstream>

#include "cli_fixture.h"

namespace quillock::test {
namespace {

class CliUsageTest : public CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_EQ(Run({"create", file, "--samples"}, "pw\npw\n").status, 0);
    m_help = Run({"help"}, "").out;
  }

  // The commands `help` lists, by name.
  std::vector<std::string> Commands() const {
    std::istringstream lines(m_help);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        if (name != "help") names.push_back(name);
      }
    }
    return names;
  }

  // Runs the arguments and checks the outcome of bad usage: status 2, nothing
  // on standard output, the file unchanged, and the reason followed by the
  // command's own usage line, the one help shows. Returns that usage line
  // (the name and its arguments; empty after a failure).
  std::string ExpectBadUsage(const std::vector<std::string>& args,
                             const std::string& input = "pw\n") {
    SCOPED_TRACE(::testing::PrintToString(args));
    const std::string before = ReadAll(file);
    const CliResult r = Run(args, input);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(file), before);
    const std::string marker = "\nusage: quillock-cli ";
    const size_t at = r.err.find(marker);
    if (at == std::string::npos || r.err.back() != '\n') {
      ADD_FAILURE() << "no usage line: " << r.err;
      return {};
    }
    const std::string usage =
        r.err.substr(at + marker.size(), r.err.size() - at - marker.size() - 1);
    EXPECT_TRUE(usage == args[0] || usage.starts_with(args[0] + " ")) << usage;
    const bool shown = m_help.find("\n  " + usage + " ") != std::string::npos ||
                       m_help.find("\n  " + usage + "\n") != std::string::npos;
    EXPECT_TRUE(shown) << "help does not show: " << usage;
    return usage;
  }

  std::string m_help;
};

// Every command: an option it does not know; no arguments when its usage
// begins with one that must be given.
TEST_F(CliUsageTest, EveryCommandAnswersWithItsOwnUsageLine) {
  const std::vector<std::string> names = Commands();
  EXPECT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    const std::string usage = ExpectBadUsage({name, "--no-such-option"}, "");
    const bool needsArgument = usage.size() > name.size() + 1 && usage[name.size() + 1] != '[';
    if (needsArgument) ExpectBadUsage({name}, "");
  }
}

// Arguments a command understands but not in this combination or with this
// value.
TEST_F(CliUsageTest, BadValuesAndCombinations) {
  const std::vector<std::vector<std::string>> cases = {
      {"create", (dir / "new.kvault").string(), "--cipher", "rot13"},
      {"export", file},
      {"export", file, "--format", "xml"},
      {"export", file, "--format", "json", "--scope", "Internet"},
      {"export", file, "--format", "kvault"},
      {"export", file, "--format", "text", "--encoding", "utf8"},
      {"export", file, "--format", "csv", "--columns", "x"},
      {"import", file, file, "--format", "ewallet", "--header"},
      {"import", file, file, "--format", "xls"},
      {"show", file},
      {"search", file},
      {"extract", file, "notes.txt"},
      {"generate", "--length", "257"},
      {"generate", "--length", "0"},
      {"generate", "--length", "x"},
      {"generate", "--count", "0"},
      {"generate", "--classes", "vowels"},
      {"generate", "extra"},
  };
  for (const std::vector<std::string>& args : cases) ExpectBadUsage(args);
}

TEST_F(CliUsageTest, NoOrUnknownCommand) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"frobnicate"}}) {
    const CliResult r = Run(args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Run({"help"}, "").status, 0);
}

}  // namespace
}  // namespace quillock::test
