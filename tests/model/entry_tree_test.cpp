// The entry tree: links, navigation, identifiers and the document operations.
#include <gtest/gtest.h>

#include <set>

#include "model/crand.h"
#include "model/entry_sort.h"
#include "model/model_fixture.h"

namespace quillock {
namespace {

using test::AddNode;
using test::ChildNames;
using test::NewDoc;

// Gives each test a fresh tree with mixed folders and entries at depths one to three.
class EntryTreeTest : public ::testing::Test {
 protected:
  // root: A(folder: A1, A2(folder: A21), A3), B, C(folder)
  void SetUp() override {
    doc = NewDoc();
    root = doc->GetRoot();
    a = AddNode(*doc, nullptr, u"A", true);
    a1 = AddNode(*doc, a, u"A1");
    a2 = AddNode(*doc, a, u"A2", true);
    a21 = AddNode(*doc, a2, u"A21");
    a3 = AddNode(*doc, a, u"A3");
    b = AddNode(*doc, nullptr, u"B");
    c = AddNode(*doc, nullptr, u"C", true);
  }
  // Follows GetNextInTree from `from` until it returns null. A stop node limits the walk to that
  // node's subtree.
  std::vector<const CEntry*> PreOrder(const CEntry* from, const CEntry* stop = nullptr) {
    std::vector<const CEntry*> nodes;
    for (const CEntry* n = from; n; n = n->GetNextInTree(stop)) nodes.push_back(n);
    return nodes;
  }
  std::unique_ptr<CMainDoc> doc;
  CEntry *root, *a, *a1, *a2, *a21, *a3, *b, *c;
};

TEST_F(EntryTreeTest, PreOrderWalkAndItsReverse) {
  // Lists the root first, then each node followed by its children, in sibling order.
  std::vector<const CEntry*> expected{root, a, a1, a2, a21, a3, b, c};
  EXPECT_EQ(PreOrder(root), expected);
  // Bounded by a subtree root: exactly that subtree.
  EXPECT_EQ(PreOrder(a2, a2), (std::vector<const CEntry*>{a2, a21}));
  EXPECT_EQ(PreOrder(a, a), (std::vector<const CEntry*>{a, a1, a2, a21, a3}));
  std::vector<const CEntry*> backwards;
  // Walking backwards from C with GetPrevInTree reverses the pre-order exactly and ends at the
  // root.
  for (const CEntry* n = c; n; n = n->GetPrevInTree()) backwards.push_back(n);
  EXPECT_EQ(backwards, std::vector<const CEntry*>(expected.rbegin(), expected.rend()));
  EXPECT_EQ(root->GetLastInSubtree(), c);
}

TEST_F(EntryTreeTest, NeighboursCountsAndDepth) {
  EXPECT_EQ(a2->GetPrevSibling(), a1);
  EXPECT_EQ(a1->GetPrevSibling(), nullptr);
  EXPECT_EQ(a->GetLastChild(), a3);
  // Counts include the node itself: the root gives 8, and A gives 5 (A, A1, A2, A21, A3).
  // CountChildren counts direct children only.
  EXPECT_EQ(root->CountSubtree(), 8);
  EXPECT_EQ(a->CountSubtree(), 5);
  EXPECT_EQ(a->CountChildren(), 3);
  EXPECT_EQ(root->GetDepth(), 0);
  // Depth counts from the root: A is 1, A2 is 2 and A21 is 3.
  EXPECT_EQ(a21->GetDepth(), 3);
  // A has the folder A2 as a child. A2's only child is the entry A21.
  EXPECT_TRUE(a->HasFolderChildren());
  EXPECT_FALSE(a2->HasFolderChildren());
  EXPECT_TRUE(a->IsAncestorOf(a21));
  EXPECT_FALSE(a21->IsAncestorOf(a));
}

TEST_F(EntryTreeTest, NamesAndPaths) {
  EXPECT_EQ(root->GetName().view(), u"");
  // true substitutes a display name for the nameless root. Paths join names below the root with "
  // | " by default and include the root only when asked.
  EXPECT_EQ(root->GetName(true).view(), u"Passwords");
  EXPECT_EQ(a21->GetPath().view(), u"A | A2 | A21");
  EXPECT_EQ(a21->GetPath(u" / ").view(), u"A / A2 / A21");
  EXPECT_EQ(a21->GetPath(u" | ", true).view(), u"Passwords | A | A2 | A21");
  EXPECT_EQ(root->GetPath().view(), u"");
  // Only folders match, and the comparison is case sensitive.
  EXPECT_EQ(root->FindChildFolder(u"A"), a);
  EXPECT_EQ(root->FindChildFolder(u"B"), nullptr);  // an entry, not a folder
  EXPECT_EQ(root->FindChildFolder(u"a"), nullptr);
}

TEST_F(EntryTreeTest, InsertPlacesAsChildSiblingOrUnderRoot) {
  // With false the new entry goes right after the reference node. With true it becomes the
  // reference node's last child. With a null reference it becomes the root's last child.
  CEntry* x = doc->InsertEntry(a1, doc->CreateEntry(u"X", false), false);
  EXPECT_EQ(ChildNames(*a), (std::vector<std::u16string>{u"A1", u"X", u"A2", u"A3"}));
  EXPECT_EQ(x->GetParent(), a);
  doc->InsertEntry(a2, doc->CreateEntry(u"Y", false), true);
  EXPECT_EQ(ChildNames(*a2), (std::vector<std::u16string>{u"A21", u"Y"}));
  doc->InsertEntry(nullptr, doc->CreateEntry(u"Z", false), false);
  EXPECT_EQ(root->GetLastChild()->GetName().view(), u"Z");
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(EntryTreeTest, InsertIntoDocumentWithoutRootCreatesIt) {
  // A default-constructed document has no root. The first insertion creates a folder root.
  CMainDoc empty;
  EXPECT_EQ(empty.GetRoot(), nullptr);
  CEntry* node = empty.InsertEntry(nullptr, empty.CreateEntry(u"n", false), true);
  ASSERT_NE(empty.GetRoot(), nullptr);
  EXPECT_TRUE(empty.GetRoot()->IsFolder());
  EXPECT_EQ(node->GetParent(), empty.GetRoot());
}

TEST_F(EntryTreeTest, DeletingFromTheMiddleKeepsLaterSiblings) {
  // Deleting A2 also removes A21, so 8 − 2 − 1 (for A1) = 5. The root is refused by both delete
  // and unlink.
  EXPECT_TRUE(doc->DeleteEntry(a2));
  EXPECT_EQ(ChildNames(*a), (std::vector<std::u16string>{u"A1", u"A3"}));
  EXPECT_TRUE(doc->DeleteEntry(a1));
  EXPECT_EQ(ChildNames(*a), (std::vector<std::u16string>{u"A3"}));
  EXPECT_EQ(root->CountSubtree(), 5);
  EXPECT_FALSE(doc->DeleteEntry(root));
  EXPECT_EQ(doc->UnlinkEntry(root), nullptr);
}

TEST_F(EntryTreeTest, UnlinkDetachesOnlyTheNodeAndItsChildren) {
  // Only A2 and its subtree leave the tree, and A1 is relinked to A3.
  std::unique_ptr<CEntry> detached = doc->UnlinkEntry(a2);
  ASSERT_TRUE(detached);
  EXPECT_EQ(detached->GetParent(), nullptr);
  EXPECT_EQ(detached->GetNextSibling(), nullptr);
  EXPECT_EQ(detached->GetFirstChild(), a21);
  EXPECT_EQ(a1->GetNextSibling(), a3);
  // A node that is not in the tree is refused.
  EXPECT_EQ(doc->UnlinkEntry(detached.get()), nullptr);
}

TEST_F(EntryTreeTest, MoveUpAndDown) {
  // The first child cannot move up, the last cannot move down, and the root cannot move at all.
  EXPECT_FALSE(doc->MoveUp(a1));
  EXPECT_FALSE(doc->MoveDown(a3));
  EXPECT_TRUE(doc->MoveUp(a2));
  EXPECT_EQ(ChildNames(*a), (std::vector<std::u16string>{u"A2", u"A1", u"A3"}));
  EXPECT_EQ(a->GetFirstChild(), a2);
  // Two steps down take A2 from first to last: A2,A1,A3 becomes A1,A2,A3 and then A1,A3,A2.
  EXPECT_TRUE(doc->MoveDown(a2));
  EXPECT_TRUE(doc->MoveDown(a2));
  EXPECT_EQ(ChildNames(*a), (std::vector<std::u16string>{u"A1", u"A3", u"A2"}));
  EXPECT_FALSE(doc->MoveUp(root));
}

TEST_F(EntryTreeTest, ReplaceEntryTakesPlaceAndId) {
  auto copy = doc->CreateEntry(false);
  copy->CopyContents(*a1);
  copy->SetName(u"A1 edited");
  CEntry* raw = copy.get();
  int32_t id = a1->GetId();
  // The replacement is passed by reference and emptied on success. It inherits A1's id and
  // position, and the old entry comes back fully detached.
  std::unique_ptr<CEntry> old = doc->ReplaceEntry(a1, copy);
  ASSERT_TRUE(old);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(old.get(), a1);
  EXPECT_EQ(old->GetParent(), nullptr);
  EXPECT_EQ(old->GetNextSibling(), nullptr);
  EXPECT_EQ(raw->GetId(), id);
  EXPECT_EQ(raw->GetParent(), a);
  EXPECT_EQ(ChildNames(*a), (std::vector<std::u16string>{u"A1 edited", u"A2", u"A3"}));
  EXPECT_EQ(doc->FindEntryById(id), raw);

  // Refused for the root, folders and nodes with children; the replacement stays with the caller.
  auto other = doc->CreateEntry(u"o", false);
  // In each refused case the replacement pointer keeps its object.
  for (CEntry* target : {root, a2, c}) {
    EXPECT_EQ(doc->ReplaceEntry(target, other), nullptr);
    EXPECT_NE(other, nullptr);
  }
}

TEST_F(EntryTreeTest, DuplicateSubtreeHasNewIdsAndSameObjectIds) {
  // The duplicate gets new entry ids, a sync stamp reset to 0 and new row indices, but it keeps
  // its object ids and values.
  test::AddText(*a21, u"User", u"me");
  a21->SetSynchronised(12345);
  a2->SetSynchronised(777);
  std::unique_ptr<CEntry> copy = doc->DuplicateSubtree(a2);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetNextSibling(), nullptr);
  EXPECT_EQ(copy->GetName().view(), u"A2");
  EXPECT_NE(copy->GetId(), a2->GetId());
  EXPECT_EQ(copy->GetSynchronised(), 0u);
  CEntry* child = copy->GetFirstChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), copy.get());
  EXPECT_NE(child->GetId(), a21->GetId());
  EXPECT_EQ(child->GetSynchronised(), 0u);
  ASSERT_EQ(child->GetDataObjects().size(), 1u);
  EXPECT_EQ(child->GetDataObjects()[0]->GetId(), a21->GetDataObjects()[0]->GetId());
  EXPECT_EQ(child->GetDataObjects()[0]->GetValue().view(), u"me");
  EXPECT_NE(child->GetRowIndex(), a21->GetRowIndex());
  doc->InsertEntry(c, std::move(copy), true);
  // C plus the duplicated A2 and A21 gives 3.
  EXPECT_EQ(c->CountSubtree(), 3);
}

