// quillock-cli generate, rate and tan, run as a program.
#include <regex>
#include <set>
#include <sstream>

#include "cli_fixture.h"

namespace {

using Result = quillock::test::CliResult;

// Splitting with getline means a trailing line feed adds no empty entry and empty output gives no
// lines. The line counts below rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fixture adds nothing to CliFixture: the TAN tests create their own file at the fixture's
// path, and generate and rate use none.
class CliToolsTest : public quillock::test::CliFixture {};

TEST_F(CliToolsTest, GenerateDrawsFromTheChosenClasses) {
  // Each case gives the options that follow "generate", a regex every output line must match in
  // full, and the expected line count. With no options, the result is one line of 16 characters.
  // In the last case the two-byte UTF-8 character from --chars counts as one of the 16, so the
  // regex alternates it with [a-z] rather than using a byte class.
  const struct {
    std::vector<std::string> options;
    std::string pattern;
    size_t count;
  } cases[] = {
      {{}, "[a-zA-Z0-9]{16}", 1},
      {{"--length", "40", "--classes", "digits", "--count", "5"}, "[0-9]{40}", 5},
      {{"--classes", "upper,punctuation", "--length", "256"}, "[A-Z!%()?_.,:;]{256}", 1},
      {{"--classes", "", "--chars", "xy", "--length", "30"}, "[xy]{30}", 1},
      {{"--classes", "lower", "--chars", "\xc3\xa4", "--count", "3"}, "([a-z]|\xc3\xa4){16}", 3},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"generate"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Run(args, "");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), c.count) << r.out;
    for (const std::string& line : lines)
      EXPECT_TRUE(std::regex_match(line, std::regex(c.pattern))) << line;
  }
  // Twenty passwords of the defaults are twenty different ones.
  const Result many = Run({"generate", "--count", "20"}, "");
  const std::vector<std::string> lines = Lines(many.out);
  // The set collapses duplicates, so a size of 20 shows that twenty lines were printed and all
  // differ.
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 20u);
}

TEST_F(CliToolsTest, GenerateRatesAndRefusesAnEmptySet) {
  const Result rated = Run({"generate", "--rate", "--classes", "lower", "--length", "8"}, "");
  ASSERT_EQ(rated.status, 0) << rated.err;
  // With --rate each line is the password, a tab, the quality number and its label. Eight
  // lower-case letters rate 22, "bad".
  EXPECT_TRUE(std::regex_match(rated.out, std::regex("[a-z]{8}\t22\tbad\n"))) << rated.out;
  const Result empty = Run({"generate", "--classes", ""}, "");
  // An empty --classes without --chars leaves nothing to draw from. That is a runtime error with
  // status 1, not the bad-usage status 2.
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "quillock-cli: the character set is empty\n");
}

TEST_F(CliToolsTest, RateGivesTheMetersRatingAndTips) {
  // rate reads the password as one line of standard input. The expected text is the whole report
  // for "aB3dE6gH", with no trailing blank line.
  Result r = Run({"rate"}, "aB3dE6gH\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "quality: 52 (good)\n"
            "Your password.\n"
            "The password has a good security level.\n"
            "A fast computer would need 95 years, to try all possible character combinations.\n"
            "\n"
            "To extend the password strength\n"
            "  - use a longer password\n"
            "  - use punctuation characters (;!?...)\n");
  r = Run({"rate"}, "\n");
  EXPECT_EQ(r.out, "quality: 0 (bad)\nNo password entered.\n");
  // A bare line feed is rated as an empty password, while input with no line at all fails with
  // status 1.
  EXPECT_EQ(Run({"rate"}, "").status, 1);
}

