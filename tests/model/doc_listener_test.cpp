// What a document tells its listeners: every writer of the tree and the
// other parts, bulk changes told once, listeners coming and going while
// they are told, and the document's end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/unicode.h"
#include "model/embedded_files.h"
#include "model/find.h"
#include "model/model_fixture.h"
#include "model/organize.h"
#include "model/records/find_data.h"
#include "model/template.h"

namespace quillock {
namespace {

using test::AddNode;
using test::NewDoc;

// Converts the protected UTF-16 text to UTF-8 so every recorded event is a plain std::string that
// compares directly against the expected lists.
std::string Utf8(const SecureString& text) {
  return Utf16ToUtf8(text.view());
}

// Gives each CDocPart its enumerator name for the "part ..." lines; the trailing "?" covers a
// value outside the listed cases, since the switch has no default.
std::string PartName(CDocPart part) {
  switch (part) {
    case CDocPart::EmbeddedFiles:
      return "EmbeddedFiles";
    case CDocPart::SearchResult:
      return "SearchResult";
    case CDocPart::SavedSearches:
      return "SavedSearches";
    case CDocPart::AutoFillLog:
      return "AutoFillLog";
    case CDocPart::QuickAccess:
      return "QuickAccess";
    case CDocPart::FileOptions:
      return "FileOptions";
    case CDocPart::SyncRecords:
      return "SyncRecords";
  }
  return "?";
}

// Writes down every call as a line; entries by their path (a parent that is
// the root as "/"), places as "@row".
class Recorder : public IMainDocListener {
 public:
  // One line per listener call, in the order the document made them; each test case compares this
  // list exactly and then clears it.
  std::vector<std::string> events;

  // Only the root has no parent, so it prints as "/"; any other folder prints its bar path, for
  // example "A" or "B | A".
  static std::string Where(const CEntry& parent) {
    return parent.GetParent() ? Utf8(parent.GetPath()) : "/";
  }
  // Counts the siblings that come before the entry, starting from the parent's first child, so a2
  // under A gives 1; the entry must have a parent and be one of its children.
  static int Row(const CEntry& entry) {
    int row = 0;
    for (const CEntry* c = entry.GetParent()->GetFirstChild(); c != &entry; c = c->GetNextSibling())
      ++row;
    return row;
  }

  // The row is read from the tree as it is now, after the insert, so a fourth child of A records
  // "+ A | a4 @3".
  void OnEntryInserted(CEntry& entry) override {
    events.push_back("+ " + Utf8(entry.GetPath()) + " @" + std::to_string(Row(entry)));
  }
  // By now the entry is detached (checked here), so its path can no longer be built; the line uses
  // its name, the old parent and the row the document passes in.
  void OnEntryRemoved(CEntry& parent, CEntry& entry, int row) override {
    EXPECT_EQ(entry.GetParent(), nullptr);
    events.push_back("- " + Utf8(entry.GetName()) + " from " + Where(parent) + " @" +
                     std::to_string(row));
  }
  // The old place comes from the arguments and the new one from the current tree; moving a2 up
  // records "~ a2 A @1 -> A @0".
  void OnEntryMoved(CEntry& entry, CEntry& oldParent, int row) override {
    events.push_back("~ " + Utf8(entry.GetName()) + " " + Where(oldParent) + " @" +
                     std::to_string(row) + " -> " + Where(*entry.GetParent()) + " @" +
                     std::to_string(Row(entry)));
  }
  // The old entry is already out of the tree, so only its name is used; the new entry's path shows
  // where it now sits.
  void OnEntryReplaced(CEntry& old, CEntry& now) override {
    EXPECT_EQ(old.GetParent(), nullptr);
    events.push_back("= " + Utf8(old.GetName()) + " by " + Utf8(now.GetPath()));
  }
  void OnEntryRenamed(CEntry& entry) override { events.push_back("n " + Utf8(entry.GetPath())); }
  void OnDataObjectsChanged(CEntry& entry) override {
    events.push_back("d " + Utf8(entry.GetPath()));
  }
  // One "tree" line stands for a change told as a whole, such as sorting, loading, re-keying or
  // the end of a bulk change.
  void OnTreeReplaced() override { events.push_back("tree"); }
  void OnPartChanged(CDocPart part) override { events.push_back("part " + PartName(part)); }
  void OnModifiedChanged(bool modified) override {
    events.push_back(modified ? "modified" : "saved");
  }
  void OnDocumentClosed(CMainDoc&) override { events.push_back("closed"); }
};

using Events = std::vector<std::string>;

// A: a1 a2 a3, B: b1, e
class DocListenerTest : public testing::Test {
 public:
  CEntry* At(const char16_t* path) { return doc->FindEntryByBarPath(path); }

