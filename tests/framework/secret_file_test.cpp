// Files with secrets: written beside the target and renamed over it, 0600,
// links replaced, folders, devices and password files refused; left-over
// temporary files removed; long names; regular files only for reading.
#include "framework/secret_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/regular_file.h"
#include "framework/text_file.h"
#include "support/temp_dir.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The first bytes of a password file (the class record of its key object).
const std::string kPasswordFileStart = std::string("\xFF\xFF\x02\x00\x0C\x00", 6) + "CCryptObject";

// A view of the string's bytes without a copy, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// lstat reports a link itself rather than its target. A failed call records a failure and returns
// the zeroed mode.
mode_t Mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Names in a folder other than the given ones.
std::vector<std::string> Others(const fs::path& folder, std::initializer_list<std::string> known) {
  // An empty result means only the expected names remain, so no temporary file was left behind.
  std::vector<std::string> others;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

// Each starting state of the target must end as a regular 0600 file holding the new bytes. Links
// are replaced, not written through: the planted file keeps its text and the dangling link's
// target is never created.
TEST(SecretFile, ReplacesTargetsWithAPrivateFileAndNeverFollowsLinks) {
  TempDir dir;
  TempDir elsewhere;  // another user's folder, say
  const fs::path planted = elsewhere / "theirs.txt";
  WriteFile(planted, "their file");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> prepare;
  } cases[] = {
      {"new file", [](const fs::path&) {}},
      {"readable by all",
       [](const fs::path& t) {
         WriteFile(t, "old");
         fs::permissions(t, fs::perms(0644));
       }},
      {"link to another folder", [&](const fs::path& t) { fs::create_symlink(planted, t); }},
      {"dangling link", [&](const fs::path& t) { fs::create_symlink(elsewhere / "none", t); }},
  };
  // The target is removed first, so each case prepares it from nothing.
  for (const auto& c : cases) {
    const fs::path target = dir / "export.json";
    fs::remove(target);
    c.prepare(target);
    WriteSecretFile(target, Bytes("secret"));
    EXPECT_TRUE(S_ISREG(Mode(target))) << c.what;
    // The mask 07777 drops the file type bits and keeps the permission, setuid, setgid and sticky
    // bits.
    EXPECT_EQ(Mode(target) & 07777, 0600u) << c.what;
    EXPECT_EQ(ReadFile(target), "secret") << c.what;
    EXPECT_EQ(ReadFile(planted), "their file") << c.what;
    EXPECT_FALSE(fs::exists(elsewhere / "none")) << c.what;
    EXPECT_TRUE(Others(dir.path(), {"export.json"}).empty()) << c.what;
  }
}

