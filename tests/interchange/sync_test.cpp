// Synchronisation of a main file with its mobile copies: changes on either
// side, conflicts, deletions, new entries, TANs and AutoFill settings, each
// run twice (the second run must change nothing); failures of single copies;
// a copy whose rewrite breaks off half-way.
#include <gtest/gtest.h>

#include <functional>

#include "framework/paths.h"
#include "framework/secret_file.h"
#include "framework/string_table.h"
#include "interchange/mobile_copy.h"
#include "interchange/sync_engine.h"
#include "interchange/sync_fixture.h"
#include "model/data_object_factory.h"
#include "model/records/autofill_data.h"
#include "model/tan_list.h"

namespace quillock::synctest {
namespace {

// The same name is given to WriteMobileCopy and to Env(), so the copy's record counts as being on
// this computer. The "on another computer" case changes only the record's name to get the other
// status.
constexpr std::u16string_view kComputer = u"desk";

// Shorthand for an expected log line, e.g. L(u"Copy \"TANs\" to main file.", kSyncLogToMain).
CSyncLogLine L(std::u16string text, int category) {
  return {std::move(text), category};
}

// Paths join node names with " | ", as in u"Bank | Giro". The tests compare the result with
// nullptr to see whether an entry exists.
CEntry* Find(const CMainDoc& doc, std::u16string_view path) {
  return doc.FindEntryByBarPath(path);
}

// Relies on the TAN list being the entry's first data object, as SetUp builds it. After a TAN
// merge a message object comes first, which is why that check reads index 1 directly.
CTANList& TanList(const CMainDoc& doc) {
  return static_cast<CTANList&>(*Find(doc, u"TANs")->GetDataObjects().front());
}

// Every object with that label is changed, not only the first. The static_cast assumes they are
// value objects. Touch runs even when nothing matched, as after each edit in these tests, so the
// entry counts as changed since the last run.
void SetValue(CEntry& entry, std::u16string_view label, std::u16string_view value) {
  for (auto& object : entry.GetDataObjects()) {
    if (object->GetLabel().view() == label) static_cast<CValueObject&>(*object).SetValue(value);
  }
  entry.Touch();
}

// The setting shares the entry's key object and names a window title pattern. It goes into the
// entry's AutoFill list, which is kept apart from its data objects.
void AddLoginSetting(CEntry& entry) {
  auto setting = std::make_unique<CAutoFillData>();
  setting->SetKeyObject(entry.GetKeyObject());
  setting->SetName(u"Login");
  setting->SetTitle(u"Bank*");
  entry.GetAutoFill().push_back(std::move(setting));
  entry.Touch();
}

// A merge puts its message object in front of the entry's fields, as the label check of the
// conflict case shows. Otherwise the result is empty.
std::u16string SyncMessage(const CEntry& entry) {
  const auto& first = entry.GetDataObjects().front();
  return first->GetKind() == kKindMessage ? std::u16string(first->GetValue().view()) : u"";
}

// Members are public so that the case lambdas, which take the fixture by reference, can reach
// m_dir, m_main and m_record.
class SyncTest : public ::testing::Test {
 public:  // the case tables reach in
  // gtest calls this before each test, and the table tests call it again per case. So it drops the
  // previous case's document first, then empties the folder, ignoring removal errors through the
  // error_code overload.
  void SetUp() override {
    m_main.reset();
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(m_dir.path()))
      std::filesystem::remove(item.path(), error);
    m_main = NewDoc();
    CEntry* bank = AddNode(*m_main, nullptr, u"Bank", true);
    CEntry* giro = AddNode(*m_main, bank, u"Giro");
    AddText(*giro, u"User", u"anna");
    AddText(*giro, u"PIN", u"1234", true);
    CEntry* card = AddNode(*m_main, bank, u"Card");
    AddText(*card, u"Number", u"4111");
    CEntry* tans = AddNode(*m_main, nullptr, u"TANs");
    auto list = CreateDataObject<CTANList>(tans->GetKeyObject(), u"TAN List");
    list->AddTAN(u"1", u"111");
    list->AddTAN(u"2", u"222");
    list->AddTAN(u"3", u"333");
    tans->AddDataObject(std::move(list));
    // The main document is saved to its own path before a copy is made from it. It is saved again
    // after WriteMobileCopy because writing the copy adds a sync record to the main document.
    ASSERT_TRUE(m_main->SaveAs(m_dir / "main.kvault"));
    // The record of copy1.kvault; SyncAll reports its log unless given another record.
    m_record = &WriteMobileCopy(*m_main, CopyPath(), nullptr, kComputer);
    ASSERT_TRUE(m_main->Save());
  }

