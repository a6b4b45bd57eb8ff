// Opening stored files temporarily: the private copies, the question, the
// list of copies and its cleanup.
#include "model/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/model_fixture.h"
#include "model/records/file_record.h"

namespace quillock {
namespace {

namespace fs = std::filesystem;

// Reports the ended state from a bool owned by the opener, so a test ends the process by setting
// processEnded.
class FakeProcess : public IExternalProcess {
 public:
  explicit FakeProcess(bool* ended) : m_ended(ended) {}
  bool HasEnded() override { return *m_ended; }

 private:
  bool* m_ended;
};

// Stands in for the platform opener: it records the question asked and every path opened, and
// Confirm returns answer.
class FakeOpener : public IFileOpener {
 public:
  bool Confirm(std::u16string_view question) override {
    asked = std::u16string(question);
    return answer;
  }
  // Every requested path is recorded, even when the file is missing; in that case Open fails
  // without handing out a process. The content is read here because cleanup may delete the copy
  // later. A process is handed back only when followProcess is set, and the result is
  // openSucceeds.
  bool Open(const fs::path& file, std::unique_ptr<IExternalProcess>* process) override {
    opened.push_back(file);
    if (!fs::exists(file)) return false;
    openedContent = test::ReadFileBytes(file);
    if (followProcess) *process = std::make_unique<FakeProcess>(&processEnded);
    return openSucceeds;
  }
  // Waiting ends the fake process at once, so afterwards the copy no longer counts as in use.
  void WaitFor(IExternalProcess&) override {
    waited = true;
    processEnded = true;
  }

  bool answer = true;
  bool openSucceeds = true;
  bool followProcess = true;
  bool processEnded = false;
  bool waited = false;
  std::u16string asked;
  std::vector<fs::path> opened;
  std::vector<uint8_t> openedContent;
};

// Returns the permission bits of a path, which the tests compare against exact owner-only masks.
fs::perms Perms(const fs::path& path) {
  return fs::status(path).permissions();
}

// Each test has a Blowfish key with a new salt and a file record "letter.txt" holding the two
// bytes "hi". m_base is the folder in which each list makes its private folder.
class TempFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_key.NewSalt();
    m_key.Activate(CMasterKey::Make(kCipherBlowfish, u"pw"));
    m_file.SetKeyObject(&m_key);
    m_file.SetFileName(u"letter.txt");
    m_file.SetContent(std::vector<uint8_t>{'h', 'i'});
  }
  // Counts the direct entries of a folder without recursing.
  size_t EntriesIn(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  CCryptObject m_key;
  CFileRecord m_file;
  test::TempDir m_base;
  FakeOpener m_opener;
};

// A declined question returns kCancelled before any copy, folder or open attempt exists.
TEST_F(TempFilesTest, CancellingTheQuestionWritesNothing) {
  CTemporaryFileList list(m_base.path());
  m_opener.answer = false;
  EXPECT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kCancelled);
  EXPECT_EQ(m_opener.asked, OpenTemporarilyQuestion());
  EXPECT_TRUE(m_opener.asked.starts_with(u"This will decrypt the file temporarily and open it.\n"));
  EXPECT_TRUE(m_opener.opened.empty());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(EntriesIn(m_base.path()), 0u);
}