TEST_F(EntryTreeTest, FindByIdAndPath) {
  EXPECT_EQ(doc->FindEntryById(a21->GetId()), a21);
  EXPECT_EQ(doc->FindEntryById(0x7FFFFFF0), nullptr);
  // Both " | " and " / " separators are accepted, matching is case sensitive, and the root's
  // display name is not a path part.
  EXPECT_EQ(doc->FindEntryByPath(u"A | A2 | A21"), a21);
  EXPECT_EQ(doc->FindEntryByPath(u"A / A2 / A21"), a21);
  EXPECT_EQ(doc->FindEntryByPath(u"a | a2 | a21"), nullptr);
  EXPECT_EQ(doc->FindEntryByPath(u"Passwords | A | A2"), nullptr);
  // A matching id finds the entry even when the path names nothing.
  EXPECT_EQ(doc->FindEntryByPath(u"nothing", a3->GetId()), a3);
  // FindEntryByBarPath accepts only the " | " separator.
  EXPECT_EQ(doc->FindEntryByBarPath(u"A / A2"), nullptr);
  EXPECT_EQ(doc->FindEntryByBarPath(u"A | A2"), a2);
}

TEST_F(EntryTreeTest, CreateFolderPathCreatesMissingFolders) {
  // Directly under the root.
  EXPECT_EQ(doc->CreateFolderPath(u"N1", doc->CreateEntry(u"N1", false)), 1);
  EXPECT_EQ(root->GetLastChild()->GetName().view(), u"N1");
  // Existing parent.
  EXPECT_EQ(doc->CreateFolderPath(u"A | A2 | N2", doc->CreateEntry(u"N2", false)), 0);
  EXPECT_EQ(ChildNames(*a2), (std::vector<std::u16string>{u"A21", u"N2"}));
  // Missing parents are made as folders, top down.
  EXPECT_EQ(doc->CreateFolderPath(u"X | Y | Z | N3", doc->CreateEntry(u"N3", false)), 0);
  CEntry* n3 = doc->FindEntryByPath(u"X | Y | Z | N3");
  ASSERT_NE(n3, nullptr);
  EXPECT_TRUE(n3->GetParent()->IsFolder());
  EXPECT_TRUE(doc->FindEntryByPath(u"X")->IsFolder());
  // A parent path naming an entry gets a new folder of that name beside it.
  EXPECT_EQ(doc->CreateFolderPath(u"B | N4", doc->CreateEntry(u"N4", false)), 0);
  EXPECT_EQ(ChildNames(*root), (std::vector<std::u16string>{u"A", u"B", u"C", u"N1", u"X", u"B"}));
  EXPECT_TRUE(root->GetLastChild()->IsFolder());
}