TEST_F(CliToolsTest, TanListsAddNextUseAndList) {
  // The file is created from samples with password "pw", given twice. Every later command is fed
  // "pw\n" to open it.
  ASSERT_EQ(Run({"create", file, "--cipher", "blowfish", "--samples"}, "pw\npw\n").status, 0);
  const std::string entry = "Online Banking | My Bank | Access";
  // Before any list is added, next fails with status 1 and repeats the entry path as given.
  Result r = Run({"tan", file, entry, "next"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: \"Online Banking | My Bank | Access\" has no TAN list\n");

  // After the password, each input line is one TAN in the column order of --values. Values are
  // separated by spaces or commas, or wrapped in double quotes. The third line has no BEN, so its
  // BEN prints empty.
  r = Run({"tan", file, entry, "add", "--values", "index-tan-ben"},
          "pw\n1 111111 aa\n2, 222222, bb\n\"3\" \"333333\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "added 3 TANs; 3 free TANs available\n");

  // next shows the first free TAN and changes nothing; --use marks it.
  r = Run({"tan", file, entry, "next"}, "pw\n");
  EXPECT_EQ(r.out, "1\t111111\taa\n");
  r = Run({"tan", file, entry, "next", "--use", "--amount", "12.50", "--note", "rent"}, "pw\n");
  EXPECT_EQ(r.out, "1\t111111\taa\n");
  r = Run({"tan", file, entry, "next"}, "pw\n");
  EXPECT_EQ(r.out, "2\t222222\tbb\n");
  // use finds the free TAN of an index as the bank gives it.
  r = Run({"tan", file, entry, "use", "003"}, "pw\n");
  EXPECT_EQ(r.out, "3\t333333\t\n");
  r = Run({"tan", file, entry, "use", "3"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: Cannot find free TAN with index 3.\n");

  r = Run({"tan", file, entry, "list"}, "pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u);
  // list prints a header, then one tab-separated row per TAN in index order. A used row carries
  // its usage time and the amount and note given with --use.
  EXPECT_EQ(lines[0], "Index\tTAN\tBEN\tUsage\tAmount\tNote");
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex("1\t111111\taa\t[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\t12.50\trent")))
      << lines[1];
  EXPECT_EQ(lines[2], "2\t222222\tbb\t<free>\t\t");
  // TAN 3 was used without amount or note. Its usage time begins with "2", the first digit of a
  // year.
  EXPECT_TRUE(lines[3].starts_with("3\t333333\t\t2")) << lines[3];

  ASSERT_EQ(Run({"tan", file, entry, "use", "2"}, "pw\n").status, 0);
  r = Run({"tan", file, entry, "next"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: No free TANs available\n");
  // Once all three are used, next fails with status 1. An unknown action, or use without an index,
  // is bad usage with status 2.
  EXPECT_EQ(Run({"tan", file, entry, "burn"}, "pw\n").status, 2);
  EXPECT_EQ(Run({"tan", file, entry, "use"}, "pw\n").status, 2);
  // A path that names no entry with a TAN list fails with status 1.
  EXPECT_EQ(Run({"tan", file, "Online Banking", "list"}, "pw\n").status, 1);
}

TEST_F(CliToolsTest, ITanListsNeedTheIndex) {
  ASSERT_EQ(Run({"create", file, "--cipher", "blowfish", "--samples"}, "pw\npw\n").status, 0);
  const std::string entry = "Internet | eBay";
  ASSERT_EQ(Run({"tan", file, entry, "add", "--itan", "--values", "index-tan", "--label", "iTAN"},
                "pw\n7 777\nA7 a77\n")
                .status,
            0);
  // On this iTAN list, next without an index fails with status 1; a TAN is taken with use and the
  // index the bank gives.
  Result r = Run({"tan", file, entry, "next", "--label", "iTAN"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  // "a7" finds "A7", so letter case does not matter, while "7a" returns TAN 7, not A7.
  r = Run({"tan", file, entry, "use", "a7"}, "pw\n");
  EXPECT_EQ(r.out, "A7\ta77\t\n");
  r = Run({"tan", file, entry, "use", "7a"}, "pw\n");
  EXPECT_EQ(r.out, "7\t777\t\n");
}

}  // namespace
