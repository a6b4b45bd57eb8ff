// quillock-cli, run as a program.
#include <sys/stat.h>

#include "cli_fixture.h"
#include "model/main_doc.h"

namespace {

namespace fs = std::filesystem;
using Result = quillock::test::CliResult;
using quillock::test::ReadAll;

class CliTest : public quillock::test::CliFixture {
 protected:
  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    return CliFixture::Run(args, input);
  }
  void Create(const std::vector<std::string>& extra = {}, const std::string& input = "pw\npw\n") {
    std::vector<std::string> args{"create", file};
    args.insert(args.end(), extra.begin(), extra.end());
    Result r = Run(args, input);
    ASSERT_EQ(r.status, 0) << r.err;
  }
};

// Start from the sample data, which holds 4 entries in 3 folders, as the counts checked below
// show.
TEST_F(CliTest, CreateAndInfo) {
  Create({"--samples"});
  // info runs with empty input, so this command opens the file without asking for the password.
  Result r = Run({"info", file});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("format version: 43\n"), std::string::npos);
  EXPECT_NE(r.out.find("cipher: 4 (AES, Rijndael (256 bits))\n"), std::string::npos);
  EXPECT_NE(r.out.find("entries: 4\nfolders: 3\nembedded files: 0\nsynchronisation records: 0\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("main-file identifier: 0000000000000000\n"), std::string::npos);
  // A second create of the same file is refused.
  r = Run({"create", file}, "pw\npw\n");
  // Status 1 is the general failure here. Elsewhere a usage error gives status 2, as in the print
  // and export --overwrite tests.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos);
}

TEST_F(CliTest, EveryCipher) {
  // Pairs each --cipher option with the numeric cipher type that info prints for it.
  for (auto [name, type] : std::vector<std::pair<std::string, std::string>>{
           {"blowfish", "2"}, {"twofish", "3"}, {"aes", "4"}, {"none", "5"}}) {
    // The file is removed first because create refuses a path that already exists.
    fs::remove(file);
    // The "none" cipher reads no password, so it gets empty input both here and for ls.
    Create({"--cipher", name}, name == "none" ? "" : "pw\npw\n");
    Result r = Run({"info", file});
    EXPECT_NE(r.out.find("cipher: " + type + " "), std::string::npos) << name;
    r = Run({"ls", file}, name == "none" ? "" : "pw\n");
    EXPECT_EQ(r.status, 0) << name << r.err;
  }
}

TEST_F(CliTest, NewPasswordsMustMatch) {
  // A confirmation that does not match fails with status 1 and leaves no file behind.
  Result r = Run({"create", file}, "one\ntwo\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: The first password does not match the second.\n");
  EXPECT_FALSE(fs::exists(file));

  // From a pipe the password may come once; without any line it is an error.
  Create({}, "once\n");
  EXPECT_EQ(Run({"ls", file}, "once\n").status, 0);
  // The file is removed so the following create is not refused as "already exists".
  fs::remove(file);
  r = Run({"create", file}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: no password on standard input\n");
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(CliTest, ListAndShowMaskPasswords) {
  Create({"--samples"});
  // Without a folder argument, ls lists only the top level, one tab-separated kind and name per
  // line.
  Result r = Run({"ls", file}, "pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "folder\tInternet\nfolder\tOnline Banking\n");
  // -R also lists everything below the given folder, with paths given relative to that folder.
  r = Run({"ls", file, "Online Banking", "-R"}, "pw\n");
  EXPECT_EQ(r.out, "folder\tMy Bank\nentry\tMy Bank | Access\nentry\tMy Bank | PIN card\n");
  // Both " / " and " | " are accepted as separators. show prints the full path from the root
  // folder Passwords, always joined with " | ".
  r = Run({"show", file, "Internet / eBay"}, "pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Path: Passwords | Internet | eBay\n"), std::string::npos);
  EXPECT_NE(r.out.find("eBay User ID: Donald Duck\n"), std::string::npos);
  // The password is masked, and its value must appear nowhere in the output.
  EXPECT_NE(r.out.find("Password: ********\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Tq7wNb2X"), std::string::npos);
  r = Run({"show", file, "Internet | eBay", "--reveal"}, "pw\n");
  EXPECT_NE(r.out.find("Password: Tq7wNb2X\n"), std::string::npos);
  // An unknown path fails, and the message quotes the path exactly as it was given.
  r = Run({"show", file, "Internet | nothing"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: no entry or folder \"Internet | nothing\"\n");
}

TEST_F(CliTest, WrongPasswordIsOneLine) {
  Create();
  // A wrong password gives exactly this one line on standard error.
  Result r = Run({"ls", file}, "wrong\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillock-cli: Password is not correct.\n");
  r = Run({"ls", file, "--no-password"});
  EXPECT_EQ(r.status, 1);
}

// While another copy of the program has the file open, a command that would
// write fails at once (before asking for the password); reading still works.
TEST_F(CliTest, WritingCommandsFailAtOnceWhileTheFileIsInUse) {
  Create();
  {
    // A second document in this process holds the file open until the end of the block. The tool
    // runs as a separate process, so it finds the file in use.
    quillock::CMainDoc other;
    other.OpenWithPassword(file, u"pw");
    // No input is fed. An "in use" error with no "Password" text shows that the check comes before
    // the prompt.
    Result r = Run({"add", file, "New"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("in use by another program"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Password"), std::string::npos) << r.err;
    EXPECT_EQ(Run({"ls", file}, "pw\n").status, 0);
  }
  // Once other is destroyed at the end of the block, the same add succeeds.
  Result r = Run({"add", file, "New"}, "pw\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(CliTest, AddEntriesAndFolders) {
  Create();
  // Input is the master password, then the value for --password PIN. Both --field spellings work,
  // and a field splits at its first '=', so Note=a=b gives label Note with value a=b.
  Result r = Run(
      {"add", file, "Work | Mail", "--field", "User=me", "--password", "PIN", "--field=Note=a=b"},
      "pw\n1234\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The Work folder already exists, made on the way by the first add.
  r = Run({"add", file, "Work / Empty", "--folder"}, "pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Adding an entry at a path that is already taken fails.
  r = Run({"add", file, "Work | Mail"}, "pw\n");
  EXPECT_EQ(r.status, 1);
  r = Run({"show", file, "Work | Mail", "--reveal"}, "pw\n");
  EXPECT_NE(r.out.find("User: me\nPIN: 1234\nNote: a=b\n"), std::string::npos) << r.out;
  r = Run({"ls", file, "-R"}, "pw\n");
  // Children are listed in the order they were added, not sorted by name, since Mail comes before
  // Empty.
  EXPECT_EQ(r.out, "folder\tWork\nentry\tWork | Mail\nfolder\tWork | Empty\n");
}

TEST_F(CliTest, ChangeMasterPassword) {
  Create({"--cipher", "blowfish"});
  // --password with "label=value" carries the value inline, so only the master password is read.
  ASSERT_EQ(Run({"add", file, "e", "--password", "P=secret"}, "pw\n").status, 0);
  // Input is the old password, then the new one twice. --cipher also switches the cipher to
  // twofish, type 3.
  Result r = Run({"passwd", file, "--cipher", "twofish"}, "pw\nnew\nnew\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Run({"info", file}).out.find("cipher: 3 "), std::string::npos);
  EXPECT_EQ(Run({"ls", file}, "pw\n").status, 1);
  r = Run({"show", file, "e", "--reveal"}, "new\n");
  EXPECT_NE(r.out.find("P: secret\n"), std::string::npos);
  // A new password pair that does not match is refused.
  r = Run({"passwd", file}, "new\na\nb\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(CliTest, ExportJson) {
  Create();
  ASSERT_EQ(Run({"add", file, "Mail", "--password", "Pass=\"quoted\"\\"}, "pw\n").status, 0);
  Result r = Run({"export", file, "--format", "json"}, "pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The "not encrypted" warning goes to standard error, so standard output holds only the JSON.
  EXPECT_NE(r.err.find("not encrypted"), std::string::npos);
  // rfind with start 0 works as a prefix test: the JSON must begin with the format and cipher
  // numbers.
  EXPECT_EQ(r.out.rfind("{\"format\":43,\"cipher\":4,", 0), 0u) << r.out.substr(0, 80);
  EXPECT_NE(r.out.find("\"name\":\"Mail\""), std::string::npos);
  EXPECT_NE(r.out.find("\"class\":\"CSingleText\",\"kind\":1,\"label\":\"Pass\",\"value\":"
                       "\"\\\"quoted\\\"\\\\\","
                       "\"password\":true"),
            std::string::npos)
      << r.out;
  // Empty collections and the empty header text are still written as keys.
  for (const char* key : {"\"embeddedFiles\":[]", "\"quickAccess\":[]", "\"syncRecords\":[]",
                          "\"savedSearches\":[]", "\"headerText\":\"\"", "\"children\":[]"}) {
    EXPECT_NE(r.out.find(key), std::string::npos) << key;
  }
  std::string out = (dir / "export.json").string();
  r = Run({"export", file, "--format", "json", "-o", out}, "pw\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAll(out).find("\"value\":\"\\\"quoted\\\"\\\\\""), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // The -o file is created with owner-only read and write permission.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(CliTest, DamagedOrMissingFilesNameThemselves) {
  Create();
  std::string bytes = ReadAll(file);
  // Keeping only the first 300 bytes damages the file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, 300);
  Result r = Run({"info", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(file), std::string::npos);
  // The error is exactly one line, and it names the damaged file.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  r = Run({"info", (dir / "missing.kvault").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.kvault"), std::string::npos);
}

}  // namespace