  // n = 1 gives copy1.kvault and n = 2 gives copy2.kvault, both inside the temporary folder.
  std::filesystem::path CopyPath(int n = 1) const {
    return m_dir / ("copy" + std::to_string(n) + ".kvault");
  }

  // A local environment whose computer name matches the records written in these tests, so no copy
  // is reported as being elsewhere.
  CSyncEnvironment Env() const {
    CSyncEnvironment env = CSyncEnvironment::Local();
    env.computerName = std::u16string(kComputer);
    return env;
  }

  // Changes a copy as its user would: open it, change it, save it.
  void EditCopy(const std::function<void(CMainDoc&)>& edit, int n = 1) {
    // The copy is opened with kPassword and closed when `copy` leaves scope after Save. So it is
    // not held open during the run, unlike the "open in another program" case.
    auto copy = OpenFile(CopyPath(n));
    edit(*copy);
    ASSERT_TRUE(copy->Save());
  }

  // One whole run (the dialog's "Synchronize All" and closing it); the log
  // of the first record and the session's own lines.
  CSyncLog SyncAll(CSyncData* record = nullptr) {
    // A fresh session per call, so each run starts from the records as the main document holds
    // them. The record's lines come first, then the session's own lines.
    CSyncSession session(*m_main, Env());
    session.SynchroniseAll();
    CSyncLog log = session.Log(record ? *record : *m_record);
    for (const auto& line : session.SessionLog()) log.push_back(line);
    return log;
  }

