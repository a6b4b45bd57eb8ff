// Synchronisation with a copy that someone else wrote: without the master
// password a writer can still move encrypted values between fields and
// entries, renumber fields and turn entries into folders. Such entries are
// not taken over (the log says so, the main file's version goes back into the
// copy); what Quillock itself writes on another computer still comes in.
#include <gtest/gtest.h>

#include <functional>

#include "framework/paths.h"
#include "interchange/mobile_copy.h"
#include "interchange/sync_engine.h"
#include "interchange/sync_fixture.h"
#include "model/data_object_factory.h"

namespace quillock::synctest {
namespace {

constexpr std::u16string_view kComputer = u"desk";
// Appended to every refusal message of the crafted cases.
const std::u16string kKept = u"The main file's version is kept.";
// Logged once after the refusals of a run. The case where only a deletion happens logs no hint.
const CSyncLogLine kHint{
    u"Another program may have changed this copy. Keep mobile copies where only you can write "
    u"them.",
    kSyncLogHint};

CEntry* Find(const CMainDoc& doc, std::u16string_view path) {
  return doc.FindEntryByBarPath(path);
}

// Returns the first object with that label. A missing entry or label throws, so a mistyped path
// fails the case instead of dereferencing null.
CDataObject& Field(const CMainDoc& doc, std::u16string_view path, std::u16string_view label) {
  CEntry* entry = Find(doc, path);
  if (entry) {
    for (auto& object : entry->GetDataObjects()) {
      if (object->GetLabel().view() == label) return *object;
    }
  }
  throw std::runtime_error("no such field");
}

// The reference dynamic_cast throws std::bad_cast when the field holds no value.
CValueObject& Value(const CMainDoc& doc, std::u16string_view path, std::u16string_view label) {
  return dynamic_cast<CValueObject&>(Field(doc, path, label));
}

// The encrypted bytes of a field's value, as a writer without the key can copy them.
const CCryptString& Bytes(const CMainDoc& doc, std::u16string_view path,
                          std::u16string_view label) {
  return Value(doc, path, label).GetValueBytes();
}

// Shorthand for an expected error line.
CSyncLogLine Error(std::u16string text) {
  return {std::move(text), kSyncLogError};
}

// E.g. ToMain(u"Forum") gives "Copy \"Forum\" to main file." with kSyncLogToMain.
CSyncLogLine ToMain(std::u16string path) {
  return {u"Copy \"" + path + u"\" to main file.", kSyncLogToMain};
}

// The fields of an entry as "label=value" ("*" before a password), in order.
std::vector<std::u16string> Fields(const CEntry& entry) {
  std::vector<std::u16string> fields;
  for (const auto& object : entry.GetDataObjects()) {
    std::u16string text = object->GetKind() == kKindPassword ? u"*" : u"";
    if (object->GetKind() == kKindURL) text = u"url:";
    fields.push_back(text + std::u16string(object->GetLabel().view()) + u"=" +
                     std::u16string(object->GetValue().view()));
  }
  return fields;
}

using Strings = std::vector<std::u16string>;

// Builds Bank (folder) with Giro {User, PIN*} and Card {Number}, Phone {PIN*, PUK*}, and Forum
// {URL, Password*}. Then it writes one mobile copy and remembers the main file's state.
class SyncTrustTest : public ::testing::Test {
 public:
  void SetUp() override {
    m_main.reset();
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(m_dir.path()))
      std::filesystem::remove_all(item.path(), error);
    m_main = NewDoc();
    CEntry* bank = AddNode(*m_main, nullptr, u"Bank", true);
    CEntry* giro = AddNode(*m_main, bank, u"Giro");
    AddText(*giro, u"User", u"anna");
    AddText(*giro, u"PIN", u"1234", true);
    AddText(*AddNode(*m_main, bank, u"Card"), u"Number", u"4111");
    CEntry* phone = AddNode(*m_main, nullptr, u"Phone");
    AddText(*phone, u"PIN", u"1111", true);
    AddText(*phone, u"PUK", u"22222222", true);
    CEntry* forum = AddNode(*m_main, nullptr, u"Forum");
    auto url = CreateDataObject<CURLText>(forum->GetKeyObject(), u"URL");
    url->SetValue(u"https://forum.example/");
    forum->AddDataObject(std::move(url));
    AddText(*forum, u"Password", u"forumpw", true);
    ASSERT_TRUE(m_main->SaveAs(m_dir / "main.kvault"));
    m_record = &WriteMobileCopy(*m_main, CopyPath(), nullptr, kComputer);
    ASSERT_TRUE(m_main->Save());
    // The state that the main file and the repaired copy must both show after a refused run.
    m_before = Snapshot(*m_main);
  }

