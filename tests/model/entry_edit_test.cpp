// The document's editing operations: what each does to the entries, which
// entries it touches and what the listeners hear; the editor's working copy
// and refused edits leave the document as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/unicode.h"
#include "model/data_object_factory.h"
#include "model/model_fixture.h"
#include "model/ref_object.h"

namespace quillock {
namespace {

using test::AddNode;
using test::AddText;
using test::NewDoc;

// Converts the document's UTF-16 secure text to UTF-8 so that gtest can compare it and print it as
// a std::string.
std::string Utf8(const SecureString& text) {
  return Utf16ToUtf8(text.view());
}

// Logs each notification as a short string in the order it arrives: "n <path>" for a rename, "d
// <path>" for changed objects, and "modified" or "saved" for the document flag. The cases compare
// the whole log, so both the order and the count of events matter.
class Recorder : public IMainDocListener {
 public:
  std::vector<std::string> events;
  void OnEntryRenamed(CEntry& entry) override { events.push_back("n " + Utf8(entry.GetPath())); }
  void OnDataObjectsChanged(CEntry& entry) override {
    events.push_back("d " + Utf8(entry.GetPath()));
  }
  void OnModifiedChanged(bool modified) override {
    events.push_back(modified ? "modified" : "saved");
  }
};

// The labels of an entry's objects, "|" between them; kept copies end in "*".
std::string Labels(const CEntry& entry) {
  // For example, after the kept-copy case Mail gives "User|Password|Password (till 1.2.2027)*".
  std::string labels;
  for (const auto& object : entry.GetDataObjects()) {
    if (!labels.empty()) labels += "|";
    labels += Utf8(object->GetLabel());
    if (object->IsKeptCopy()) labels += "*";
  }
  return labels;
}

// Build sets this on every entry. Afterwards, any other modified time is taken as proof that an
// edit touched that entry.
constexpr FileTime kLongAgo = 1;

// Mail (expires after 30 days): User, Password. Bank: PIN, Link (a reference
// to Mail's password). Folder F.
class EntryEditTest : public testing::Test {
 public:
  // These are raw pointers into doc's tree, and each Build replaces the document, so they are only
  // valid until the next Build.
  CEntry* mail = nullptr;
  CEntry* bank = nullptr;
  CEntry* folder = nullptr;
  std::unique_ptr<CMainDoc> doc;

  // Returns the first object whose label matches exactly. With no match it records a non-fatal
  // failure and falls back to the front object, so the case keeps running and only that check
  // fails.
  CDataObject& Object(CEntry& entry, const char16_t* label) {
    for (const auto& object : entry.GetDataObjects()) {
      if (object->GetLabel().view() == label) return *object;
    }
    ADD_FAILURE() << "no object " << Utf16ToUtf8(label);
    return *entry.GetDataObjects().front();
  }
  // Creates a fresh single-text object on the document's key object, ready to be handed to
  // InsertDataObject.
  std::unique_ptr<CDataObject> NewText(const char16_t* label) {
    return CreateDataObject<CSingleText>(&doc->GetKeyObject(), label);
  }