  TempDir m_dir;
  std::unique_ptr<CMainDoc> m_main;
  CSyncData* m_record = nullptr;
};

// One row of the table: optional edits on each side, the exact log expected of the first run, and
// a check that must hold in three places.
struct Scenario {
  const char* name;
  std::function<void(CMainDoc&)> editMain;
  std::function<void(CMainDoc&)> editCopy;
  std::vector<CSyncLogLine> log;
  // Checked on the main file and on the rewritten copy alike.
  std::function<void(const CMainDoc&)> check;
};

TEST_F(SyncTest, ChangesOnEitherSideMeetAndASecondRunChangesNothing) {
  // Each row starts from the same SetUp state: Bank (folder) with Giro {User anna, PIN 1234} and
  // Card {Number 4111}, and TANs with three free TANs.
  const Scenario scenarios[] = {
      {"changed in the copy",
       nullptr,
       [](CMainDoc& c) { SetValue(*Find(c, u"Bank | Giro"), u"PIN", u"9999"); },
       {L(u"Copy \"Bank | Giro\" to main file.", kSyncLogToMain)},
       [](const CMainDoc& d) { EXPECT_EQ(FieldValue(*Find(d, u"Bank | Giro"), u"PIN"), u"9999"); }},
      {"changed in the main file",
       [](CMainDoc& m) { SetValue(*Find(m, u"Bank | Giro"), u"User", u"bert"); },
       nullptr,
       {L(u"Copy \"Bank | Giro\" to sync file.", kSyncLogToCopy)},
       [](const CMainDoc& d) {
         // The main file's change has to reach the rewritten copy too, since the check also runs
         // on the reopened copy.
         EXPECT_EQ(FieldValue(*Find(d, u"Bank | Giro"), u"User"), u"bert");
       }},
      {"changed on both sides",
       [](CMainDoc& m) { SetValue(*Find(m, u"Bank | Giro"), u"PIN", u"1111"); },
       [](CMainDoc& c) { SetValue(*Find(c, u"Bank | Giro"), u"PIN", u"2222"); },
       {L(u"Conflict in \"Bank | Giro\" solved by merging data.", kSyncLogConflict)},
       [](const CMainDoc& d) {
         // Both sides changed the PIN, so the merge keeps both versions instead of choosing one.
         // It puts a message object in front: labels become message, User, PIN, PIN.
         const CEntry& giro = *Find(d, u"Bank | Giro");
         EXPECT_EQ(Labels(giro), (std::vector<std::u16string>{u"Synchronization Message", u"User",
                                                              u"PIN", u"PIN"}));
         // The main file's value comes before the copy's: index 2 holds 1111 from the main file,
         // index 3 holds 2222 from the copy.
         EXPECT_EQ(giro.GetDataObjects()[2]->GetValue().view(), u"1111");
         EXPECT_EQ(giro.GetDataObjects()[3]->GetValue().view(), u"2222");
         // The two PIN objects must get different ids, or they could not both stay in one entry.
         EXPECT_NE(giro.GetDataObjects()[2]->GetId(), giro.GetDataObjects()[3]->GetId());
         EXPECT_EQ(SyncMessage(giro),
                   u"Duplicating object \"PIN\"\nDelete this message when you have checked this "
                   u"entry.");
       }},
      {"deleted in the copy",
       nullptr,
       [](CMainDoc& c) { c.DeleteEntry(Find(c, u"Bank | Card")); },
       {L(u"Create entry Bank | Card in sync file.", kSyncLogToCopy)},
       [](const CMainDoc& d) { EXPECT_NE(Find(d, u"Bank | Card"), nullptr); }},
      {"deleted in the main file",
       [](CMainDoc& m) { m.DeleteEntry(Find(m, u"Bank | Card")); },
       nullptr,
       {L(u"Delete Bank | Card in sync file.", kSyncLogDeleteInCopy)},
       [](const CMainDoc& d) { EXPECT_EQ(Find(d, u"Bank | Card"), nullptr); }},
      {"deleted in the main file, changed in the copy",
       [](CMainDoc& m) { m.DeleteEntry(Find(m, u"Bank | Card")); },
       [](CMainDoc& c) { SetValue(*Find(c, u"Bank | Card"), u"Number", u"5500"); },
       {L(u"Entry Bank | Card was deleted in the main file but changed in the copy: it is kept "
          u"in the main file.",
          kSyncLogToMain)},
       [](const CMainDoc& d) {
         // A change in the copy outweighs a deletion in the main file, so the entry comes back
         // with the copy's number.
         ASSERT_NE(Find(d, u"Bank | Card"), nullptr);
         EXPECT_EQ(FieldValue(*Find(d, u"Bank | Card"), u"Number"), u"5500");
       }},
      {"a new entry on each side",
       [](CMainDoc& m) { AddText(*AddNode(m, nullptr, u"Mail"), u"User", u"a@b.c"); },
       [](CMainDoc& c) {
         // The copy adds Depot (with a field) under the existing Bank folder, and a new folder
         // Shop holding Books. The expected log lists the copy's creations parent before child,
         // then the main file's new Mail.
         AddText(*AddNode(c, Find(c, u"Bank"), u"Depot"), u"Number", u"77");
         AddNode(c, AddNode(c, nullptr, u"Shop", true), u"Books");
       },
       {L(u"Create entry Bank | Depot in main file.", kSyncLogToMain),
        L(u"Create entry Shop in main file.", kSyncLogToMain),
        L(u"Create entry Shop | Books in main file.", kSyncLogToMain),
        L(u"Create entry Mail in sync file.", kSyncLogToCopy)},
       [](const CMainDoc& d) {
         ASSERT_NE(Find(d, u"Bank | Depot"), nullptr);
         EXPECT_EQ(FieldValue(*Find(d, u"Bank | Depot"), u"Number"), u"77");
         ASSERT_NE(Find(d, u"Shop | Books"), nullptr);
         // The folder flag of a new entry has to survive its transfer to the main file.
         EXPECT_TRUE(Find(d, u"Shop")->IsFolder());
         EXPECT_EQ(FieldValue(*Find(d, u"Mail"), u"User"), u"a@b.c");
       }},
      {"a TAN used on the copy",
       nullptr,
       [](CMainDoc& c) {
         // The first of three TANs is marked used with the current time. Touch makes the TANs
         // entry count as changed.
         TanList(c).GetTANs()[0].SetUsageTime(NowFileTime());
         Find(c, u"TANs")->Touch();
       },
       {L(u"Copy \"TANs\" to main file.", kSyncLogToMain)},
       [](const CMainDoc& d) {
         EXPECT_FALSE(TanList(d).GetTANs()[0].IsFree());
         // Three TANs with one used leaves 2 free.
         EXPECT_EQ(TanList(d).CountFree(), 2);
       }},
      {"TANs used on both sides",
       [](CMainDoc& m) {
         // The main file uses the second TAN (index 1) and the copy the first (index 0). Both
         // usages must survive the merge.
         TanList(m).GetTANs()[1].SetUsageTime(NowFileTime());
         Find(m, u"TANs")->Touch();
       },
       [](CMainDoc& c) {
         TanList(c).GetTANs()[0].SetUsageTime(NowFileTime());
         Find(c, u"TANs")->Touch();
       },
       {L(u"Conflict in \"TANs\" solved by merging data.", kSyncLogConflict)},
       [](const CMainDoc& d) {
         const CEntry& tans = *Find(d, u"TANs");
         EXPECT_EQ(SyncMessage(tans),
                   u"Merging TAN list \"TAN List\"\nDelete this message when you have checked "
                   u"this entry.");
         // Index 1, because the merge message now sits at index 0 where TanList would look.
         const auto& list = static_cast<const CTANList&>(*tans.GetDataObjects()[1]);
         EXPECT_EQ(list.CountFree(), 1);
         // Only the third TAN, used on neither side, is still free: 3 − 2 = 1.
         EXPECT_TRUE(list.GetTANs()[2].IsFree());
       }},
      {"a quick-access name given in the copy",
       nullptr,
       [](CMainDoc& c) {
         CEntry& giro = *Find(c, u"Bank | Giro");
         // Object 1 of Giro is the PIN (User is object 0); it gets a quick-access name.
         giro.GetDataObjects()[1]->SetQuickAccessText(u"Giro PIN");
         giro.Touch();
       },
       {L(u"Copy \"Bank | Giro\" to main file.", kSyncLogToMain)},
       [](const CMainDoc& d) {
         // The quick-access name shows up in the document's quick-access list as exactly one item
         // once it arrives.
         ASSERT_EQ(d.GetQuickAccess().size(), 1u);
         EXPECT_EQ(Find(d, u"Bank | Giro")->GetDataObjects()[1]->GetQuickAccessText().view(),
                   u"Giro PIN");
       }},
      {"an AutoFill setting added on the copy",
       nullptr,
       [](CMainDoc& c) { AddLoginSetting(*Find(c, u"Bank | Giro")); },
       {L(u"Copy \"Bank | Giro\" to main file.", kSyncLogToMain)},
       [](const CMainDoc& d) {
         const CEntry& giro = *Find(d, u"Bank | Giro");
         // The copy's new setting arrives as the one AutoFill setting, with its name and title
         // intact.
         ASSERT_EQ(giro.GetAutoFill().size(), 1u);
         EXPECT_EQ(giro.GetAutoFill()[0]->GetName().view(), u"Login");
         EXPECT_EQ(giro.GetAutoFill()[0]->GetTitle().view(), u"Bank*");
       }},
      {"an AutoFill setting added on the copy while the main file changed the entry",
       [](CMainDoc& m) { SetValue(*Find(m, u"Bank | Giro"), u"User", u"bert"); },
       [](CMainDoc& c) { AddLoginSetting(*Find(c, u"Bank | Giro")); },
       {L(u"Conflict in \"Bank | Giro\" solved by merging data.", kSyncLogConflict)},
       [](const CMainDoc& d) {
         const CEntry& giro = *Find(d, u"Bank | Giro");
         // FieldValue returns the first User, which is the main file's "bert" because the main
         // version is put first.
         EXPECT_EQ(FieldValue(giro, u"User"), u"bert");
         ASSERT_EQ(giro.GetAutoFill().size(), 1u);
         // The user name differs as well: both versions stay.
         EXPECT_EQ(SyncMessage(giro),
                   u"Duplicating object \"User\"\nAdding AutoFill settings \"Login\"\nDelete "
                   u"this message when you have checked this entry.");
       }},
  };
  // Each row restarts from SetUp, applies its edits, runs once and checks the result in memory, in
  // the reopened main file and in the reopened copy, so both files must have been written.
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    SetUp();
    if (s.editMain) s.editMain(*m_main);
    if (s.editCopy) EditCopy(s.editCopy);
    EXPECT_EQ(SyncAll(), s.log);
    // A run must record when it last synchronised this copy.
    EXPECT_NE(m_record->m_lastSync, 0u);
    // The run saves the main file itself, leaving nothing unsaved.
    EXPECT_FALSE(m_main->IsModified());
    s.check(*m_main);
    s.check(*OpenFile(m_dir / "main.kvault"));
    s.check(*OpenFile(CopyPath()));

    // Byte images taken before a second run. The second run must log nothing, report the copy as
    // synchronous and leave both files byte for byte as they were, so a run with nothing to do
    // writes nothing.
    const std::vector<uint8_t> copyBytes = ReadFileBytes(CopyPath());
    const std::vector<uint8_t> mainBytes = ReadFileBytes(m_dir / "main.kvault");
    EXPECT_EQ(SyncAll(), CSyncLog{});
    EXPECT_EQ(m_record->m_status, u"File is synchronous.");
    EXPECT_EQ(ReadFileBytes(CopyPath()), copyBytes);
    EXPECT_EQ(ReadFileBytes(m_dir / "main.kvault"), mainBytes);
    EXPECT_FALSE(m_main->IsModified());
  }
}

