// quillock-cli print: the listing as a PDF file, without a display.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace quillock::test {
namespace {

class CliPrintTest : public CliFixture {
 protected:
  // Every test is skipped when the help text has no print command; otherwise each test starts with
  // a sample file.
  void SetUp() override {
    CliFixture::SetUp();
    if (Run({"help"}, "").out.find("  print ") == std::string::npos)
      GTEST_SKIP() << "built without printing";
    ASSERT_EQ(Run({"create", file, "--samples"}, "pw\npw\n").status, 0);
  }
  // The PDF's text (pdftotext from poppler-utils).
  std::string PdfText(const fs::path& pdf) {
    // Both paths are shell-quoted because the command runs through std::system. -layout keeps each
    // printed row on one line.
    const std::string txt = (dir / "pdf.txt").string();
    const std::string command =
        "pdftotext -layout " + ShellQuote(pdf.string()) + " " + ShellQuote(txt);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadAll(txt);
  }
};

TEST_F(CliPrintTest, WritesTheListingOfTheFileAFolderOrAnEntry) {
  const fs::path all = dir / "all.pdf";
  ASSERT_EQ(Run({"print", file, "-o", all.string()}, "pw\n").status, 0);
  // The PDF gets no group permissions.
  EXPECT_EQ(fs::status(all).permissions() & fs::perms::group_all, fs::perms::none);
  const std::string text = PdfText(all);
  EXPECT_NE(text.find("Internet | Hotmail"), std::string::npos);
  EXPECT_NE(text.find("Online Banking | My Bank | PIN card"), std::string::npos);
  EXPECT_NE(text.find("718093"), std::string::npos);

  const fs::path folder = dir / "folder.pdf";
  // A folder argument limits the printout to that folder's contents.
  ASSERT_EQ(Run({"print", file, "Internet", "-o", folder.string()}, "pw\n").status, 0);
  const std::string part = PdfText(folder);
  EXPECT_NE(part.find("Internet | eBay"), std::string::npos);
  EXPECT_EQ(part.find("My Bank"), std::string::npos);

  const fs::path entry = dir / "entry.pdf";
  // An entry argument prints that entry alone.
  ASSERT_EQ(Run({"print", file, "Internet | Hotmail", "-o", entry.string()}, "pw\n").status, 0);
  const std::string one = PdfText(entry);
  EXPECT_NE(one.find("Internet | Hotmail"), std::string::npos);
  EXPECT_EQ(one.find("eBay"), std::string::npos);
}

TEST_F(CliPrintTest, RefusesWithoutOutputOrWithAWrongPath) {
  // print without -o is a usage error, status 2.
  EXPECT_EQ(Run({"print", file}, "pw\n").status, 2);
  // An unknown path fails before any PDF is created.
  const CliResult missing = Run({"print", file, "Nowhere", "-o", (dir / "x.pdf").string()}, "pw\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(fs::exists(dir / "x.pdf"));
  // A password file is never replaced by a printout.
  EXPECT_EQ(Run({"print", file, "-o", file}, "pw\n").status, 1);
}

}  // namespace
}  // namespace quillock::test