  std::filesystem::path CopyPath() const { return m_dir / "copy.kvault"; }

  // Every node's path with its fields.
  static std::vector<std::pair<std::u16string, Strings>> Snapshot(const CMainDoc& doc) {
    std::vector<std::pair<std::u16string, Strings>> nodes;
    for (CEntry* node = doc.GetRoot()->GetNextInTree(); node; node = node->GetNextInTree()) {
      std::u16string path(node->GetPath().view());
      if (node->IsFolder()) path += u"/";
      nodes.emplace_back(path, Fields(*node));
    }
    return nodes;
  }

  CSyncLog SyncAll() {
    CSyncEnvironment env = CSyncEnvironment::Local();
    env.computerName = std::u16string(kComputer);
    CSyncSession session(*m_main, env);
    session.SynchroniseAll();
    // The record's lines followed by the session's own lines, as in SyncTest::SyncAll.
    CSyncLog log = session.Log(*m_record);
    for (const auto& line : session.SessionLog()) log.push_back(line);
    return log;
  }

  TempDir m_dir;
  std::unique_ptr<CMainDoc> m_main;
  CSyncData* m_record = nullptr;
  // Taken again after a case's main-file edit, so it includes that edit.
  std::vector<std::pair<std::u16string, Strings>> m_before;
};

struct Crafted {
  const char* name;
  std::function<void(CMainDoc&)> editMain;  // before the copy is changed
  // Writes the copy as a program without the master password could (the
  // copy is opened only to reach its records; every new value is the bytes
  // of another one).
  std::function<void(CMainDoc&)> craft;
  CSyncLog log;
};

TEST_F(SyncTrustTest, ACopyQuillockCannotHaveWrittenIsNotTakenOverAndIsRepaired) {
  const Crafted cases[] = {
      {"an entry turned into a folder",
       nullptr,
       [](CMainDoc& c) {
         // The folder flag changes; Touch marks the entry changed like a real edit.
         Find(c, u"Bank | Giro")->SetFolder(true);
         Find(c, u"Bank | Giro")->Touch();
       },
       {Error(u"Bank | Giro: the copy turns this folder into an entry or this entry into a "
              u"folder. " +
              kKept),
        kHint}},
      {"a folder turned into an entry, its time left alone",
       nullptr,
       [](CMainDoc& c) { Find(c, u"Bank")->SetFolder(false); },
       {Error(u"Bank: the copy turns this folder into an entry or this entry into a folder. " +
              kKept),
        kHint}},
      {"a password field unmasked",
       nullptr,
       [](CMainDoc& c) {
         // The same value stays but is no longer marked as a password.
         static_cast<CSingleText&>(Field(c, u"Bank | Giro", u"PIN")).SetPassword(false);
         Find(c, u"Bank | Giro")->Touch();
       },
       {Error(u"Bank | Giro: the copy changes the type or the password mark of a field. " + kKept),
        kHint}},
      {"a password replaced by a URL field of the same number and value",
       nullptr,
       [](CMainDoc& c) {
         // The URL object takes the PIN's id and its encrypted bytes and replaces the last object,
         // which is the PIN. Only the field's type differs.
         CEntry& giro = *Find(c, u"Bank | Giro");
         CDataObject& pin = Field(c, u"Bank | Giro", u"PIN");
         auto url = CreateDataObject<CURLText>(giro.GetKeyObject());
         url->SetId(pin.GetId());
         url->SetValueBytes(static_cast<CValueObject&>(pin).GetValueBytes());
         giro.GetDataObjects().back() = std::move(url);
         giro.Touch();
       },
       {Error(u"Bank | Giro: the copy changes the type or the password mark of a field. " + kKept),
        kHint}},
      {"the numbers of two passwords exchanged",
       nullptr,
       [](CMainDoc& c) {
         // The two passwords swap ids, so each value now sits under the other's number.
         CDataObject& pin = Field(c, u"Phone", u"PIN");
         CDataObject& puk = Field(c, u"Phone", u"PUK");
         const int32_t id = pin.GetId();
         pin.SetId(puk.GetId());
         puk.SetId(id);
         Find(c, u"Phone")->Touch();
       },
       {Error(u"Phone: the copy renumbers, exchanges or relabels fields or takes them from "
              u"another entry, which Quillock never does. " +
              kKept),
        kHint}},
      {"a field renumbered",
       nullptr,
       [](CMainDoc& c) {
         // Only the PUK's id changes; its label and value stay.
         Field(c, u"Phone", u"PUK").SetId(0x12340077);
         Find(c, u"Phone")->Touch();
       },
       {Error(u"Phone: the copy renumbers, exchanges or relabels fields or takes them from "
              u"another entry, which Quillock never does. " +
              kKept),
        kHint}},
      {"the labels of two fields exchanged",
       nullptr,
       [](CMainDoc& c) {
         CDataObject& pin = Field(c, u"Phone", u"PIN");
         CDataObject& puk = Field(c, u"Phone", u"PUK");
         // The labels are swapped through plain text. The assertion confirms the result is the
         // PIN's old label bytes, so a writer without the key could have done the same by moving
         // bytes.
         const CCryptString label = pin.GetLabelBytes();
         pin.SetLabel(u"PUK");
         puk.SetLabel(u"PIN");
         ASSERT_EQ(puk.GetLabelBytes(), label);  // the same bytes a writer could move
         Find(c, u"Phone")->Touch();
       },
       {Error(u"Phone: the copy renumbers, exchanges or relabels fields or takes them from "
              u"another entry, which Quillock never does. " +
              kKept),
        kHint}},
      {"a field of another entry moved in with its number",
       nullptr,
       [](CMainDoc& c) {
         CEntry& giro = *Find(c, u"Bank | Giro");
         // The clone keeps the Phone PIN's id and is pushed straight into Giro's objects. In the
         // edits test, by contrast, the id is zeroed and AddDataObject is used, and that is
         // accepted.
         std::unique_ptr<CDataObject> moved = Field(c, u"Phone", u"PIN").Clone();
         giro.GetDataObjects().push_back(std::move(moved));
         giro.Touch();
       },
       {Error(u"Bank | Giro: the copy renumbers, exchanges or relabels fields or takes them "
              u"from another entry, which Quillock never does. " +
              kKept),
        kHint}},
      {"a password moved into the URL field of its entry",
       nullptr,
       [](CMainDoc& c) {
         // Forum's URL, which is shown in plain view, is given the bytes of its own password.
         Value(c, u"Forum", u"URL").SetValueBytes(Bytes(c, u"Forum", u"Password"));
         Find(c, u"Forum")->Touch();
       },
       {Error(u"Forum: the copy shows a password of this file in plain view. " + kKept), kHint}},
      {"a password of another entry moved into a text field",
       nullptr,
       [](CMainDoc& c) {
         // The card number gets the bytes of the Giro PIN, a password of another entry.
         Value(c, u"Bank | Card", u"Number").SetValueBytes(Bytes(c, u"Bank | Giro", u"PIN"));
         Find(c, u"Bank | Card")->Touch();
       },
       {Error(u"Bank | Card: the copy shows a password of this file in plain view. " + kKept),
        kHint}},
      {"a password moved into an entry's name",
       nullptr,
       [](CMainDoc& c) {
         CEntry& card = *Find(c, u"Bank | Card");
         // The entry's name gets the bytes of the PUK's value.
         card.SetNameBytes(Bytes(c, u"Phone", u"PUK"));
         card.Touch();
       },
       {Error(u"Bank | Card: the copy shows a password of this file in plain view. " + kKept),
        kHint}},
      {"a password moved into a label",
       nullptr,
       [](CMainDoc& c) {
         CDataObject& pin = Field(c, u"Phone", u"PIN");
         // The PIN's value is replaced by the Forum password's bytes.
         static_cast<CValueObject&>(pin).SetValueBytes(Bytes(c, u"Forum", u"Password"));
         // The bytes of the PUK's value (equal texts are equal bytes under one key).
         pin.SetLabel(u"22222222");
         ASSERT_EQ(pin.GetLabelBytes(), Bytes(c, u"Phone", u"PUK"));
         Find(c, u"Phone")->Touch();
       },
       {Error(u"Phone: the copy shows a password of this file in plain view. " + kKept), kHint}},
      {"a password moved into a field and the entry changed in the main file too",
       [](CMainDoc& m) {
         // The main file changes the same entry, and m_before is taken again afterwards. The
         // refusal must keep the main file's 5500 instead of merging.
         Value(m, u"Bank | Card", u"Number").SetValue(u"5500");
         Find(m, u"Bank | Card")->Touch();
       },
       [](CMainDoc& c) {
         Value(c, u"Bank | Card", u"Number").SetValueBytes(Bytes(c, u"Bank | Giro", u"PIN"));
         Find(c, u"Bank | Card")->Touch();
       },
       {Error(u"Bank | Card: the copy shows a password of this file in plain view. " + kKept),
        kHint}},
      {"new entries that show passwords, one in a folder named by a password",
       nullptr,
       [](CMainDoc& c) {
         // Leak under Bank carries the Forum password in a note. A new top folder is named with
         // the Phone PIN's bytes and holds Inner. Neither is taken over, and their names do not
         // appear in the log.
         CEntry* leak = AddNode(c, Find(c, u"Bank"), u"Leak");
         AddText(*leak, u"Note", u"")->SetValueBytes(Bytes(c, u"Forum", u"Password"));
         CEntry* folder = AddNode(c, nullptr, u"Folder", true);
         folder->SetNameBytes(Bytes(c, u"Phone", u"PIN"));
         AddText(*AddNode(c, folder, u"Inner"), u"User", u"ben");
       },
       {Error(u"A new entry under Bank shows a password of this file in plain view; it is not "
              u"taken over."),
        Error(u"A new entry under Passwords shows a password of this file in plain view; it is "
              u"not taken over."),
        kHint}},
      {"an entry deleted in the main file and renamed by a password in the copy",
       [](CMainDoc& m) { m.DeleteEntry(Find(m, u"Bank | Card")); },
       [](CMainDoc& c) { Find(c, u"Bank | Card")->SetNameBytes(Bytes(c, u"Phone", u"PUK")); },
       {{u"Delete Bank | ? in sync file.", kSyncLogDeleteInCopy}}},
  };
  // Each case starts from SetUp. The crafted copy is opened in its own block so it is closed
  // before the run.
  for (const Crafted& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.editMain) {
      c.editMain(*m_main);
      m_before = Snapshot(*m_main);
    }
    {
      auto copy = OpenFile(CopyPath());
      c.craft(*copy);
      ASSERT_TRUE(copy->Save());
    }
    // The exact log, then the same snapshot in memory, in the main file and in the copy. So
    // nothing came in and the copy was rewritten with the main file's version.
    EXPECT_EQ(SyncAll(), c.log);
    // Nothing came in, and the copy has the main file's version again.
    EXPECT_EQ(Snapshot(*m_main), m_before);
    EXPECT_EQ(Snapshot(*OpenFile(m_dir / "main.kvault")), m_before);
    EXPECT_EQ(Snapshot(*OpenFile(CopyPath())), m_before);
    // After the repair, a second run has nothing to do.
    EXPECT_EQ(SyncAll(), CSyncLog{});
  }
}

