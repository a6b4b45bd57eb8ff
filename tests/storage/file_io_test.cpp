// Reading files, the file lock and the crash-safe save.
#include "storage/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace quillock {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Tests for reading whole files, for the file lock and for the atomic save, each run inside a
// fresh private folder that the fixture creates and removes. Put writes a file with exact
// permissions, Contents reads it back through ReadWholeFile, and Others lists names that are not
// expected, so a test can spot left-over temporary files. Saves are checked for their result, the
// permissions they keep or give, how they interact with locks held by this or another CFileLock,
// what they leave behind after a failure, and which paths they refuse.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so afterwards the
    // pattern holds the unique folder's real name.
    std::string pattern = (fs::temp_directory_path() / "quillock-fileio-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions come back first because one test leaves the folder at 0500, where
    // remove_all could not delete its entries; the error_code keeps TearDown from throwing.
    fs::permissions(m_dir, fs::perms::owner_all, ec);
    fs::remove_all(m_dir, ec);
  }

  fs::path Put(const std::string& name, const std::string& contents,
               fs::perms perms = fs::perms(0644)) {
    const fs::path path = m_dir / name;
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions are set.
    std::ofstream(path, std::ios::binary) << contents;
    // Setting the mode explicitly keeps the umask from changing it, since tests compare exact
    // permission bits.
    fs::permissions(path, perms);
    return path;
  }
  static std::string Contents(const fs::path& path) {
    const Bytes bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
  }
  static Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
  // Names in the folder other than the given ones (left-over temporary files).
  std::vector<std::string> Others(std::initializer_list<std::string> known) const {
    std::vector<std::string> others;
    for (const auto& e : fs::directory_iterator(m_dir)) {
      const std::string name = e.path().filename().string();
      // A name counts as left over only if it matches none of the known names exactly.
      if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
  }

  fs::path m_dir;
};

TEST_F(FileIoTest, ReadWholeFile) {
  // The 200000-byte file and the empty file check that both large and zero sizes come back byte
  // for byte.
  const std::string big(200000, 'q');
  EXPECT_EQ(Contents(Put("a.kvault", big)), big);
  EXPECT_EQ(Contents(Put("empty", "")), "");
  try {
    ReadWholeFile(m_dir / "missing.kvault");
    FAIL();
  } catch (const PFileException& e) {
    EXPECT_EQ(e.GetKind(), PFileException::Kind::NotFound);
    EXPECT_EQ(e.GetErrno(), ENOENT);
    EXPECT_NE(std::string(e.what()).find("missing.kvault"), std::string::npos);
  }
}

TEST_F(FileIoTest, LocksShareAndReadThroughTheirDescriptor) {
  const fs::path path = Put("a.kvault", "contents");
  CFileLock first, second;
  first.Acquire(path);
  // Both acquires must succeed, so holding the lock does not keep another CFileLock off the same
  // file.
  second.Acquire(path);  // read-only and normal opens share
  EXPECT_TRUE(first.IsHeld());
  EXPECT_TRUE(second.IsHeld());
  EXPECT_EQ(first.ReadContents(), B("contents"));
  CFileLock moved = std::move(first);
  // A moved-from lock must report that it holds nothing.
  EXPECT_FALSE(first.IsHeld());
  EXPECT_TRUE(moved.IsHeld());
  moved.Release();
  EXPECT_FALSE(moved.IsHeld());
  // Once released, the lock has no descriptor to read through, so reading must throw.
  EXPECT_THROW(moved.ReadContents(), PFileException);
  CFileLock missing;
  EXPECT_THROW(missing.Acquire(m_dir / "none"), PFileException);
  EXPECT_FALSE(missing.IsHeld());
}

TEST_F(FileIoTest, SaveReplacesTheFileAndKeepsTheLock) {
  const fs::path path = Put("a.kvault", "old contents", fs::perms(0640));
  CFileLock lock;
  lock.Acquire(path);
  SaveFileAtomically(path, B("new"), &lock);
  EXPECT_EQ(Contents(path), "new");
  EXPECT_TRUE(lock.IsHeld());
  // ReadContents reads through the lock's descriptor, so getting "new" shows the lock now sits on
  // the replacing file and not the old one.
  EXPECT_EQ(lock.ReadContents(), B("new"));  // the lock is on the new file
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  EXPECT_TRUE(Others({"a.kvault"}).empty());

  // The lock taken again still keeps others from saving.
  CFileLock other;
  other.Acquire(path);
  other.Release();
  SaveFileAtomically(path, B("again"), &lock);
  EXPECT_EQ(Contents(path), "again");
}