// A second copy is added and the main file saved so its record is stored. Then the main file and
// copy 1 both change the PIN while copy 2 adds a Phone entry.
TEST_F(SyncTest, ThreeFilesCarryEachOthersChanges) {
  CSyncData* second = &WriteMobileCopy(*m_main, CopyPath(2), nullptr, kComputer);
  ASSERT_TRUE(m_main->Save());
  SetValue(*Find(*m_main, u"Bank | Giro"), u"PIN", u"1111");
  EditCopy([](CMainDoc& c) { SetValue(*Find(c, u"Bank | Giro"), u"PIN", u"2222"); }, 1);
  EditCopy([](CMainDoc& c) { AddText(*AddNode(c, nullptr, u"Phone"), u"PUK", u"42"); }, 2);

  CSyncSession session(*m_main, Env());
  session.SynchroniseAll();
  EXPECT_EQ(
      session.Log(*m_record),
      (CSyncLog{L(u"Conflict in \"Bank | Giro\" solved by merging data.", kSyncLogConflict)}));
  // Copy 2 is synchronised after copy 1, so it receives the Giro entry already merged with copy 1,
  // and its new Phone goes to the main file.
  EXPECT_EQ(session.Log(*second),
            (CSyncLog{L(u"Copy \"Bank | Giro\" to sync file.", kSyncLogToCopy),
                      L(u"Create entry Phone in main file.", kSyncLogToMain)}));
  // The copies are written back once both are synchronised: each has
  // everything.
  for (int n : {1, 2}) {
    auto copy = OpenFile(CopyPath(n));
    // Four objects: the merge message, User and both PIN versions. Copy 1 also has Phone, though
    // Phone came in only from copy 2.
    EXPECT_EQ(Labels(*Find(*copy, u"Bank | Giro")).size(), 4u) << n;
    ASSERT_NE(Find(*copy, u"Phone"), nullptr) << n;
    EXPECT_EQ(FieldValue(*Find(*copy, u"Phone"), u"PUK"), u"42");
  }
  // A second session finds nothing left to do for either copy.
  CSyncSession quiet(*m_main, Env());
  quiet.SynchroniseAll();
  EXPECT_TRUE(quiet.Log(*m_record).empty());
  EXPECT_TRUE(quiet.Log(*second).empty());
}