// The copy keeps the stored file name and content. It sits in its own folder inside the list's
// private folder, which lies in the base folder. Files are owner read/write only, and both folders
// are owner-only.
TEST_F(TempFilesTest, CopiesArePrivateAndDeletedWhenTheApplicationEnds) {
  CTemporaryFileList list(m_base.path());
  ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
  ASSERT_EQ(m_opener.opened.size(), 1u);
  const fs::path copy = m_opener.opened[0];
  EXPECT_EQ(copy.filename(), "letter.txt");
  EXPECT_EQ(m_opener.openedContent, (std::vector<uint8_t>{'h', 'i'}));
  // The copy, its folder and the private folder belong to the user alone.
  EXPECT_EQ(Perms(copy), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Perms(copy.parent_path()), fs::perms::owner_all);
  EXPECT_EQ(Perms(list.GetFolder()), fs::perms::owner_all);
  EXPECT_EQ(copy.parent_path().parent_path(), list.GetFolder());
  EXPECT_EQ(list.GetFolder().parent_path(), m_base.path());
  ASSERT_EQ(list.GetCount(), 1u);

  // Still in use: kept; ended: deleted, and the private folder with it.
  EXPECT_FALSE(list.CleanTemporaryFiles(false));
  EXPECT_TRUE(fs::exists(copy));
  m_opener.processEnded = true;
  EXPECT_TRUE(list.CleanTemporaryFiles(false));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(EntriesIn(m_base.path()), 0u);
}

// WriteNewFile writes straight into the private folder, adding -1, -2 and so on before the
// extension until it finds a free name.
TEST_F(TempFilesTest, NewFilesNeverReplaceOneThatIsThere) {
  CTemporaryFileList list(m_base.path());
  const std::vector<uint8_t> bytes = {'e', 'c', 'h', 'o'};
  const auto first = list.WriteNewFile("tmpscrip", "sh", bytes);
  const auto second = list.WriteNewFile("tmpscrip", "sh", bytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "tmpscrip.sh");
  EXPECT_EQ(second->filename(), "tmpscrip-1.sh");
  EXPECT_EQ(first->parent_path(), list.GetFolder());
  EXPECT_EQ(Perms(*second), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test::ReadFileBytes(*second), bytes);
  // A link planted under the next name is not followed.
  const fs::path elsewhere = m_base / "elsewhere";
  // The symlink takes the name tmpscrip-2.sh. WriteNewFile counts it as taken and moves on to -3,
  // and nothing is written to the link target.
  fs::create_symlink(elsewhere, list.GetFolder() / "tmpscrip-2.sh");
  const auto third = list.WriteNewFile("tmpscrip", "sh", bytes);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->filename(), "tmpscrip-3.sh");
  EXPECT_FALSE(fs::exists(elsewhere));
  for (const auto& path : {*first, *second, *third})
    EXPECT_TRUE(CTemporaryFileList::DeleteCopy(path));
  // The planted link is not a listed copy, so the test removes it itself.
  fs::remove(list.GetFolder() / "tmpscrip-2.sh");
}

// Names with "..", absolute paths or backslash parts still yield a copy two levels below the
// private folder and never named "..". Nothing appears beside the private folder in the base.
TEST_F(TempFilesTest, StoredNamesCannotLeaveThePrivateFolder) {
  CTemporaryFileList list(m_base.path());
  for (const std::u16string name :
       {u"../../outside.txt", u"..", u"/tmp/abs.txt", u"a\\..\\..\\b.txt"}) {
    m_file.SetFileName(name);
    ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
    const fs::path copy = m_opener.opened.back();
    EXPECT_EQ(copy.parent_path().parent_path(), list.GetFolder());
    EXPECT_NE(copy.filename(), "..");
  }
  EXPECT_EQ(EntriesIn(m_base.path()), 1u);  // only the private folder
  // Two copies of the same name do not meet.
  m_file.SetFileName(u"same.txt");
  // The same stored name opened twice gives two distinct paths, so the second copy does not
  // overwrite the first. The list then holds the four earlier copies plus these two.
  OpenTemporarily(m_file, list, m_opener);
  OpenTemporarily(m_file, list, m_opener);
  const auto& opened = m_opener.opened;
  EXPECT_NE(opened[opened.size() - 1], opened[opened.size() - 2]);
  EXPECT_EQ(list.GetCount(), 6u);
}

