// A folder with a million direct children: its sibling chain nests a million
// records deep in the file. Reading, writing and destroying must not recurse.
// A tree 100,000 levels deep: finding by path and adding take linear time.
#include <gtest/gtest.h>

#include "model/model_fixture.h"

namespace quillock {
namespace {

TEST(DeepTree, MillionChildrenLoadAndSave) {
  constexpr int kChildren = 1'000'000;
  auto doc = test::NewDoc(kCipherBlowfish, u"pw");
  CEntry* folder = test::AddNode(*doc, nullptr, u"big", true);
  std::vector<int32_t> ids;
  ids.reserve(kChildren);
  CEntry* previous = doc->InsertEntry(folder, doc->CreateEntry(false), true);
  ids.push_back(previous->GetId());
  for (int i = 1; i < kChildren; ++i) {
    previous = doc->InsertEntry(previous, doc->CreateEntry(false), false);
    ids.push_back(previous->GetId());
  }
  test::AddNode(*doc, nullptr, u"after");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  doc.reset();

  auto back = test::LoadBytes(bytes, u"pw");
  CEntry* big = back->GetRoot()->GetFirstChild();
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetName().view(), u"big");
  size_t i = 0;
  for (CEntry* child = big->GetFirstChild(); child; child = child->GetNextSibling(), ++i) {
    ASSERT_LT(i, ids.size());
    ASSERT_EQ(child->GetId(), ids[i]);
    ASSERT_EQ(child->GetParent(), big);
  }
  EXPECT_EQ(i, ids.size());
  EXPECT_EQ(big->GetNextSibling()->GetName().view(), u"after");
  EXPECT_EQ(back->WriteToBytes(), bytes);
}

TEST(DeepTree, HundredThousandLevelsFindAndAdd) {
  constexpr int kLevels = 100'000;
  auto doc = test::NewDoc(kCipherBlowfish, u"pw");
  // The chain is linked before it goes into the document at once.
  std::unique_ptr<CEntry> top = doc->CreateEntry(u"d", true);
  CEntry* deepest = top.get();
  for (int i = 1; i < kLevels; ++i) {
    std::unique_ptr<CEntry> next = doc->CreateEntry(u"d", true);
    CEntry* raw = next.get();
    deepest->AppendChild(next.release());
    deepest = raw;
  }
  doc->InsertEntry(nullptr, std::move(top), true);
  std::u16string path = u"d";
  for (int i = 1; i < kLevels; ++i) path += u" | d";

  EXPECT_EQ(doc->FindEntryByPath(path), deepest);
  EXPECT_EQ(doc->FindEntryByBarPath(path), deepest);
  EXPECT_EQ(doc->FindEntryByPath(path + u" | x"), nullptr);

  // Into the deepest folder, and below it with two new folders.
  EXPECT_EQ(doc->CreateFolderPath(path + u" | leaf", doc->CreateEntry(u"leaf", false)), 0);
  CEntry* leaf = doc->FindEntryByPath(path + u" | leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetParent(), deepest);
  EXPECT_EQ(doc->CreateFolderPath(path + u" | a | b | entry", doc->CreateEntry(u"entry", false)),
            0);
  CEntry* entry = doc->FindEntryByPath(path + u" | a | b | entry");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetParent()->GetName().view(), u"b");
  EXPECT_EQ(entry->GetParent()->GetParent()->GetName().view(), u"a");
  EXPECT_EQ(entry->GetParent()->GetParent()->GetParent(), deepest);

  auto back = test::LoadBytes(doc->WriteToBytes(), u"pw");
  EXPECT_NE(back->FindEntryByPath(path + u" | a | b | entry"), nullptr);
}

TEST(DeepTree, FolderPathsPickTheFirstFolderOfEachPath) {
  // The deepest existing folder takes the entry; a same-named entry that is
  // no folder does not, and names holding " | " are matched as whole names.
  auto doc = test::NewDoc(kCipherBlowfish, u"pw");
  CEntry* root = doc->GetRoot();
  CEntry* a = test::AddNode(*doc, nullptr, u"a", true);
  test::AddNode(*doc, a, u"b", false);  // an entry, not a folder, comes first
  test::AddNode(*doc, a, u"b", true);
  CEntry* odd = test::AddNode(*doc, nullptr, u"x | y", true);
  const struct {
    std::u16string path;
    int result;
    CEntry* owner;           // the existing folder the entry (or its new folder) went into
    const char16_t* folder;  // the name of the folder made for it, or null
  } cases[] = {
      {u"top", 1, root, nullptr},       {u"a | one", 0, a, nullptr},
      {u"a | b | two", 0, a, u"b"},     {u"x | y | three", 0, odd, nullptr},
      {u"new | four", 0, root, u"new"},
  };
  for (const auto& c : cases) {
    auto node = doc->CreateEntry(u"placed", false);
    CEntry* placed = node.get();
    EXPECT_EQ(doc->CreateFolderPath(c.path, std::move(node)), c.result) << c.result;
    CEntry* parent = placed->GetParent();
    ASSERT_NE(parent, nullptr);
    if (c.folder) {
      EXPECT_EQ(parent->GetName().view(), c.folder);
      EXPECT_TRUE(parent->IsFolder());
      EXPECT_EQ(parent->GetParent(), c.owner);
    } else {
      EXPECT_EQ(parent, c.owner);
    }
  }
}

}  // namespace
}  // namespace quillock