// A folder, a FIFO and anything starting with the password-file bytes are refused, the last one
// also through a link or under another name. Each message must name the path and the reason.
TEST(SecretFile, RefusesFoldersDevicesAndPasswordFiles) {
  TempDir dir;
  const fs::path folder = dir / "folder";
  fs::create_directory(folder);
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path vault = dir / "file.kvault";
  WriteFile(vault, kPasswordFileStart + std::string(100, '\0'));
  const fs::path linkToVault = dir / "link.kvault";
  fs::create_symlink(vault, linkToVault);
  const fs::path renamedVault = dir / "notes.txt";  // recognised by its bytes, not its name
  WriteFile(renamedVault, kPasswordFileStart);

  const struct {
    fs::path target;
    PFileException::Kind kind;
    const char* text;
  } cases[] = {
      {folder, PFileException::Kind::AccessDenied, "is a directory."},
      {fifo, PFileException::Kind::NotRegularFile, "is not a regular file."},
      {vault, PFileException::Kind::PasswordFile, "is a password file."},
      {linkToVault, PFileException::Kind::PasswordFile, "is a password file."},
      {renamedVault, PFileException::Kind::PasswordFile, "is a password file."},
  };
  for (const auto& c : cases) {
    try {
      WriteSecretFile(c.target, Bytes("plain text"));
      ADD_FAILURE() << c.target << " was written";
    } catch (const PFileException& e) {
      EXPECT_EQ(e.GetKind(), c.kind) << c.target;
      EXPECT_NE(std::string(e.what()).find(c.target.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
  // After all refusals nothing was changed or replaced, and no temporary file remains in the
  // folder.
  EXPECT_EQ(ReadFile(vault), kPasswordFileStart + std::string(100, '\0'));
  EXPECT_TRUE(fs::is_symlink(linkToVault));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(Others(dir.path(), {"folder", "fifo", "file.kvault", "link.kvault", "notes.txt"}),
            std::vector<std::string>{});

  // A copy of a password file may replace an older one, unless a program holds it open.
  const fs::path backup = dir / "backup.kvault";
  // With SecretFileKind::PasswordFile, a password file may be replaced by another one.
  WriteFile(backup, kPasswordFileStart);
  WriteSecretFile(backup, Bytes(kPasswordFileStart + "new"), SecretFileKind::PasswordFile);
  EXPECT_EQ(ReadFile(backup), kPasswordFileStart + "new");
  // A zeroed flock with l_len 0 locks the whole file. As an open-file-description lock (a Linux
  // fcntl command), it belongs to this descriptor, so the replacement must be refused with InUse
  // while it is held.
  const int holder = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
  try {
    WriteSecretFile(backup, Bytes(kPasswordFileStart + "newer"), SecretFileKind::PasswordFile);
    ADD_FAILURE() << "replaced a file that is open";
  } catch (const PFileException& e) {
    EXPECT_EQ(e.GetKind(), PFileException::Kind::InUse);
  }
  ::close(holder);
  // The refused write left the previous contents.
  EXPECT_EQ(ReadFile(backup), kPasswordFileStart + "new");
}

// The writer callback gets a sink for the temporary file. An exception from it reaches the caller
// as thrown, the target keeps "old" and the temporary file is removed.
TEST(SecretFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  TempDir dir;
  const fs::path target = dir / "out.csv";
  WriteFile(target, "old");
  EXPECT_THROW(WriteSecretFile(target,
                               [&](PFileSink& sink) {
                                 sink.Write(Bytes("half"));
                                 // While it is written the new file is private.
                                 const std::vector<std::string> temps =
                                     Others(dir.path(), {"out.csv"});
                                 // If this assertion fails, the lambda returns without throwing,
                                 // so EXPECT_THROW reports a failure as well.
                                 ASSERT_EQ(temps.size(), 1u);
                                 EXPECT_EQ(Mode(dir / temps[0]) & 07777, 0600u);
                                 throw std::runtime_error("writer failed");
                               }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_TRUE(Others(dir.path(), {"out.csv"}).empty());
}

// The prefix is "." + name + "." Only a file with this prefix and a six-character suffix is
// removed: "toolong7" has eight, the ".y" file belongs to another target, and the link is left.
TEST(SecretFile, LeftoversOfKilledWritersGoAndThoseOfLiveOnesStay) {
  TempDir dir;
  const fs::path target = dir / "x.kvault";
  const std::string prefix = TemporaryNamePrefix("x.kvault");
  EXPECT_EQ(prefix, ".x.kvault.");
  WriteFile(dir / (prefix + "Ab12Cd"), "left by a killed save");
  WriteFile(dir / (prefix + "toolong7"), "not one of ours");
  WriteFile(dir / ".y.kvault.Ab12Cd", "another file's");
  fs::create_symlink(dir / "x.kvault", dir / (prefix + "LINK00"));
  {
    PReplacementFile live(target);  // a writer still at work holds its file
    // Called while a writer is alive, so the clean-up must spare that writer's temporary file.
    RemoveLeftoverTemporaryFiles(target);
    EXPECT_TRUE(fs::exists(live.TemporaryPath()));
  }
  // Three remain: the killed writer's file was removed, and the live writer's file went when it
  // was destroyed without being finished.
  EXPECT_EQ(Others(dir.path(), {}).size(), 3u);
  std::vector<std::string> left = Others(dir.path(), {});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".x.kvault.LINK00", ".x.kvault.toolong7",
                                            ".y.kvault.Ab12Cd"}));
}

// "." + name + "." would reach 257 bytes for a 255-byte name, so the prefix is shortened until a
// six-character suffix still fits in 255. It must come out the same each time, or the clean-up
// could not find the leftovers.
TEST(SecretFile, NamesUpToTheFileSystemsLimit) {
  TempDir dir;
  for (size_t length : {249u, 250u, 254u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".txt";
    const std::string prefix = TemporaryNamePrefix(name);
    EXPECT_LE(prefix.size() + 6, 255u) << length;
    EXPECT_EQ(TemporaryNamePrefix(name), prefix);  // the same each time, for the clean-up
    WriteSecretFile(dir / name, Bytes("x"));
    EXPECT_EQ(ReadFile(dir / name), "x") << length;
    WriteSecretFile(dir / name, Bytes("again"));
    EXPECT_EQ(ReadFile(dir / name), "again") << length;
    fs::remove(dir / name);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // A long name is cut between characters, never inside one.
  std::string umlauts = "a";
  // 1 + 127×2 = 255 bytes. The kept part ends before '~': "a" plus 118 two-byte characters is 237
  // bytes, and 238 would split a character.
  for (int i = 0; i < 127; ++i) umlauts += "\xC3\xA4";
  const std::string prefix = TemporaryNamePrefix(umlauts);
  const size_t tilde = prefix.find('~');
  ASSERT_NE(tilde, std::string::npos);
  EXPECT_EQ(prefix.substr(1, tilde - 1), umlauts.substr(0, 237));
}

// In secret mode, PTextFile writes to a temporary file and replaces the target only on Close, so
// the link stays until then. UTF-8 output starts with a BOM and writes "\n" as CRLF.
TEST(SecretFile, TextFilesWrittenAsSecretsReplaceTheirTargetOnClose) {
  TempDir dir;
  TempDir elsewhere;
  const fs::path planted = elsewhere / "theirs.txt";
  WriteFile(planted, "their file");
  const fs::path target = dir / "Templates.dat";
  fs::create_symlink(planted, target);
  {
    PTextFile file;
    file.SetEncoding(PTextFile::kUtf8);
    file.Open(target, PTextFile::modeCreate | PTextFile::modeWrite | PTextFile::modeSecret);
    file.WriteString(u"line\n");
    EXPECT_TRUE(fs::is_symlink(target));  // not yet in place
    file.Close();
  }
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(Mode(target) & 07777, 0600u);
  EXPECT_EQ(ReadFile(target), "\xEF\xBB\xBFline\r\n");
  EXPECT_EQ(ReadFile(planted), "their file");

  // Given up without Close (an error on the way): the old file stays.
  {
    PTextFile file;
    file.Open(target, PTextFile::modeCreate | PTextFile::modeWrite | PTextFile::modeSecret);
    file.WriteString(u"unfinished");
  }
  EXPECT_EQ(ReadFile(target), "\xEF\xBB\xBFline\r\n");
  EXPECT_TRUE(Others(dir.path(), {"Templates.dat"}).empty());
}

// A FIFO with no writer would normally block an open for reading, so these must be refused by type
// without waiting. Both OpenRegularFile and PTextFile::Open are checked, for reading and for
// writing.
TEST(RegularFile, FoldersFifosAndDevicesAreRefusedWithoutWaiting) {
  TempDir dir;
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path path;
    const char* text;
  } cases[] = {
      {dir.path(), "is a directory."},
      {fifo, "is not a regular file."},
      {"/dev/zero", "is not a regular file."},
      {"/dev/null", "is not a regular file."},
  };
  for (const auto& c : cases) {
    try {
      ::close(OpenRegularFile(c.path));
      ADD_FAILURE() << c.path << " opened";
    } catch (const PFileException& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    PTextFile text;
    EXPECT_THROW(text.Open(c.path, PTextFile::modeRead), PFileException) << c.path;
    EXPECT_THROW(text.Open(c.path, PTextFile::modeWrite | PTextFile::modeCreate), PFileException)
        << c.path;
  }
  WriteFile(dir / "plain", "text");
  // A regular file opens and gives a descriptor that reads its 4 bytes.
  const int fd = OpenRegularFile(dir / "plain");
  char buffer[8] = {};
  EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);  // blocking again, reads as usual
  ::close(fd);
}

}  // namespace
}  // namespace quillock
