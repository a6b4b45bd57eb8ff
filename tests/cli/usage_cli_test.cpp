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

  // The usage line `help` shows for a command ("name ARGS"); empty when none.
  std::string HelpUsage(const std::string& name) const {
    std::istringstream lines(m_help);
    for (std::string line; std::getline(lines, line);) {
      if (line.compare(0, name.size() + 3, "  " + name + " ") != 0) continue;
      // The summary begins at a run of two or more spaces (or on the next line).
      const size_t gap = line.find("  ", 2);
      return line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
    }
    return {};
  }

  // Runs the arguments and checks the outcome of bad usage: status 2, the
  // reason and then the command's usage line as `help` shows it, nothing on
  // standard output, the file unchanged.
  void ExpectBadUsage(const std::vector<std::string>& args, const std::string& input = "pw\n") {
    SCOPED_TRACE(::testing::PrintToString(args));
    const std::string before = ReadAll(file);
    const CliResult r = Run(args, input);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadAll(file), before);
    const std::string usage = HelpUsage(args.at(0));
    ASSERT_FALSE(usage.empty()) << "help does not show " << args[0];
    const std::string expected = "\nusage: quillock-cli " + usage + "\n";
    EXPECT_TRUE(r.err.size() >= expected.size() &&
                r.err.compare(r.err.size() - expected.size(), expected.size(), expected) == 0)
        << r.err << "expected to end in:" << expected;
  }

  std::string m_help;
};

// Every command: an option it does not know; no arguments when its usage
// begins with one that must be given.
TEST_F(CliUsageTest, EveryCommandAnswersWithItsOwnUsageLine) {
  const std::vector<std::string> names = Commands();
  EXPECT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    ExpectBadUsage({name, "--no-such-option"}, "");
    const std::string usage = HelpUsage(name);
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