TEST_F(SyncTest, AFailingCopyIsReportedLeftAloneAndTheOthersGoOn) {
  // spoil damages copy 1 in one way. status is what the record shows right after the session is
  // built. log is compared only with the first lines of the record's log.
  struct Case {
    const char* name;
    std::function<void(SyncTest&)> spoil;
    std::u16string status;  // after the status check
    CSyncLog log;           // the first lines of the log
  };
  const std::u16string cannotOpen = u"Cannot open file.";
  // Keeps copy 1 open through the session in the "open in another program" case. It is reset at
  // the end of each case so the file is closed before the next SetUp clears the folder.
  std::unique_ptr<CMainDoc> holder;
  const Case cases[] = {
      {"missing",
       [](SyncTest& t) { std::filesystem::remove(t.CopyPath()); },
       u"File not found. Use [Relocate] to find the file.",
       {}},
      {"on another computer",
       [](SyncTest& t) { t.m_record->SetComputerName(u"laptop"); },
       u"This file is on computer \"laptop\"",
       {}},
      {"damaged",
       [](SyncTest& t) {
         // Half of the file's bytes are kept, e.g. 4000 bytes become 2000, so the file can no
         // longer be opened.
         auto bytes = ReadFileBytes(t.CopyPath());
         bytes.resize(bytes.size() / 2);
         WriteFileBytes(t.CopyPath(), bytes);
       },
       u"",
       {L(cannotOpen, kSyncLogError)}},
      {"another master password",
       [](SyncTest& t) {
         // A different document saved under the copy's name with its own cipher and password, so
         // the record's file cannot be opened with the main file's key.
         auto other = NewDoc(kCipherBlowfish, u"other");
         AddNode(*other, nullptr, u"Foreign");
         std::filesystem::remove(t.CopyPath());
         ASSERT_TRUE(other->SaveAs(t.CopyPath()));
       },
       u"",
       {L(cannotOpen, kSyncLogError), L(u"The file has another master password.", kSyncLogHint)}},
      {"open in another program",
       [&holder](SyncTest& t) { holder = OpenFile(t.CopyPath()); },
       u"",
       {L(cannotOpen, kSyncLogError), L(u"The file is in use by another program.", kSyncLogHint)}},
      {"not the connected file",
       [](SyncTest& t) {
         // A second mobile copy of the same main file is written, and its record dropped again
         // with pop_back. Its file then replaces copy 1, so the record meets a real mobile copy
         // that belongs to no record.
         std::filesystem::path other = t.m_dir / "other.kvault";
         WriteMobileCopy(*t.m_main, other, nullptr, kComputer);
         t.m_main->GetSyncRecords().pop_back();
         std::filesystem::rename(other, t.CopyPath());
       },
       u"",
       {L(u"Error: This is not the connected synchronization file.", kSyncLogError),
        L(u"Find the correct file with [Relocate].", kSyncLogHint),
        L(u"Or use the merge command to import changed data in this file.", kSyncLogHint)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Copy 2 is left undamaged, and the main file's User change gives it something to receive, to
    // show that the run goes on past copy 1.
    CSyncData* good = &WriteMobileCopy(*m_main, CopyPath(2), nullptr, kComputer);
    SetValue(*Find(*m_main, u"Bank | Giro"), u"User", u"bert");
    ASSERT_TRUE(m_main->Save());
    c.spoil(*this);
    std::vector<uint8_t> before;
    // Nothing to compare in the "missing" case, where the file is gone.
    if (std::filesystem::exists(CopyPath())) before = ReadFileBytes(CopyPath());

    CSyncSession session(*m_main, Env());
    // Checked before SynchroniseAll: building the session already sets each record's status. The
    // cases whose problem only shows when the file is opened expect an empty status here.
    EXPECT_EQ(m_record->m_status, c.status);
    session.SynchroniseAll();
    const CSyncLog& log = session.Log(*m_record);
    // Only the first lines are compared. For instance, an expected list of 2 against a log of 5
    // lines compares the first 2, while a log shorter than the list fails. An empty list always
    // matches.
    EXPECT_EQ(CSyncLog(log.begin(), log.begin() + std::min(log.size(), c.log.size())), c.log);
    EXPECT_FALSE(m_record->m_synchronised);
    // A copy that is not available cannot be synchronised on its own either.
    if (!m_record->m_available) {
      // Synchronising just this record is refused with a single error line.
      EXPECT_EQ(session.Synchronise(*m_record),
                (CSyncLog{L(u"Cannot synchronize.", kSyncLogError)}));
    }
    if (!before.empty()) {
      // A copy that failed must not have been rewritten.
      EXPECT_EQ(ReadFileBytes(CopyPath()), before);
    }
    // The other copy was synchronised and rewritten.
    EXPECT_TRUE(good->m_synchronised);
    // The User change reached copy 2 on disk.
    EXPECT_EQ(FieldValue(*Find(*OpenFile(CopyPath(2)), u"Bank | Giro"), u"User"), u"bert");
    // Closes the held copy before the next case.
    holder.reset();
  }
}

TEST_F(SyncTest, ACopyWhoseRewriteBreaksOffKeepsItsOldContents) {
  // Both sides change different entries, so the run has something to bring in from the copy and
  // something to write back to it.
  EditCopy([](CMainDoc& c) { SetValue(*Find(c, u"Bank | Giro"), u"PIN", u"9999"); });
  SetValue(*Find(*m_main, u"Bank | Card"), u"Number", u"5500");
  ASSERT_TRUE(m_main->Save());
  const std::vector<uint8_t> before = ReadFileBytes(CopyPath());

  CSyncEnvironment env = Env();
  // The replacement writer passes half the bytes to the sink and then throws, as if the device
  // vanished mid-write. E.g. 1000 bytes stop after 500.
  env.writeFile = [](const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    WriteSecretFile(
        path,
        [&](PFileSink& sink) {
          sink.Write(bytes.first(bytes.size() / 2));
          throw std::runtime_error("the device was removed");
        },
        SecretFileKind::PasswordFile);
  };
  CSyncSession session(*m_main, env);
  session.SynchroniseAll();
  const CSyncLog& log = session.Log(*m_record);
  ASSERT_GE(log.size(), 2u);
  // The failure is logged as "Cannot create file." followed by the exception's own message as a
  // hint, and these are the last two lines.
  EXPECT_EQ(log[log.size() - 2], L(u"Cannot create file.", kSyncLogError));
  EXPECT_EQ(log.back(), L(u"the device was removed", kSyncLogHint));
  // The copy keeps exactly the bytes it had before the run.
  EXPECT_EQ(ReadFileBytes(CopyPath()), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()),
                          std::filesystem::directory_iterator()),
            2);  // no half-written file left beside it
  // What the copy brought in is safe in the main file; the next run with a
  // working writer loses nothing either.
  EXPECT_EQ(FieldValue(*Find(*OpenFile(m_dir / "main.kvault"), u"Bank | Giro"), u"PIN"), u"9999");
  // A run with the default writer now completes the copy: it holds its own PIN change and the main
  // file's card number.
  SyncAll();
  auto copy = OpenFile(CopyPath());
  EXPECT_EQ(FieldValue(*Find(*copy, u"Bank | Giro"), u"PIN"), u"9999");
  EXPECT_EQ(FieldValue(*Find(*copy, u"Bank | Card"), u"Number"), u"5500");
}