TEST_F(FileIoTest, NewFilesArePrivate) {
  const fs::path path = m_dir / "new.kvault";
  // The writer form lets the caller stream several parts; here the two writes must end up joined
  // in order.
  SaveFileAtomically(path, [](PFileSink& sink) {
    sink.Write(B("part one, "));
    sink.Write(B("part two"));
  });
  EXPECT_EQ(Contents(path), "part one, part two");
  // A file with no earlier version to copy its mode from is expected to get 0600.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
}

TEST_F(FileIoTest, AnotherHoldersLockBlocksTheSave) {
  const fs::path path = Put("a.kvault", "old contents");
  CFileLock mine, theirs;
  mine.Acquire(path);
  theirs.Acquire(path);  // another document (or program) has it open
  try {
    SaveFileAtomically(path, B("new"), &mine);
    FAIL() << "save succeeded";
  } catch (const PFileException& e) {
    EXPECT_EQ(e.GetKind(), PFileException::Kind::InUse);
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("a.kvault"), std::string::npos);
  }
  EXPECT_EQ(Contents(path), "old contents");
  EXPECT_TRUE(mine.IsHeld());  // held again on the old file
  EXPECT_TRUE(Others({"a.kvault"}).empty());

  // Without a lock of our own (a backup to that path) it is refused as well.
  EXPECT_THROW(SaveFileAtomically(path, B("new")), PFileException);
  theirs.Release();
  // With the other holder gone, the same save through our own lock goes through.
  SaveFileAtomically(path, B("new"), &mine);
  EXPECT_EQ(Contents(path), "new");
}

TEST_F(FileIoTest, FailuresLeaveTheOldFileUntouched) {
  const std::string old = "old contents \x01\x02";
  const fs::path path = Put("a.kvault", old);
  CFileLock lock;
  lock.Acquire(path);

  // A writer that fails half-way: its exception passes through.
  EXPECT_THROW(SaveFileAtomically(
                   path,
                   [](PFileSink& sink) {
                     // The writer's own exception type must reach the caller unchanged.
                     sink.Write(B("half"));
                     throw std::runtime_error("writer failed");
                   },
                   &lock),
               std::runtime_error);
  EXPECT_EQ(Contents(path), old);
  EXPECT_TRUE(Others({"a.kvault"}).empty());
  EXPECT_TRUE(lock.IsHeld());

  // A folder that does not exist.
  try {
    // A missing parent folder must be reported as NotFound and name that folder.
    SaveFileAtomically(m_dir / "nowhere" / "a.kvault", B("x"));
    FAIL();
  } catch (const PFileException& e) {
    EXPECT_EQ(e.GetKind(), PFileException::Kind::NotFound);
    EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos);
  }

  // A folder in which no temporary file can be made. Root is not stopped by
  // permissions, so then the save runs in a child process as "nobody" (without
  // our lock: a child shares the parent's locked descriptor).
  lock.Release();
  // The file is made writable by everyone so that only the folder's permissions can stop the save.
  fs::permissions(path, fs::perms(0666));
  fs::permissions(m_dir, fs::perms(0755));
  // This returns true only for an AccessDenied error naming the file; a successful save or any
  // other error counts as failure.
  const auto saveIntoLockedFolder = [&]() -> bool {
    try {
      SaveFileAtomically(path, B("new"));
    } catch (const PFileException& e) {
      return e.GetKind() == PFileException::Kind::AccessDenied &&
             std::string(e.what()).find("a.kvault") != std::string::npos;
    }
    return false;
  };
  if (::geteuid() != 0) {
    // Without write permission on the folder, no new entry such as a temporary file can be created
    // in it.
    fs::permissions(m_dir, fs::perms(0500));
    EXPECT_TRUE(saveIntoLockedFolder());
    fs::permissions(m_dir, fs::perms(0700));
  } else {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group must be dropped before the user, because after setuid leaves root the group can
      // no longer be changed; the child then reports its result only through its exit code.
      const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && saveIntoLockedFolder();
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child's outcome counts only if it exited normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Contents(path), old);
  EXPECT_TRUE(Others({"a.kvault"}).empty());
}