 protected:
  void SetUp() override { Build(); }
  // recorder is declared after doc, so it is destroyed first. Unregistering it here keeps the
  // document from holding a pointer to a destroyed listener.
  void TearDown() override { doc->RemoveListener(&recorder); }
  // The document afresh, with nothing heard yet.
  void Build() {
    // Detaches the recorder from the old document before it is replaced, so that document's
    // teardown is not logged.
    if (doc) doc->RemoveListener(&recorder);
    recorder.events.clear();
    doc = NewDoc();
    mail = AddNode(*doc, nullptr, u"Mail");
    AddText(*mail, u"User", u"bob");
    AddText(*mail, u"Password", u"old", true);
    mail->SetExpiryPeriod(30);
    bank = AddNode(*doc, nullptr, u"Bank");
    AddText(*bank, u"PIN", u"1234", true);
    // Link refers to Mail's Password by entry id and object id. SetLookup gives it the document to
    // resolve those ids in.
    auto link = CreateDataObject<CRefObject>(&doc->GetKeyObject(), u"Link");
    link->SetReference(mail->GetId(), Object(*mail, u"Password").GetId());
    link->SetLookup(doc.get());
    bank->AddDataObject(std::move(link));
    folder = AddNode(*doc, nullptr, u"F", true);
    // Backdates all three entries and then clears the document flag before the listener is added,
    // so neither the setup nor the reset is heard.
    for (CEntry* e : {mail, bank, folder}) e->SetModified(kLongAgo);
    doc->SetModifiedFlag(false);
    // The recorder is added last, so the log holds only what the case's edit causes.
    doc->AddListener(&recorder);
  }
  Recorder recorder;
};

// Each case rebuilds the document and runs one edit. It then checks the labels of Mail and Bank,
// the exact event log, and that the return value and the modified flag both agree with whether
// anything was announced.
TEST_F(EntryEditTest, EveryEditChangesTouchesAndTellsItsEntries) {
  using Events = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<bool(EntryEditTest&)> edit;  // false: the edit was refused
    const char* mailAfter;
    const char* bankAfter;
    Events events;  // the touched entries are those announced
  };
  const Case cases[] = {
      {"an entry changed in place",
       [](EntryEditTest& t) {
         // The object list is untouched, yet Mail is still announced and the document is flagged.
         t.doc->EntryChanged(*t.mail);
         return true;
       },
       "User|Password",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"an action that changed a value",
       [](EntryEditTest& t) {
         return t.doc->ApplyActionResult(*t.mail, t.Object(*t.mail, u"Password"),
                                         kActionResultChanged);
       },
       "User|Password",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"a password shown or hidden changes nothing",
       [](EntryEditTest& t) {
         // Display and redraw flags without the changed flag announce nothing, and
         // ApplyActionResult returns false.
         return t.doc->ApplyActionResult(*t.mail, t.Object(*t.mail, u"Password"),
                                         kActionResultDisplayChanged | kActionResultRedraw);
       },
       "User|Password",
       "PIN|Link",
       {}},
      {"an edit that kept the old value",
       [](EntryEditTest& t) {
         // A clone of the password is passed as the old value, together with a date text. The kept
         // copy lands after the original, labelled "Password (till 1.2.2027)" and marked as a kept
         // copy.
         CDataObject& password = t.Object(*t.mail, u"Password");
         std::unique_ptr<CDataObject> old = password.Clone();
         return t.doc->ApplyActionResult(*t.mail, password,
                                         kActionResultChanged | kActionResultKeepCopy,
                                         std::move(old), u"1.2.2027");
       },
       "User|Password|Password (till 1.2.2027)*",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"an action that deletes its object",
       [](EntryEditTest& t) {
         return t.doc->ApplyActionResult(*t.mail, t.Object(*t.mail, u"User"),
                                         kActionResultDeleteObject);
       },
       "Password",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"a reference's action changes the target's entry",
       [](EntryEditTest& t) {
         // Link in Bank targets Mail's Password, so a change made through it is announced for
         // Mail, not Bank.
         return t.doc->ApplyActionResult(*t.bank, t.Object(*t.bank, u"Link"), kActionResultChanged);
       },
       "User|Password",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"a deleted reference changes its own entry only",
       [](EntryEditTest& t) {
         // Deleting the Link itself removes it from Bank and leaves Mail alone.
         return t.doc->ApplyActionResult(*t.bank, t.Object(*t.bank, u"Link"),
                                         kActionResultDeleteObject);
       },
       "User|Password",
       "PIN",
       {"d Bank", "modified"}},
      {"an object inserted at a place",
       [](EntryEditTest& t) {
         // Position 1 places Note between User and Password.
         return t.doc->InsertDataObject(*t.mail, t.NewText(u"Note"), 1) != nullptr;
       },
       "User|Note|Password",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"an object appended",
       [](EntryEditTest& t) {
         // An index past the end of the two-object list appends the object rather than being
         // refused.
         return t.doc->InsertDataObject(*t.mail, t.NewText(u"Note"), 9) != nullptr;
       },
       "User|Password|Note",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"an object moved",
       [](EntryEditTest& t) { return t.doc->MoveDataObject(*t.mail, 0, 1); },
       "Password|User",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"a move beyond the list",
       [](EntryEditTest& t) { return t.doc->MoveDataObject(*t.mail, 0, 2); },
       "User|Password",
       "PIN|Link",
       {}},
      {"an object deleted",
       [](EntryEditTest& t) { return t.doc->DeleteDataObject(*t.mail, 1); },
       "User",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"a deletion beyond the list",
       [](EntryEditTest& t) { return t.doc->DeleteDataObject(*t.mail, -1); },
       "User|Password",
       "PIN|Link",
       {}},
      {"an object converted to a memo",
       [](EntryEditTest& t) { return t.doc->ConvertDataObject(*t.mail, 0, kKindMemo) != nullptr; },
       "User|Password",
       "PIN|Link",
       {"d Mail", "modified"}},
      {"a conversion to the same kind",
       [](EntryEditTest& t) { return t.doc->ConvertDataObject(*t.mail, 0, kKindText) != nullptr; },
       "User|Password",
       "PIN|Link",
       {}},
      {"an object copied to another entry",
       [](EntryEditTest& t) {
         // A copy (true) announces only Bank, and Mail keeps its Password.
         const int32_t id = t.Object(*t.mail, u"Password").GetId();
         return t.doc->TransferDataObject(*t.mail, id, *t.bank, true) != nullptr;
       },
       "User|Password",
       "PIN|Link|Password",
       {"d Bank", "modified"}},
      {"an object moved to another entry",
       [](EntryEditTest& t) {
         // A move (false) announces Bank and then Mail, each followed by its own "modified".
         const int32_t id = t.Object(*t.mail, u"User").GetId();
         return t.doc->TransferDataObject(*t.mail, id, *t.bank, false) != nullptr;
       },
       "Password",
       "PIN|Link|User",
       {"d Bank", "modified", "d Mail", "modified"}},
      {"an object cannot go to a folder",
       [](EntryEditTest& t) {
         // A folder as the target is refused: the result is null and nothing is heard.
         const int32_t id = t.Object(*t.mail, u"User").GetId();
         return t.doc->TransferDataObject(*t.mail, id, *t.folder, true) != nullptr;
       },
       "User|Password",
       "PIN|Link",
       {}},
      {"nor to its own entry",
       [](EntryEditTest& t) {
         const int32_t id = t.Object(*t.mail, u"User").GetId();
         return t.doc->TransferDataObject(*t.mail, id, *t.mail, true) != nullptr;
       },
       "User|Password",
       "PIN|Link",
       {}},
      {"an edited copy stored under a new name",
       [](EntryEditTest& t) {
         // The working copy is built on the document's rows but is not in the tree, so inserting
         // Note into it is not heard. StoreEditedEntry then writes it into Mail: the rename is
         // heard under the new path "Webmail" before the object change. done is true only when
         // Mail's modified time afterwards equals the copy's.
         CEntry copy(t.doc->GetRows());
         copy.CopyContents(*t.mail);
         copy.SetName(u"Webmail");
         t.doc->InsertDataObject(copy, t.NewText(u"Note"));
         t.doc->StoreEditedEntry(*t.mail, copy);
         return copy.GetModified() == t.mail->GetModified();
       },
       "User|Password|Note",
       "PIN|Link",
       {"n Webmail", "d Webmail", "modified"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilding per case gives every edit the same starting document and an empty log.
    Build();
    const bool done = c.edit(*this);
    EXPECT_EQ(Labels(*mail), c.mailAfter);
    EXPECT_EQ(Labels(*bank), c.bankAfter);
    EXPECT_EQ(recorder.events, c.events);
    // A refused edit must return false or null and must leave the flag clear.
    EXPECT_EQ(done, !c.events.empty());
    EXPECT_EQ(doc->IsModified(), !c.events.empty());
    // An entry is touched exactly when it was announced.
    for (const CEntry* e : {mail, bank, folder}) {
      // The path is read after the edit, so in the rename case Mail is matched as "d Webmail".
      const bool announced =
          std::find(c.events.begin(), c.events.end(), "d " + Utf8(e->GetPath())) != c.events.end();
      // The folder is never announced, so its time must stay kLongAgo in every case.
      EXPECT_EQ(e->GetModified() != kLongAgo, announced) << Utf8(e->GetName());
    }
    // Every object of an entry has an identifier of its own.
    for (const CEntry* e : {mail, bank}) {
      // Sorting the ids lets adjacent_find detect duplicates. For example, the Password copied
      // into Bank must not share an id with PIN or Link there, and no object may have id 0.
      std::vector<int32_t> ids;
      for (const auto& object : e->GetDataObjects()) ids.push_back(object->GetId());
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
      EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
    }
  }
}

// All four edits act on a copy that is outside the tree. Trace: User|Password|Note, then the move
// from 0 to 2 gives Password|Note|User, the conversion changes only Password's kind, and deleting
// index 0 leaves Note|User. Index 2 is valid here because the copy holds three objects.
TEST_F(EntryEditTest, TheEditorsWorkingCopyIsOnlyChanged) {
  CEntry copy(doc->GetRows());
  copy.CopyContents(*mail);
  doc->InsertDataObject(copy, NewText(u"Note"));
  doc->MoveDataObject(copy, 0, 2);
  doc->ConvertDataObject(copy, 0, kKindMemo);
  doc->DeleteDataObject(copy, 0);
  EXPECT_EQ(Labels(copy), "Note|User");
  EXPECT_EQ(Labels(*mail), "User|Password");
  // Nothing is heard, the document stays unmodified, and Mail keeps its old time.
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(mail->GetModified(), kLongAgo);
}

TEST_F(EntryEditTest, ValuesSurviveConversionsAndTransfers) {
  // Index 0 is User, so the memo must keep the value "bob".
  CDataObject* memo = doc->ConvertDataObject(*mail, 0, kKindMemo);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->GetKind(), kKindMemo);
  EXPECT_EQ(memo->GetValue().view(), u"bob");
  const int32_t passwordId = Object(*mail, u"Password").GetId();
  // Moving by id keeps the value and the document's key object, and Mail can no longer find that
  // id.
  CDataObject* moved = doc->TransferDataObject(*mail, passwordId, *bank, false);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetValue().view(), u"old");
  EXPECT_EQ(moved->GetKeyObject(), &doc->GetKeyObject());
  EXPECT_EQ(mail->FindDataObject(passwordId), nullptr);
  // A reference inserted into the document finds its target here.
  auto link = CreateDataObject<CRefObject>(&doc->GetKeyObject(), u"Back");
  link->SetReference(mail->GetId(), memo->GetId());
  // Unlike Build, this code never calls SetLookup. ResolveEntry finding Mail shows that
  // InsertDataObject connected the reference to the document.
  auto* inserted = static_cast<CRefObject*>(doc->InsertDataObject(*bank, std::move(link)));
  EXPECT_EQ(inserted->ResolveEntry(), mail);
}

// Mail has a 30-day period but no expiry date after Build. Each case only checks whether a date
// was set, not its value.
TEST_F(EntryEditTest, ChangedPasswordsRestartTheExpiryPeriod) {
  struct Case {
    const char* what;
    std::function<void(EntryEditTest&)> edit;
    bool restarted;
  };
  const Case cases[] = {
      {"an action that changed a password",
       [](EntryEditTest& t) {
         t.doc->ApplyActionResult(*t.mail, t.Object(*t.mail, u"Password"),
                                  kActionResultChanged | kActionResultRestartExpiry);
       },
       true},
      {"through a reference",
       [](EntryEditTest& t) {
         // The restart flag applied through Bank's Link still sets Mail's expiry date.
         t.doc->ApplyActionResult(*t.bank, t.Object(*t.bank, u"Link"),
                                  kActionResultChanged | kActionResultRestartExpiry);
       },
       true},
      {"an action that changed something else",
       [](EntryEditTest& t) {
         // The changed flag without the restart flag leaves the date at zero.
         t.doc->ApplyActionResult(*t.mail, t.Object(*t.mail, u"User"), kActionResultChanged);
       },
       false},
      {"the editor with a new password",
       [](EntryEditTest& t) {
         CEntry copy(t.doc->GetRows());
         copy.CopyContents(*t.mail);
         // Storing a copy whose Password value differs sets the date without any action flag.
         static_cast<CSingleText&>(t.Object(copy, u"Password")).SetValue(u"new");
         t.doc->StoreEditedEntry(*t.mail, copy);
       },
       true},
      {"the editor with the same password",
       [](EntryEditTest& t) {
         CEntry copy(t.doc->GetRows());
         copy.CopyContents(*t.mail);
         // Storing an unchanged copy leaves the date at zero.
         t.doc->StoreEditedEntry(*t.mail, copy);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build();
    c.edit(*this);
    EXPECT_EQ(mail->GetExpiryDate() != 0, c.restarted);
  }
}

}  // namespace
}  // namespace quillock