TEST_F(SyncTest, AChangedMasterPasswordReachesTheCopy) {
  // The main file gets a new key with password "new" and is saved before the run.
  ASSERT_TRUE(m_main->ChangeMasterPassword(CMasterKey::Make(kCipherBlowfish, u"new")));
  ASSERT_TRUE(m_main->Save());
  // The run logs nothing, yet afterwards the copy must open with the new password.
  EXPECT_EQ(SyncAll(), CSyncLog{});
  auto copy = std::make_unique<CMainDoc>();
  EXPECT_NO_THROW(copy->OpenWithPassword(CopyPath(), u"new"));
  // The copy is closed before the next run so it is not found in use.
  copy.reset();
  EXPECT_EQ(SyncAll(), CSyncLog{});
  EXPECT_FALSE(m_main->IsModified());
}

TEST_F(SyncTest, RelocationRefusesTheMainFileAndOtherCopies) {
  // A second record is added so relocating copy 1 onto copy 2 can be tried.
  WriteMobileCopy(*m_main, CopyPath(2), nullptr, kComputer);
  CSyncSession session(*m_main, Env());
  // Relocating onto the main file and onto the other copy are refused with two different nonzero
  // codes. Pointing the record at its own file returns 0.
  EXPECT_EQ(session.CheckRelocation(*m_record, m_dir / "main.kvault"), 20284u);
  EXPECT_EQ(session.CheckRelocation(*m_record, CopyPath(2)), 20285u);
  EXPECT_EQ(session.CheckRelocation(*m_record, CopyPath(1)), 0u);

  std::filesystem::rename(CopyPath(), m_dir / "moved.kvault");
  // After the file is moved, a status check marks the record unavailable. Relocate then makes it
  // available again, stores the new path, and leaves the main document modified.
  session.CheckStatus(*m_record);
  EXPECT_FALSE(m_record->m_available);
  session.Relocate(*m_record, m_dir / "moved.kvault");
  EXPECT_TRUE(m_record->m_available);
  EXPECT_EQ(m_record->GetPath().view(), FromFsPath(m_dir / "moved.kvault"));
  EXPECT_TRUE(m_main->IsModified());

  // Deleting the record leaves one of the two records and does not touch the moved file.
  session.DeleteRecord(*m_record);
  EXPECT_EQ(m_main->GetSyncRecords().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(m_dir / "moved.kvault"));
}