struct Edit {
  const char* name;
  std::function<void(CMainDoc&)> editMain;
  std::function<void(CMainDoc&)> editCopy;  // as a user of Quillock would
  CSyncLog log;
  std::function<void(const CMainDoc&)> check;
};

TEST_F(SyncTrustTest, EditsQuillockMakesOnAnotherComputerStillCome) {
  const Edit edits[] = {
      {"a password set to one another entry uses",
       nullptr,
       [](CMainDoc& c) {
         // The Forum password takes the same text as the Giro PIN. Equal texts give equal bytes
         // under one key, yet a value in a password field is accepted.
         Value(c, u"Forum", u"Password").SetValue(u"1234");
         Find(c, u"Forum")->Touch();
       },
       {ToMain(u"Forum")},
       [](const CMainDoc& d) {
         EXPECT_EQ(Fields(*Find(d, u"Forum")),
                   (Strings{u"url:URL=https://forum.example/", u"*Password=1234"}));
       }},
      {"a field copied from another entry, the old value kept beside the new one",
       nullptr,
       [](CMainDoc& c) {
         CEntry& giro = *Find(c, u"Bank | Giro");
         // The Phone PIN is cloned with its id zeroed and added through AddDataObject. The old
         // User is cloned, relabelled and given NewDataObjectId before User changes to anna2.
         std::unique_ptr<CDataObject> copied = Field(c, u"Phone", u"PIN").Clone();
         copied->SetId(0);
         giro.AddDataObject(std::move(copied));
         std::unique_ptr<CDataObject> kept = Field(c, u"Bank | Giro", u"User").Clone();
         kept->SetLabel(u"User (till 1/1/26)");
         kept->SetId(giro.NewDataObjectId());
         giro.GetDataObjects().push_back(std::move(kept));
         Value(c, u"Bank | Giro", u"User").SetValue(u"anna2");
         giro.Touch();
       },
       {ToMain(u"Bank | Giro")},
       [](const CMainDoc& d) {
         // Object order is kept: User, Giro's PIN, the copied PIN 1111, then the relabelled old
         // user.
         EXPECT_EQ(
             Fields(*Find(d, u"Bank | Giro")),
             (Strings{u"User=anna2", u"*PIN=1234", u"*PIN=1111", u"User (till 1/1/26)=anna"}));
       }},
      {"fields deleted, added and relabelled",
       nullptr,
       [](CMainDoc& c) {
         CEntry& phone = *Find(c, u"Phone");
         // The first object (the PIN) is removed, the PUK relabelled, and a new PIN and a Note
         // added.
         phone.GetDataObjects().erase(phone.GetDataObjects().begin());
         Field(c, u"Phone", u"PUK").SetLabel(u"PUK 1");
         AddText(phone, u"PIN", u"1112", true);
         AddText(phone, u"Note", u"second SIM");
         phone.Touch();
       },
       {ToMain(u"Phone")},
       [](const CMainDoc& d) {
         EXPECT_EQ(Fields(*Find(d, u"Phone")),
                   (Strings{u"*PUK 1=22222222", u"*PIN=1112", u"Note=second SIM"}));
       }},
      {"a user name that was in the main file's text already",
       nullptr,
       [](CMainDoc& c) {
         // "anna" is already Giro's plain User value. Repeating a non-password text is accepted.
         AddText(*Find(c, u"Forum"), u"User", u"anna");
         Find(c, u"Forum")->Touch();
       },
       {ToMain(u"Forum")},
       [](const CMainDoc& d) { EXPECT_EQ(Fields(*Find(d, u"Forum")).back(), u"User=anna"); }},
      {"an entry duplicated with its fields",
       nullptr,
       [](CMainDoc& c) {
         // The duplicated subtree is placed under Bank. The new entry arrives with the same fields
         // as Phone.
         c.InsertEntry(Find(c, u"Bank"), c.DuplicateSubtree(Find(c, u"Phone")), true);
       },
       {{u"Create entry Bank | Phone in main file.", kSyncLogToMain}},
       [](const CMainDoc& d) {
         EXPECT_EQ(Fields(*Find(d, u"Bank | Phone")), Fields(*Find(d, u"Phone")));
       }},
      {"the password mark changed in the main file while the copy changed the entry",
       [](CMainDoc& m) {
         // The main file unmasks the PUK. A password-mark change is refused only when it comes
         // from the copy, so here it goes into the copy.
         static_cast<CSingleText&>(Field(m, u"Phone", u"PUK")).SetPassword(false);
         Find(m, u"Phone")->Touch();
       },
       nullptr,
       {{u"Copy \"Phone\" to sync file.", kSyncLogToCopy}},
       [](const CMainDoc& d) { EXPECT_EQ(Fields(*Find(d, u"Phone")).back(), u"PUK=22222222"); }},
  };
  // Each edit starts from SetUp. The copy is saved before the run, and the check must hold in the
  // main document and in the rewritten copy. A second run stays quiet.
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    SetUp();
    if (e.editMain) e.editMain(*m_main);
    if (e.editCopy) {
      auto copy = OpenFile(CopyPath());
      e.editCopy(*copy);
      ASSERT_TRUE(copy->Save());
    }
    EXPECT_EQ(SyncAll(), e.log);
    e.check(*m_main);
    e.check(*OpenFile(CopyPath()));
    EXPECT_EQ(SyncAll(), CSyncLog{});
  }
}

}  // namespace
}  // namespace quillock::synctest
