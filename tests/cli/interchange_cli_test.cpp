// quillock-cli import, export and merge, run as a program.
#include <sys/stat.h>

#include "cli_fixture.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;
using quillock::test::ReadAll;

// Run defaults to the master password "pw" on standard input.
class InterchangeCliTest : public quillock::test::CliFixture {
 protected:
  Result Run(const std::vector<std::string>& args, const std::string& input = "pw\n") {
    return CliFixture::Run(args, input);
  }
  // The password is fed only once, which create accepts from a pipe.
  void Create(const std::string& path, const std::string& password = "pw") {
    Result r = CliFixture::Run({"create", path}, password + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(InterchangeCliTest, ImportCsvWithColumnsIntoAFolder) {
  Create(file);
  ASSERT_EQ(Run({"add", file, "Target", "--folder"}).status, 0);
  std::string csv = Write("in.csv", "site;login;secret;notes\nMail;jane;pw1;a\nBank;joe;pw2;b\n");
  // --columns maps the CSV columns in order. name becomes the entry name, text=User a text field,
  // password=Secret a password field, and skip drops the notes column.
  Result r = Run({"import", file, csv, "--into", "Target", "--columns",
                  "name,text=User,password=Secret,skip"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two data rows give two entries; the header row is not imported.
  EXPECT_EQ(r.out, "imported 2 entries and 0 folders\n");
  r = Run({"show", file, "Target | Mail", "--reveal"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("User: jane\nSecret: pw1\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("notes"), std::string::npos) << r.out;

  // A file that is no import.
  r = Run({"import", file, Write("plain.txt", "nothing here\n")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("give --format"), std::string::npos);
  // Unfinished XML with an explicit format fails with a parse error.
  r = Run({"import", file, Write("bad.xml", "<KeePassFile><Root>"), "--format", "keepass-xml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("XML file has invalid format"), std::string::npos) << r.err;
}

TEST_F(InterchangeCliTest, ARefusedImportLeavesTheFileAsItWas) {
  Create(file);
  ASSERT_EQ(Run({"add", file, "Kept", "--field", "User=me"}).status, 0);
  const std::string before = ReadAll(file);
  const std::string nul("Title,Password\nA,b\nB,x\0y\n", 25);
  // One password value is 2^20 + 1 = 1048577 characters, large enough to be refused.
  const std::string tresor = "<!DOCTYPE PasswortTresor>\n<PassItem>\n<password>" +
                             std::string((1 << 20) + 1, 'x') + "</password>\n";
  struct Case {
    std::string source;
    std::string format;
    std::string error;  // its beginning; the number's separators follow the locale
  } cases[] = {
      {Write("nul.csv", nul), "csv", "quillock-cli: Line 3 holds a NUL character."},
      {Write("big.xml", tresor), "tresor", "quillock-cli: Line 3: a value is longer than 1"},
  };
  for (const Case& c : cases) {
    const Result r = Run({"import", file, c.source, "--format", c.format});
    EXPECT_EQ(r.status, 1) << c.source;
    // Only the start of the message is compared, because the number that follows is formatted with
    // the locale's separators.
    EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
    EXPECT_TRUE(r.err.ends_with(" Nothing was imported.\n")) << r.err;
    // The password file is byte-for-byte unchanged after each refused import.
    EXPECT_EQ(ReadAll(file), before) << c.source;
  }
}

TEST_F(InterchangeCliTest, ImportAnotherPasswordFileWithItsOwnPassword) {
  Create(file);
  std::string other = (dir / "other.kvault").string();
  ASSERT_EQ(CliFixture::Run({"create", other, "--samples"}, "second\n").status, 0);
  // Input is this file's password, then the imported file's own password.
  Result r = Run({"import", file, other}, "pw\nsecond\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // These counts are the 4 sample entries and 3 sample folders.
  EXPECT_EQ(r.out, "imported 4 entries and 3 folders\n");
  r = Run({"import", file, other}, "pw\nwrong\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Password is not correct."), std::string::npos);
}

TEST_F(InterchangeCliTest, ExportFormatsScopeAndPermissions) {
  Create(file);
  // The password x<y checks escaping in the HTML export below.
  ASSERT_EQ(Run({"add", file, "Work | Mail", "--field", "User=jane", "--password", "P=x<y"}).status,
            0);
  ASSERT_EQ(Run({"add", file, "Other", "--field", "User=joe"}).status, 0);
  // --scope Work limits the export to that folder, so the entry Other is absent.
  Result r = Run({"export", file, "--format", "text", "--scope", "Work"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("not encrypted"), std::string::npos);
  // Text export uses CRLF line ends. Each entry is preceded by a blank line and is followed by
  // tab-separated label and value lines.
  EXPECT_NE(r.out.find("\r\n\r\nWork | Mail\r\nUser\tjane\r\nP\tx<y\r\n\r\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Other"), std::string::npos);

  std::string out = (dir / "e.csv").string();
  // --columns unique gives one column per distinct field label. Other has no P field, so its last
  // cell is empty.
  r = Run(
      {"export", file, "--format", "csv", "--columns", "unique", "--encoding", "ansi", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(out), "Entry\tUser\tP\r\nWork | Mail\tjane\tx<y\r\nOther\tjoe\t\r\n");
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  r = Run({"export", file, "--format", "html"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("<td width=\"80%\">x&lt;y</td>"), std::string::npos);

  std::string copy = (dir / "copy.kvault").string();
  // A kvault export writes a new password file holding only the scope, opened below with the same
  // password.
  ASSERT_EQ(Run({"export", file, "--format", "kvault", "--scope", "Work", "-o", copy}).status, 0);
  r = Run({"ls", copy, "-R"});
  EXPECT_EQ(r.out, "folder\tWork\nentry\tWork | Mail\n");
}

TEST_F(InterchangeCliTest, AnExportNeverReplacesItsSourceAndOtherPasswordFilesOnlyWithOverwrite) {
  Create(file);
  ASSERT_EQ(Run({"add", file, "Internet | Mail", "--password", "P=x"}).status, 0);
  ASSERT_EQ(Run({"add", file, "Bank", "--field", "User=joe"}).status, 0);
  const std::string source = ReadAll(file);
  const std::string other = (dir / "other.dat").string();  // a password file by its bytes
  fs::copy_file(file, other);
  // The symlink and the hard link are two further names for the source file.
  fs::create_symlink(file, dir / "link.kvault");
  fs::create_hard_link(file, dir / "hard.kvault");
  const std::string text = Write("notes.txt", "notes");

  struct Case {
    std::string target;
    std::string format;
    bool overwrite;
    int status;
    std::string error;  // part of the message
  };
  const std::string sourceRefused = "is a password file, the one being exported";
  // Any path that reaches the source is refused, even with --overwrite or through a link or a "."
  // component. Another password file is replaced only by a kvault export given --overwrite. A
  // plain file or a new path is written.
  const Case cases[] = {
      {file, "kvault", false, 1, sourceRefused},
      {file, "kvault", true, 1, sourceRefused},
      {file, "text", true, 1, sourceRefused},
      {(dir / "link.kvault").string(), "kvault", true, 1, sourceRefused},
      {(dir / "hard.kvault").string(), "kvault", true, 1, sourceRefused},
      {(dir / "." / "p.kvault").string(), "csv", false, 1, sourceRefused},
      {other, "kvault", false, 1,
       "is another password file; it is replaced only when you confirm "
       "it (use --overwrite)"},
      {other, "html", true, 1, "is a password file. It cannot be replaced"},
      {other, "kvault", true, 0, ""},
      {text, "kvault", false, 0, ""},
      {(dir / "new.kvault").string(), "kvault", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.format + (c.overwrite ? " --overwrite" : ""));
    std::vector<std::string> args{"export",  file,       "--format", c.format,
                                  "--scope", "Internet", "-o",       c.target};
    if (c.overwrite) args.push_back("--overwrite");
    // A refusal comes before the password is asked.
    const Result r = Run(args, c.status == 0 ? "pw\n" : "");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Password"), std::string::npos) << r.err;
      // The other password file keeps its bytes after every refusal.
      EXPECT_EQ(ReadAll(other), source);
      continue;
    }
    // Each written target opens with "pw" and holds only the Internet scope.
    const Result ls = Run({"ls", c.target, "-R"}, "pw\n");
    EXPECT_EQ(ls.out, "folder\tInternet\nentry\tInternet | Mail\n") << ls.err;
  }
  EXPECT_EQ(ReadAll(file), source);
  EXPECT_TRUE(fs::is_symlink(dir / "link.kvault"));
  // --overwrite without -o is a usage error, status 2.
  EXPECT_EQ(Run({"export", file, "--format", "text", "--overwrite"}).status, 2);
}

TEST_F(InterchangeCliTest, MergeListsThenImportsAndOverwrites) {
  Create(file);
  ASSERT_EQ(Run({"add", file, "Mail", "--field", "User=jane"}).status, 0);
  std::string other = (dir / "other.kvault").string();
  // The byte copy shares the file identifier, which lets merge pair up the entries of the two
  // files.
  fs::copy_file(file, other);  // the same file identifier
  ASSERT_EQ(Run({"add", other, "Deep | New", "--field", "User=n"}).status, 0);

  // Input is the password of each file in turn.
  Result r = Run({"merge", file, other}, "pw\npw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Without options, merge only lists each difference as a status, an action and a path, and
  // changes nothing.
  EXPECT_EQ(r.out, "New\tNothing\tDeep | New\n");
  EXPECT_EQ(Run({"ls", file, "-R"}).out, "entry\tMail\n");

  r = Run({"merge", file, other, "--import-new", "--overwrite-changed"}, "pw\npw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // With both options, the new entry is imported and a count line follows.
  EXPECT_EQ(r.out, "New\tImport\tDeep | New\nimported 1, overwritten 0\n");
  EXPECT_EQ(Run({"ls", file, "-R"}).out, "entry\tMail\nfolder\tDeep\nentry\tDeep | New\n");

  r = Run({"merge", file, other}, "pw\npw\n");
  EXPECT_EQ(r.out, "The file does not contain new or changed entries.\n");
  // A wrong password for the second file fails.
  EXPECT_EQ(Run({"merge", file, other}, "pw\nwrong\n").status, 1);
}

}  // namespace