TEST_F(SyncTest, MobileCopiesAreRefusedInACopyAndPlainCopiesAddNoRecord) {
  auto copy = OpenFile(CopyPath());
  try {
    // A mobile copy must not be made from a copy. The error names the copy's path and kind, and no
    // file is created.
    WriteMobileCopy(*copy, m_dir / "x.kvault", nullptr, kComputer);
    ADD_FAILURE() << "a copy of a copy was written";
  } catch (const PError& e) {
    EXPECT_EQ(e.GetErrorKind(), ErrorKind::NotSaveable);
    EXPECT_EQ(e.GetPath(), CopyPath());
    EXPECT_STREQ(e.what(), "Mobile copies can only be created from the main file.");
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir / "x.kvault"));
  // A plain copy adds no sync record, so there is still only the record of copy 1, and the plain
  // file does not open as a mobile copy.
  WritePlainCopy(*m_main, m_dir / "plain.kvault");
  EXPECT_EQ(m_main->GetSyncRecords().size(), 1u);
  EXPECT_FALSE(OpenFile(m_dir / "plain.kvault")->IsMobileCopy());
  const CSyncData& record = *m_main->GetSyncRecords().front();
  // The copy stores the id of its main file, which is the id pair kept in the main file's record
  // for it.
  EXPECT_EQ(copy->GetMainFileId(), (CFileId{record.m_id.first, record.m_id.second}));
  EXPECT_EQ(record.GetComputerName().view(), kComputer);
}

}  // namespace
}  // namespace quillock::synctest