// Without a process, a copy opened with a keep time stays until the clock reaches the open time
// plus the keep time. With now at 1000 seconds and 30 seconds to keep, a cleanup one tick before
// 1030 seconds keeps the copy, and one at exactly 1030 seconds deletes it.
TEST_F(TempFilesTest, CleanupRulesForCopiesWithoutProcess) {
  CTemporaryFileList list(m_base.path());
  m_opener.followProcess = false;
  const FileTime now = 1'000 * kFileTimeTicksPerSecond;
  const FileTime keepFor = 30 * kFileTimeTicksPerSecond;
  ASSERT_EQ(OpenTemporarily(m_file, list, m_opener, OpenMode::kAddToList, keepFor, now),
            OpenResult::kOpened);
  const fs::path copy = m_opener.opened.back();
  EXPECT_FALSE(list.CleanTemporaryFiles(false, now + keepFor - 1));
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_TRUE(list.CleanTemporaryFiles(false, now + keepFor));
  EXPECT_FALSE(fs::exists(copy));

  // Without a keep time a copy without process goes at the next cleanup.
  ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
  EXPECT_TRUE(list.CleanTemporaryFiles(false));
}

TEST_F(TempFilesTest, ForcedCleanupAndTheListsEnd) {
  fs::path copy;
  {
    CTemporaryFileList list(m_base.path());
    ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
    copy = m_opener.opened.back();
    ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
    EXPECT_FALSE(list.CleanTemporaryFiles(false));  // both processes still run
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list.CleanTemporaryFiles(true));  // at exit: regardless of the processes
    EXPECT_FALSE(fs::exists(copy));

    // This copy is still listed when the list goes out of scope.
    ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
    copy = m_opener.opened.back();
  }
  // The list's end runs the forced cleanup.
  EXPECT_FALSE(fs::exists(copy));
  // The private folder is removed as well.
  EXPECT_EQ(EntriesIn(m_base.path()), 0u);
}

TEST_F(TempFilesTest, WaitingAndFailures) {
  CTemporaryFileList list(m_base.path());
  // In kWait mode the opener waits for the process. The copy is then deleted at once and never
  // listed.
  ASSERT_EQ(OpenTemporarily(m_file, list, m_opener, OpenMode::kWait), OpenResult::kOpened);
  EXPECT_TRUE(m_opener.waited);
  EXPECT_FALSE(fs::exists(m_opener.opened.back()));
  EXPECT_TRUE(list.IsEmpty());

  // Nothing could be started: the copy is deleted at once.
  m_opener.openSucceeds = false;
  // Open still receives the written copy here, since the file exists; only its false result makes
  // the copy go.
  EXPECT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpenFailed);
  EXPECT_FALSE(fs::exists(m_opener.opened.back()));
  EXPECT_TRUE(list.IsEmpty());

  // The folder cannot be made: nothing is written.
  CTemporaryFileList broken(m_base / "no" / "such" / "folder");
  m_opener.openSucceeds = true;
  const size_t before = m_opener.opened.size();
  EXPECT_EQ(OpenTemporarily(m_file, broken, m_opener), OpenResult::kWriteFailed);
  EXPECT_EQ(m_opener.opened.size(), before);
}

TEST_F(TempFilesTest, FilesAddedFromElsewhereLeaveTheirFolder) {
  CTemporaryFileList list(m_base.path());
  const fs::path folder = m_base / "script";
  fs::create_directory(folder);
  test::WriteFileBytes(folder / "tmpscrip.bat", {'x'});
  // A file added with no process is deleted at the next cleanup, but its folder was not made by
  // the list and stays.
  list.Add(folder / "tmpscrip.bat", nullptr);
  EXPECT_TRUE(list.CleanTemporaryFiles(false));
  EXPECT_FALSE(fs::exists(folder / "tmpscrip.bat"));
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(TempFilesTest, EmptyFilesOpenToo) {
  CTemporaryFileList list(m_base.path());
  m_file.SetContent({});
  ASSERT_EQ(OpenTemporarily(m_file, list, m_opener), OpenResult::kOpened);
  // Empty content still gives a real zero-byte copy, and that copy is opened.
  EXPECT_EQ(fs::file_size(m_opener.opened.back()), 0u);
}

}  // namespace
}  // namespace quillock
