// Backups after a save: target texts, file names, generations and their
// rotation, read-only marking, and failures reported once without stopping
// the other targets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "framework/paths.h"
#include "interchange/backup_writer.h"
#include "interchange/sync_fixture.h"

namespace quillock::synctest {
namespace {

using Clock = std::filesystem::file_time_type::clock;

// A target text has five tab-separated fields: path, computer, generations, read-only flag and
// suffix. Parsing a trailing backslash drops it from the path ("D:\Backup\" becomes "D:\Backup").
// A count of 1 is written back as an empty field. A text with only a path takes the defaults for
// the rest.
TEST(BackupTargetTest, TextsReadAndWriteTheFiveFields) {
  struct Case {
    std::u16string text;
    CBackupTarget target;
    std::u16string written;
  };
  const Case cases[] = {
      {u"/backup\tdesk\t3\t1\t_Backup\t",
       {u"/backup", u"desk", 3, true, u"_Backup"},
       u"/backup\tdesk\t3\t1\t_Backup\t"},
      {u"D:\\Backup\\\t\t\t0\t\t", {u"D:\\Backup", u"", 0, false, u""}, u"D:\\Backup\t\t\t0\t\t"},
      // One generation is written as none.
      {u"/b/x.kvault\t\t1\t0\t\t", {u"/b/x.kvault", u"", 1, false, u""}, u"/b/x.kvault\t\t\t0\t\t"},
      {u"/only-a-path", {u"/only-a-path", u"", 0, false, u""}, u"/only-a-path\t\t\t0\t\t"},
  };
  for (const Case& c : cases) {
    CBackupTarget target = CBackupTarget::Parse(c.text);
    EXPECT_EQ(target, c.target);
    EXPECT_EQ(target.Format(), c.written);
  }
  // A new target gets the "_Backup" suffix, while a parsed text with an empty suffix field keeps
  // it empty.
  EXPECT_EQ(CBackupTarget::New().suffix, u"_Backup");
}

// Each test starts with a saved document x/Bank.kvault holding Bank with PIN 1234, and an empty
// backup folder. The environment names this computer "desk", which targets limited to a computer
// are matched against.
class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_doc = NewDoc();
    AddText(*AddNode(*m_doc, nullptr, u"Bank"), u"PIN", u"1234");
    std::filesystem::create_directory(m_dir / "x");
    std::filesystem::create_directory(m_dir / "backup");
    ASSERT_TRUE(m_doc->SaveAs(m_dir / "x" / "Bank.kvault"));
    m_env = CBackupEnvironment::Local();
    m_env.computerName = u"desk";
  }

  // One save's backups at `now` with the targets of the file options.
  std::vector<std::u16string> Backup(const std::vector<std::u16string>& fileTargets,
                                     Clock::time_point now = Clock::now(),
                                     const std::vector<std::u16string>& appTargets = {}) {
    // The targets are cleared first, so each call writes only the list it is given, even when
    // tests call Backup several times.
    m_doc->GetFileOptions().ClearBackupTargets();
    for (const auto& target : fileTargets) m_doc->GetFileOptions().AddBackupTarget(target);
    // The time is passed in through the environment, so tests can space saves hours apart without
    // waiting.
    m_env.now = now;
    // Returns the failure reports. An empty result means every target was written or quietly
    // skipped.
    return WriteBackups(*m_doc, appTargets, m_env);
  }

  std::u16string Folder(const std::string& name = "backup") const {
    return FromFsPath(m_dir / name);
  }

  // The PIN stored in a backup file.
  std::u16string PinIn(const std::string& name) {
    // Generations are told apart by the PIN they hold, which SetPin changes before each save.
    return FieldValue(*OpenFile(m_dir / "backup" / name)->FindEntryByBarPath(u"Bank"), u"PIN");
  }

  void SetPin(std::u16string_view pin) {
    // Assumes the PIN is Bank's first data object, as SetUp adds it.
    static_cast<CValueObject&>(*m_doc->FindEntryByBarPath(u"Bank")->GetDataObjects()[0])
        .SetValue(pin);
  }

  TempDir m_dir;
  std::unique_ptr<CMainDoc> m_doc;
  CBackupEnvironment m_env;
};

TEST_F(BackupTest, ThreeGenerationsRotateAndTheOldestGoes) {
  const std::u16string target = Folder() + u"\t\t3\t0\t_Backup\t";
  Clock::time_point now = Clock::now();
  // Four saves, two hours apart, against a target keeping three generations. Each save moves the
  // older copies up one "~N" slot.
  for (std::u16string pin : {u"1", u"2", u"3", u"4"}) {
    SetPin(pin);
    EXPECT_TRUE(Backup({target}, now).empty());
    now += std::chrono::hours(2);
  }
  // After PINs 1 to 4: the newest holds 4, ~1 holds 3 and ~2 holds 2. The copy with 1 was pushed
  // out, because no ~3 is kept.
  EXPECT_EQ(PinIn("Bank_Backup.kvault"), u"4");
  EXPECT_EQ(PinIn("Bank_Backup~1.kvault"), u"3");
  EXPECT_EQ(PinIn("Bank_Backup~2.kvault"), u"2");
  EXPECT_FALSE(std::filesystem::exists(m_dir / "backup" / "Bank_Backup~3.kvault"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "backup"),
                          std::filesystem::directory_iterator()),
            3);

  // A save within the hour only overwrites the newest.
  SetPin(u"5");
  // The real clock lies before the last simulated save, so no rotation happens: the newest file is
  // overwritten and ~1 still holds 3.
  EXPECT_TRUE(Backup({target}).empty());
  EXPECT_EQ(PinIn("Bank_Backup.kvault"), u"5");
  EXPECT_EQ(PinIn("Bank_Backup~1.kvault"), u"3");
}

