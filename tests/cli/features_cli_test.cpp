// quillock-cli search, embed, extract, attach and expiring, run as a program.
#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;
using quillock::test::ReadAll;

// Every test starts from a blowfish file with sample data, where "pw" is the master password.
class CliFeaturesTest : public quillock::test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    ASSERT_EQ(Run({"create", file, "--cipher", "blowfish", "--samples"}, "pw\npw\n").status, 0);
  }

  // Runs the tool with the master password "pw" on standard input.
  Result Run(const std::vector<std::string>& args, const std::string& input = "pw\n") {
    return CliFixture::Run(args, input);
  }
  // Writes in binary mode so NUL bytes survive, and returns the path for use as a command
  // argument.
  std::string WriteSource(const std::string& name, const std::string& content) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
};

TEST_F(CliFeaturesTest, SearchListsMatchingEntriesInTreeOrder) {
  struct Case {
    std::vector<std::string> options;
    std::string text;
    std::string out;
  };
  // Plain search matches names case-insensitively. Field values need --data, and password values
  // need --passwords. --case makes the match case-sensitive, and --word rejects "Duc" as a partial
  // word.
  const std::vector<Case> cases = {
      {{}, "pin", "Online Banking | My Bank | PIN card\n"},
      {{}, "donald", ""},  // values need --data
      {{"--data"},
       "donald",
       "Internet | Hotmail\nInternet | eBay\nOnline Banking | My Bank | Access\nOnline Banking | "
       "My Bank | PIN card\n"},
      {{"--data"}, "Gm4hXe9", ""},  // a password value needs --passwords
      {{"--passwords"}, "Gm4hXe9", "Online Banking | My Bank | Access\n"},
      {{"--case"}, "PIN card", "Online Banking | My Bank | PIN card\n"},
      {{"--case"}, "pin card", ""},
      {{"--word", "--data"}, "Duc", ""},
  };
  // Matching entries come out as one path per line, in tree order.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"search", file, c.text};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.text;
  }
  // A wrong master password makes the search fail.
  EXPECT_EQ(Run({"search", file, "x"}, "wrong\n").status, 1);
}

TEST_F(CliFeaturesTest, EmbedExtractAndAttach) {
  // The explicit length of 14 keeps the embedded NUL and the bytes after it, which the literal
  // alone would cut off.
  const std::string source = WriteSource("notes.txt", std::string("line 1\n\0binary", 14));
  Result r = Run({"embed", file, source});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Run({"info", file}).out.find("embedded files: 1\n"), std::string::npos);

  // To a file, and into a folder under the stored name.
  r = Run({"extract", file, "notes.txt", "-o", (dir / "copy.bin").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(dir / "copy.bin"), ReadAll(source));
  fs::create_directory(dir / "target");
  ASSERT_EQ(Run({"extract", file, "notes.txt", "-o", (dir / "target").string()}).status, 0);
  EXPECT_EQ(ReadAll(dir / "target" / "notes.txt"), ReadAll(source));

  // An embedded name that is not stored fails and is quoted in the error.
  r = Run({"extract", file, "other.txt", "-o", (dir / "x").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no embedded file \"other.txt\""), std::string::npos);
  EXPECT_EQ(Run({"embed", file, (dir / "missing").string()}).status, 1);

  // attach adds the file to an entry, and show then lists it with its name and its 14-byte size.
  r = Run({"attach", file, "Internet | eBay", source});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Run({"show", file, "Internet | eBay"});
  EXPECT_NE(r.out.find("File: file \"notes.txt\" (14 bytes)"), std::string::npos) << r.out;
  EXPECT_EQ(Run({"attach", file, "Internet", source}).status, 1);  // a folder
  EXPECT_EQ(Run({"attach", file, "Nowhere", source}).status, 1);
}

TEST_F(CliFeaturesTest, ExpiringWithNothingDue) {
  // The samples have nothing due, so only the two headings and their column titles are printed.
  const Result r = Run({"expiring", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Expired Entries\nEntry\tExpired since\n\nExpiring Entries\nEntry\tExpires in\n");
}

}  // namespace