 protected:
  // Builds A (a1, a2, a3), B (b1) and e at root rows 0 to 2, clears the modified flag, and only
  // then adds the recorder, so building the fixture records nothing.
  void SetUp() override {
    doc = NewDoc();
    CEntry* a = AddNode(*doc, nullptr, u"A", true);
    for (const char16_t* name : {u"a1", u"a2", u"a3"}) AddNode(*doc, a, name);
    AddNode(*doc, AddNode(*doc, nullptr, u"B", true), u"b1");
    AddNode(*doc, nullptr, u"e");
    doc->SetModifiedFlag(false);
    doc->AddListener(&recorder);
  }
  void TearDown() override {
    // The guard covers tests that destroy the document themselves; the case loop also calls this
    // before rebuilding.
    if (doc) doc->RemoveListener(&recorder);
  }
  std::unique_ptr<CMainDoc> doc;
  Recorder recorder;
};

TEST_F(DocListenerTest, EveryWriterTellsWhatItChanged) {
  struct Case {
    const char* what;
    std::function<void(CMainDoc&, DocListenerTest&)> change;
    Events expected;
  };
  test::TempDir dir;
  const std::filesystem::path file = dir / "notes.txt";
  test::WriteFileBytes(file, {'n', 'o', 't', 'e'});
  // Each case runs on a freshly built tree, and its list must match the recorded events exactly,
  // including their order and every modified or saved notice.
  const Case cases[] = {
      {"a new entry as a folder's last child",
       [](CMainDoc& d, DocListenerTest& t) { AddNode(d, t.At(u"A"), u"a4"); },
       {"+ A | a4 @3", "modified"}},
      {"a new entry after a sibling",
       [](CMainDoc& d, DocListenerTest& t) {
         // Passing false inserts as the next sibling of a1, so the new entry lands at row 1 and
         // pushes a2 and a3 down.
         d.InsertEntry(t.At(u"A | a1"), d.CreateEntry(u"new", false), false);
       },
       {"+ A | new @1", "modified"}},
      {"a whole subtree",
       [](CMainDoc& d, DocListenerTest& t) {
         // The copy of A goes in as B's last child, after b1, and the whole subtree is reported by
         // one insert event at row 1.
         d.InsertEntry(t.At(u"B"), d.DuplicateSubtree(t.At(u"A")), true);
       },
       {"+ B | A @1", "modified"}},
      {"a folder path made on the way",
       [](CMainDoc& d, DocListenerTest&) {
         // The expected list names only the top folder X, at row 3 after A, B and e, followed by
         // two modified notices.
         d.CreateFolderPath(u"X | Y | new", d.CreateEntry(u"new", false));
       },
       {"+ X @3", "modified", "modified"}},
      {"deleting",
       [](CMainDoc& d, DocListenerTest& t) { d.DeleteEntry(t.At(u"A | a2")); },
       {"- a2 from A @1", "modified"}},
      {"unlinking a folder with its children",
       [](CMainDoc& d, DocListenerTest& t) { d.UnlinkEntry(t.At(u"B")); },
       {"- B from / @1", "modified"}},
      {"the root stays", [](CMainDoc& d, DocListenerTest&) { d.DeleteEntry(d.GetRoot()); }, {}},
      {"moving up",
       [](CMainDoc& d, DocListenerTest& t) { d.MoveUp(t.At(u"A | a2")); },
       {"~ a2 A @1 -> A @0", "modified"}},
      {"moving down",
       [](CMainDoc& d, DocListenerTest& t) { d.MoveDown(t.At(u"A | a2")); },
       {"~ a2 A @1 -> A @2", "modified"}},
      {"the first cannot move up",
       [](CMainDoc& d, DocListenerTest& t) { d.MoveUp(t.At(u"A | a1")); },
       {}},
      {"moving into another folder",
       [](CMainDoc& d, DocListenerTest& t) { d.MoveEntry(t.At(u"A | a1"), t.At(u"B"), true); },
       {"~ a1 A @0 -> B @1", "modified"}},
      {"moving a folder up to the root",
       [](CMainDoc& d, DocListenerTest& t) { d.MoveEntry(t.At(u"B | b1"), nullptr, true); },
       {"~ b1 B @0 -> / @3", "modified"}},
      {"a folder cannot move into itself",
       [](CMainDoc& d, DocListenerTest& t) { d.MoveEntry(t.At(u"A"), t.At(u"A | a1"), true); },
       {}},
      {"replacing an entry by its copy",
       [](CMainDoc& d, DocListenerTest& t) {
         std::unique_ptr<CEntry> copy = d.CreateEntry(u"a1 edited", false);
         d.ReplaceEntry(t.At(u"A | a1"), copy);
       },
       {"= a1 by A | a1 edited", "modified"}},
      {"renaming",
       [](CMainDoc& d, DocListenerTest& t) { d.RenameEntry(*t.At(u"A | a3"), u"z"); },
       {"n A | z", "modified"}},
      {"data objects changed in place",
       [](CMainDoc& d, DocListenerTest& t) {
         // AddText changes the entry directly without telling anyone; the separate
         // DataObjectsChanged call is what produces "d e".
         test::AddText(*t.At(u"e"), u"User", u"alice");
         d.DataObjectsChanged(*t.At(u"e"));
       },
       {"d e", "modified"}},
      {"a template shapes an entry of the tree",
       [](CMainDoc& d, DocListenerTest& t) {
         d.ApplyTemplate(*t.At(u"e"), *CTemplate::CreateDefault(1));
       },
       {"d e", "modified"}},
      {"a template shapes a new entry before it is placed",
       [](CMainDoc& d, DocListenerTest&) {
         std::unique_ptr<CEntry> entry = d.CreateEntry(false);
         // This entry is not in the tree yet, so no event at all is expected.
         d.ApplyTemplate(*entry, *CTemplate::CreateDefault(1));
       },
       {}},
      {"sorting tells the tree once",
       [](CMainDoc& d, DocListenerTest&) { d.SortFolder(d.GetRoot(), 0, true); },
       {"tree", "modified"}},
      {"embedding and deleting a file",
       [file](CMainDoc& d, DocListenerTest&) {
         // Embedding and deleting each report the EmbeddedFiles part followed by a modified
         // notice, giving four events.
         const CEmbeddedFile* embedded = EmbedFile(d, file);
         ASSERT_NE(embedded, nullptr);
         DeleteEmbeddedFile(d, embedded->GetId());
       },
       {"part EmbeddedFiles", "modified", "part EmbeddedFiles", "modified"}},
      {"Find All changes the result search, not the file",
       [](CMainDoc& d, DocListenerTest&) {
         CFindData search;
         search.SetSearchText(u"a");
         // Only the SearchResult part is expected, with no modified notice.
         FindAll(d, search);
       },
       {"part SearchResult"}},
      {"storing a search adds its folder",
       [](CMainDoc& d, DocListenerTest&) {
         CFindData search;
         search.SetSearchText(u"b");
         // The stored search appears as a new root folder named Find "b" at row 3, after A, B and
         // e.
         StoreSearch(d, search);
       },
       {"+ Find \"b\" @3", "modified", "modified"}},
      {"file options",
       [](CMainDoc& d, DocListenerTest&) {
         CFileOptions edited;
         edited.CopyFrom(d.GetFileOptions());
         edited.SetSaveMode(kSaveAfterEachChange);
         ApplyFileOptions(d, edited);
       },
       {"part FileOptions", "modified"}},
      {"organising the quick-access list",
       [](CMainDoc& d, DocListenerTest&) { ApplyOrganizedQuickAccess(d, {}); },
       {"part QuickAccess", "modified"}},
      {"a new master password re-keys everything",
       [](CMainDoc& d, DocListenerTest&) {
         // Changing the master password is expected to show up as one "tree" event plus the
         // modified notice.
         EXPECT_TRUE(d.ChangeMasterPassword(CMasterKey::Make(kCipherBlowfish, u"new")));
       },
       {"tree", "modified"}},
      {"saving clears the flag",
       [&dir](CMainDoc& d, DocListenerTest&) {
         // The flag is set first so the save has something to clear, giving "modified" and then
         // "saved".
         d.SetModifiedFlag();
         EXPECT_TRUE(d.SaveAs(dir / "saved.kvault"));
       },
       {"modified", "saved"}},
      {"a new document",
       [](CMainDoc& d, DocListenerTest&) { d.NewDocument(2, u"pw", true); },
       {"tree", "saved"}},
      {"loading",
       [](CMainDoc& d, DocListenerTest&) {
         const std::vector<uint8_t> bytes = d.WriteToBytes();
         CMasterKey key;
         ASSERT_TRUE(d.GetMasterKey(key));
         d.LoadFromBytes(bytes, key);
       },
       {"tree", "saved"}},
      {"a damaged file: the tree is gone all the same",
       [](CMainDoc& d, DocListenerTest&) {
         std::vector<uint8_t> bytes = d.WriteToBytes();
         // Halving the bytes makes loading throw, yet the expected events are still "tree" and
         // "saved".
         bytes.resize(bytes.size() / 2);
         CMasterKey key;
         ASSERT_TRUE(d.GetMasterKey(key));
         EXPECT_THROW(d.LoadFromBytes(bytes, key), CDocumentException);
       },
       {"tree", "saved"}},
      {"closing the contents",
       [](CMainDoc& d, DocListenerTest&) { d.DeleteContents(); },
       {"tree", "saved"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the recorder before SetUp replaces the document keeps the old document's end from
    // being recorded as "closed".
    TearDown();
    SetUp();
    c.change(*doc, *this);
    EXPECT_EQ(recorder.events, c.expected);
    recorder.events.clear();
  }
}

TEST_F(DocListenerTest, BulkChangesAreToldOnceAtTheOutermostEnd) {
  {
    CMainDoc::CBulkChange outer(*doc);
    // With A's three children, these 1000 additions bring it to the 1003 checked below.
    for (int i = 0; i < 1000; ++i) AddNode(*doc, At(u"A"), u"many");
    {
      CMainDoc::CBulkChange inner(*doc);
      doc->DeleteEntry(At(u"B"));
      doc->RenameEntry(*At(u"e"), u"f");
    }
    // Ending the inner bulk change does not end the outer one, so nothing has been told yet.
    EXPECT_TRUE(doc->InBulkChange());
    EXPECT_TRUE(recorder.events.empty());
  }
  EXPECT_FALSE(doc->InBulkChange());
  // After the outer end come just one "tree" and one "modified", not one event per change.
  EXPECT_EQ(recorder.events, (Events{"tree", "modified"}));
  EXPECT_EQ(At(u"A")->CountChildren(), 1003);

  // Without a tree change, each part that changed is told once.
  recorder.events.clear();
  {
    CMainDoc::CBulkChange bulk(*doc);
    // Three AutoFillLog changes and one SyncRecords change are expected as one event per part,
    // with no modified notice.
    for (int i = 0; i < 3; ++i) doc->PartChanged(CDocPart::AutoFillLog);
    doc->PartChanged(CDocPart::SyncRecords);
  }
  EXPECT_EQ(recorder.events, (Events{"part AutoFillLog", "part SyncRecords"}));
  // An empty bulk change tells nothing.
  recorder.events.clear();
  { CMainDoc::CBulkChange bulk(*doc); }
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(DocListenerTest, ListenersMayComeAndGoWhileTheyAreTold) {
  // The first listener removes the second and adds a third: the second is
  // not told any more, the third hears from the next change on.
  struct Changer : IMainDocListener {
    // Runs inside the notification, so it can change the listener list while the document is still
    // notifying.
    std::function<void()> onChange;
    int calls = 0;
    void OnModifiedChanged(bool) override {
      ++calls;
      if (onChange) onChange();
    }
  } first, second, third;
  // The recorder is removed so only the Changers listen, and it is added back at the end so
  // TearDown has it to remove.
  doc->RemoveListener(&recorder);
  doc->AddListener(&first);
  doc->AddListener(&second);
  doc->AddListener(&second);  // once only
  first.onChange = [&] {
    doc->RemoveListener(&second);
    doc->AddListener(&third);
    // Clearing the hook makes the list change happen only during the first notification.
    first.onChange = nullptr;
  };
  // Second is removed before its turn, and third, added during this notification, is not told
  // until the next one.
  doc->SetModifiedFlag();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(third.calls, 0);
  // A listener that removes itself is told no more.
  first.onChange = [&] { doc->RemoveListener(&first); };
  // First is told here (call 2) and removes itself, so the next call reaches only third, which
  // ends with 2 calls.
  doc->SetModifiedFlag();
  doc->SetModifiedFlag();
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(third.calls, 2);
  doc->RemoveListener(&third);
  doc->AddListener(&recorder);
}

TEST_F(DocListenerTest, TheDocumentsEndIsToldAndForgetsItsListeners) {
  struct Forgetter : IMainDocListener {
    CMainDoc* doc = nullptr;
    void OnDocumentClosed(CMainDoc& closed) override {
      EXPECT_EQ(&closed, doc);
      closed.RemoveListener(this);  // allowed, though not needed
      doc = nullptr;
    }
  } forgetter;
  forgetter.doc = doc.get();
  doc->AddListener(&forgetter);
  // Destroying the document tells "closed" to both listeners; doc is then null, so TearDown skips
  // its removal.
  doc.reset();
  EXPECT_EQ(recorder.events, Events{"closed"});
  EXPECT_EQ(forgetter.doc, nullptr);
}

TEST_F(DocListenerTest, ReadOnlyDocumentsNeverBecomeModified) {
  // The test checks that a read-only document reports no event at all when the flag is set.
  doc->SetReadOnly(true);
  doc->SetModifiedFlag();
  EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
}  // namespace quillock