TEST_F(BackupTest, NamesFollowTheTargetAndSkipWhatMustNotBeWritten) {
  // A sync record for this computer (its name differs from "desk" only in case) pointing at
  // backup/stick.kvault. That makes the path a synchronised copy, which must not be replaced by a
  // backup.
  m_doc->GetSyncRecords().push_back(std::make_unique<CSyncData>(&m_doc->GetKeyObject()));
  CSyncData& record = *m_doc->GetSyncRecords().back();
  record.SetComputerName(u"DESK");
  record.SetPath(FromFsPath(m_dir / "backup" / "stick.kvault"));

  const std::vector<std::u16string> reports = Backup(
      {
          Folder() + u"\t\t\t0\t\t",                               // Bank.kvault
          Folder() + u"/named.kvault\t\t\t1\t_Backup\t",           // named_Backup.kvault
          Folder() + u"/already_backup.KVAULT\t\t\t0\t_Backup\t",  // suffix there already
          Folder() + u"\tlaptop\t\t0\t_Other\t",                   // another computer: skipped
          FromFsPath(m_dir / "x") + u"\t\t\t0\t\t",                // the document itself
          Folder() + u"/stick.kvault\t\t\t0\t\t",                  // a synchronised copy
          Folder() + u"/notes.txt\t\t\t0\t\t",                     // no folder, no .kvault
          Folder("missing") + u"/x.kvault\t\t\t0\t\t",             // cannot be written
      },
      Clock::now(), {Folder() + u"\tdesk\t\t0\t_App\t"});
  // Only three failures are reported, in target order. The other computer's target and the
  // document's own folder are skipped without a report.
  EXPECT_EQ(reports, (std::vector<std::u16string>{
                         u"Cannot write backup on synchronisatzion file: " +
                             FromFsPath(m_dir / "backup" / "stick.kvault"),
                         u"Invalid Path: " + Folder() + u"/notes.txt",
                         u"Cannot save backup to " + Folder("missing") + u"/x.kvault.",
                     }));
  // Bank_App.kvault comes from the application-level target, which applies because its computer is
  // "desk".
  for (const char* name :
       {"Bank.kvault", "named_Backup.kvault", "already_backup.KVAULT", "Bank_App.kvault"}) {
    EXPECT_TRUE(std::filesystem::exists(m_dir / "backup" / name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir / "backup" / "Bank_Other.kvault"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "backup" / "stick.kvault"));
  // Read-only marking, and a read-only backup is written again next time.
  struct stat info {};
  // A read-only flag of 1 clears every write bit on named_Backup.kvault. Bank.kvault had flag 0
  // and keeps owner write.
  ASSERT_EQ(::stat((m_dir / "backup" / "named_Backup.kvault").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0222, 0u);
  ASSERT_EQ(::stat((m_dir / "backup" / "Bank.kvault").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & 0200, 0u);
  SetPin(u"99");
  // Writing the read-only backup again succeeds and replaces its content with the new PIN.
  EXPECT_TRUE(Backup({Folder() + u"/named.kvault\t\t\t1\t_Backup\t"}).empty());
  EXPECT_EQ(PinIn("named_Backup.kvault"), u"99");
}

// The message has a heading, a blank line and one report per line. Of 12 reports only the first
// ten are listed, then "..."; with no reports the message is empty.
TEST_F(BackupTest, TheReportShowsTenFailuresAndMarksTheRest) {
  std::vector<std::u16string> reports;
  for (int i = 0; i < 12; ++i) reports.push_back(u"r" + std::u16string(1, char16_t(u'a' + i)));
  EXPECT_EQ(BackupReportMessage(reports),
            u"Error writing backup files:\n\nra\nrb\nrc\nrd\nre\nrf\nrg\nrh\nri\nrj\n...\n");
  reports.resize(2);
  EXPECT_EQ(BackupReportMessage(reports), u"Error writing backup files:\n\nra\nrb\n");
  EXPECT_EQ(BackupReportMessage({}), u"");
}

// A document that was never saved has no path, so nothing is written and no failure is reported.
TEST_F(BackupTest, ADocumentWithoutPathHasNoBackups) {
  auto unsaved = NewDoc();
  unsaved->GetFileOptions().AddBackupTarget(Folder() + u"\t\t\t0\t\t");
  EXPECT_TRUE(WriteBackups(*unsaved, {}, m_env).empty());
  EXPECT_TRUE(std::filesystem::is_empty(m_dir / "backup"));
}

}  // namespace
}  // namespace quillock::synctest
