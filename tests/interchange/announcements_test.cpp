// What an import and a merge tell the document's listeners: a window that
// shows the document follows them without being told by the command.
#include <gtest/gtest.h>

#include "interchange/import_builder.h"
#include "interchange/merge.h"
#include "interchange/tree_appender.h"
#include "interchange_fixture.h"
#include "model/main_doc_listener.h"
#include "model/text_objects.h"

namespace quillock::test {
namespace {

// Records every listener call while it exists. It registers in the constructor and unregisters in
// the destructor, so each scoped Recorder sees only the announcements made inside its own block.
struct Recorder : IMainDocListener {
  explicit Recorder(CMainDoc& doc) : doc(doc) { doc.AddListener(this); }
  ~Recorder() override { doc.RemoveListener(this); }
  void OnEntryInserted(CEntry& entry) override { inserted.push_back(entry.GetId()); }
  // A replacement must keep the entry's id. Only the id is stored, so a test can compare it with
  // an id read before the merge, after the old object is gone.
  void OnEntryReplaced(CEntry& old, CEntry& now) override {
    EXPECT_EQ(old.GetId(), now.GetId());
    replaced.push_back(now.GetId());
  }
  void OnTreeReplaced() override { ++trees; }
  // Removals are only counted; the tests only need to know that none happened.
  void OnEntryRemoved(CEntry&, CEntry&, int) override { ++removed; }

  CMainDoc& doc;
  std::vector<int32_t> inserted;
  std::vector<int32_t> replaced;
  int trees = 0;
  int removed = 0;
};

TEST(Announcements, ImportsTellEachNewSubtreeOrTheWholeTreeOnce) {
  auto doc = NewDoc();
  CEntry* target = AddNode(*doc, nullptr, u"Target", true);

  {  // A few nodes: one insertion per new top-level node, with its subtree.
    Recorder recorder(*doc);
    CImportBuilder builder(*doc, target);
    CImportBuilder::Folder folder = builder.AddFolder(CImportBuilder::Target(), u"Imported");
    builder.AddEntry(folder, u"One");
    builder.AddEntry(folder, u"Two");
    CEntry& loose = builder.AddEntry(CImportBuilder::Target(), u"Loose");
    builder.Commit();
    // Two insertions, not four: One and Two travel inside the "Imported" folder's subtree and are
    // not announced separately, while "Loose" is a top-level node of its own.
    ASSERT_EQ(recorder.inserted.size(), 2u);
    EXPECT_EQ(doc->FindEntryById(recorder.inserted[0]),
              doc->FindEntryByBarPath(u"Target | Imported"));
    EXPECT_EQ(recorder.inserted[1], loose.GetId());
    // While entries are announced one by one, no whole-tree replacement is announced.
    EXPECT_EQ(recorder.trees, 0);
  }
  {  // Many: the tree is told once, at the end.
    Recorder recorder(*doc);
    CImportBuilder builder(*doc, target);
    // The loop runs kBulkInsertions + 1 times, one more than the bulk limit, so the builder gives
    // up single insertions and announces one tree replacement instead.
    for (size_t i = 0; i <= kBulkInsertions; ++i)
      builder.AddEntry(CImportBuilder::Target(), u"Entry");
    builder.Commit();
    EXPECT_TRUE(recorder.inserted.empty());
    EXPECT_EQ(recorder.trees, 1);
    // Imported and Loose from the first block (2), plus kBulkInsertions + 1 new entries, gives 3 +
    // kBulkInsertions children.
    EXPECT_EQ(size_t(target->CountChildren()), 3 + kBulkInsertions);
  }
  {  // Discarded: nothing to tell.
    Recorder recorder(*doc);
    CImportBuilder builder(*doc, target);
    builder.AddEntry(builder.AddFolder(CImportBuilder::Target(), u"Gone"), u"Gone");
    // Discard drops the folder and its child before anything is inserted.
    builder.Discard();
    EXPECT_TRUE(recorder.inserted.empty());
    EXPECT_EQ(recorder.trees, 0);
  }
}

TEST(Announcements, MergeTellsReplacedAndInsertedEntries) {
  auto doc = NewDoc();
  CEntry* mail = AddNode(*doc, AddNode(*doc, nullptr, u"Work", true), u"Mail");
  AddObject(*mail, kKindPassword, u"Password", u"one");
  const int32_t mailId = mail->GetId();
  auto copy = std::make_unique<CMainDoc>();
  // The copy is reloaded from doc's own bytes, so its entries keep the same ids. The comparison
  // then finds only the changed password and the new folder.
  copy->LoadFromBytes(doc->WriteToBytes(), CMasterKey::Make(kCipherBlowfish, u"pw"));
  static_cast<CValueObject&>(*copy->FindEntryByBarPath(u"Work | Mail")->GetDataObjects()[0])
      .SetValue(u"two");
  AddNode(*copy, AddNode(*copy, nullptr, u"New folder", true), u"Fresh");

  std::vector<CMergeRow> rows = CompareForMerge(*doc, *copy);
  // rows[0] is treated as the changed Mail entry and rows[1] as the new entry; the operations
  // below rely on that order.
  ASSERT_EQ(rows.size(), 2u);
  rows[0].operation = kMergeOverwrite;
  rows[1].operation = kMergeImport;
  Recorder recorder(*doc);
  ASSERT_TRUE(ApplyMerge(*doc, *copy, rows).ok);
  EXPECT_EQ(recorder.replaced, std::vector<int32_t>{mailId});
  // The missing folder, then the entry in it.
  ASSERT_EQ(recorder.inserted.size(), 2u);
  EXPECT_EQ(doc->FindEntryById(recorder.inserted[0]), doc->FindEntryByBarPath(u"New folder"));
  EXPECT_EQ(doc->FindEntryById(recorder.inserted[1]),
            doc->FindEntryByBarPath(u"New folder | Fresh"));
  // Overwriting Mail is announced as a replacement, not as a removal followed by an insertion.
  EXPECT_EQ(recorder.removed, 0);
  EXPECT_EQ(recorder.trees, 0);
}

}  // namespace
}  // namespace quillock::test