TEST_F(EntryTreeTest, NewEntryIdAvoidsTreeAndEmbeddedFiles) {
  // NewEntryId does not insert anything, so the 2000 ids must be unique among themselves as well
  // as against the tree.
  std::set<int32_t> seen;
  for (const CEntry* n = root; n; n = n->GetNextInTree()) seen.insert(n->GetId());
  // An embedded file holding the next few candidates' IDs pushes NewEntryId past them.
  for (int i = 0; i < 2000; ++i) {
    int32_t id = doc->NewEntryId();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(seen.insert(id).second) << "duplicate id " << id;
  }
  auto file = std::make_unique<CEmbeddedFile>();
  CMainDoc fresh;
  fresh.NewDocument(kCipherBlowfish, u"pw", false);
  // Same counter and same random sequence: the file takes the first ID fresh would issue.
  CMainDoc twin;
  twin.NewDocument(kCipherBlowfish, u"pw", false);
  SeedCRand(7);
  int32_t first = twin.NewEntryId();
  file->SetId(first);
  fresh.GetEmbeddedFiles().push_back(std::move(file));
  // Reseeding to 7 makes fresh draw the same candidate as twin. The embedded file holding it
  // forces a different id.
  SeedCRand(7);
  EXPECT_NE(fresh.NewEntryId(), first);
}