TEST_F(FileIoTest, TemporaryFilesArePrivateAndLeftoversAreRemoved) {
  // While the save writes, its temporary file is readable by us alone, even
  // when the file itself is readable by all (a killed save must not leave a
  // copy others can read).
  const fs::path path = Put("a.kvault", "old", fs::perms(0644));
  SaveFileAtomically(path, [&](PFileSink& sink) {
    sink.Write(B("new"));
    // During the write exactly one extra name, the temporary file, must exist, and it must be 0600
    // although the target is 0644.
    const std::vector<std::string> temps = Others({"a.kvault"});
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(fs::status(m_dir / temps[0]).permissions(), fs::perms(0600));
  });
  // The finished file takes over the old file's 0644 rather than the temporary file's 0600.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));

  // What killed saves left behind goes when the file is opened or saved again.
  const struct {
    const char* what;
    std::function<void()> action;
  } cases[] = {
      {"open",
       [&] {
         CFileLock lock;
         lock.Acquire(path);
       }},
      {"save", [&] { SaveFileAtomically(path, B("again")); }},
      {"open through a link",
       [&] {
         const fs::path link = m_dir / "link.kvault";
         fs::remove(link);
         fs::create_symlink(path, link);
         CFileLock lock;
         lock.Acquire(link);
         fs::remove(link);
       }},
  };
  for (const auto& c : cases) {
    // Each case first plants a file named like a leftover (a dot, the file's name and a suffix),
    // then expects it to be gone after the action.
    Put(".a.kvault.Xy12zW", "an old complete password file", fs::perms(0600));
    c.action();
    EXPECT_TRUE(Others({"a.kvault"}).empty()) << c.what;
  }
}

TEST_F(FileIoTest, NamesOfUpTo255Bytes) {
  for (size_t length : {249u, 255u}) {
    // The suffix ".kvault" is 7 bytes, so 255 gives 248 'k's plus 7 = 255 bytes, the usual limit
    // for one file name on Linux.
    const std::string name = std::string(length - 7, 'k') + ".kvault";
    const fs::path path = m_dir / name;
    SaveFileAtomically(path, B("first"));
    CFileLock lock;
    lock.Acquire(path);
    SaveFileAtomically(path, B("second"), &lock);
    EXPECT_EQ(Contents(path), "second") << length;
    EXPECT_TRUE(Others({name}).empty());
    lock.Release();
    // Removing the file keeps it out of the next iteration's Others check, where it would count as
    // a leftover.
    fs::remove(path);
  }
}

TEST_F(FileIoTest, OnlyRegularFilesAreReadOrSaved) {
  const fs::path fifo = m_dir / "fifo.kvault";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    fs::path path;
    const char* text;
  } cases[] = {
      {m_dir, "is a directory"},
      {fifo, "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
  };
  for (const auto& c : cases) {
    // Any action that returns normally is a failure; a PFileException must carry the expected
    // reason in its message.
    const auto expectRefused = [&](const std::function<void()>& action, const char* what) {
      try {
        action();
        ADD_FAILURE() << what << " " << c.path;
      } catch (const PFileException& e) {
        EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << what << e.what();
      }
    };
    expectRefused([&] { ReadWholeFile(c.path); }, "read");
    expectRefused(
        [&] {
          CFileLock lock;
          lock.Acquire(c.path);
        },
        "lock");
    expectRefused([&] { SaveFileAtomically(c.path, B("x")); }, "save");
  }
}

TEST_F(FileIoTest, SaveThroughASymbolicLinkKeepsTheLink) {
  const fs::path target = Put("real.kvault", "old");
  const fs::path link = m_dir / "link.kvault";
  fs::create_symlink(target, link);
  CFileLock lock;
  lock.Acquire(link);
  SaveFileAtomically(link, B("new"), &lock);
  // The link must stay a link, with the new contents in the file it points to.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(target), "new");
  EXPECT_TRUE(lock.IsHeld());
}

}  // namespace
}  // namespace quillock