TEST_F(EntryTreeTest, RowsAreUniqueAndReused) {
  std::set<uint32_t> rows;
  // Every node has its own row index. The row freed by deleting A1 is handed to the next created
  // entry.
  for (const CEntry* n = root; n; n = n->GetNextInTree())
    EXPECT_TRUE(rows.insert(n->GetRowIndex()).second);
  uint32_t freed = a1->GetRowIndex();
  doc->DeleteEntry(a1);
  auto fresh = doc->CreateEntry(u"new", false);
  EXPECT_EQ(fresh->GetRowIndex(), freed);
}

TEST_F(EntryTreeTest, ImageIndices) {
  EXPECT_EQ(root->GetImageIndex(), 0);
  EXPECT_EQ(a->GetImageIndex(), 1);
  c->SetSearch(std::make_unique<CFindData>());
  // Setting a search on a folder gives index 9. Symbol 3 yields 18. An explicit index of 40 wins
  // unless true is passed, which returns the symbol-based value.
  EXPECT_EQ(c->GetImageIndex(), 9);
  b->SetSymbol(3);
  EXPECT_EQ(b->GetImageIndex(), 18);
  b->SetImageIndex(40);
  EXPECT_EQ(b->GetImageIndex(), 40);
  EXPECT_EQ(b->GetImageIndex(true), 18);
}

// --- sorting ------------------------------------------------------------------------------

class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = NewDoc();
    // The names mix upper and lower case and are added out of order, with Bravo and charlie as
    // folders.
    for (auto [name, folder] : std::vector<std::pair<std::u16string, bool>>{{u"delta", false},
                                                                            {u"Bravo", true},
                                                                            {u"alpha", false},
                                                                            {u"charlie", true},
                                                                            {u"Echo", false}}) {
      AddNode(*doc, nullptr, name, folder);
    }
  }
  std::unique_ptr<CMainDoc> doc;
};

TEST_F(SortTest, PlacementOfFolders) {
  struct Case {
    SortPlacement placement;
    std::vector<std::u16string> expected;
  };
  // Name order ignores case (alpha, Bravo, charlie, ...). The same children are re-sorted in each
  // case, and the last child's next link must be null after each relinking.
  for (const Case& c : std::vector<Case>{
           {SortPlacement::kFoldersFirst, {u"Bravo", u"charlie", u"alpha", u"delta", u"Echo"}},
           {SortPlacement::kFoldersLast, {u"alpha", u"delta", u"Echo", u"Bravo", u"charlie"}},
           {SortPlacement::kWithEntries, {u"alpha", u"Bravo", u"charlie", u"delta", u"Echo"}}}) {
    SortChildren(*doc->GetRoot(), c.placement, false);
    EXPECT_EQ(ChildNames(*doc->GetRoot()), c.expected) << static_cast<int>(c.placement);
    EXPECT_EQ(doc->GetRoot()->GetLastChild()->GetNextSibling(), nullptr);
  }
}

TEST_F(SortTest, RecursiveSortsSubFoldersAndEqualNamesSurvive) {
  CEntry* bravo = doc->FindEntryByPath(u"Bravo");
  for (int i = 0; i < 20; ++i) AddNode(*doc, bravo, u"same");
  AddNode(*doc, bravo, u"aaa");
  // The recursive sort reaches Bravo's children: aaa comes first, and all 20 equal names survive.
  doc->SortFolder(doc->GetRoot(), 2, true);
  std::vector<std::u16string> names = ChildNames(*bravo);
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(names.front(), u"aaa");
  EXPECT_EQ(std::count(names.begin(), names.end(), u"same"), 20);
}

}  // namespace
}  // namespace quillock
