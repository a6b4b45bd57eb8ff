// A folder with a million direct children: its sibling chain nests a million
// records deep in the file. Reading, writing and destroying must not recurse.
#include <gtest/gtest.h>

#include "model/model_fixture.h"

namespace quillock {
namespace {

TEST(DeepTree, MillionChildrenLoadAndSave) {
  constexpr int kChildren = 1'000'000;
  auto doc = test::NewDoc(kCipherBlowfish, u"pw");
  CEntry* folder = test::Add(*doc, nullptr, u"big", true);
  std::vector<int32_t> ids;
  ids.reserve(kChildren);
  CEntry* previous = doc->InsertEntry(folder, doc->CreateEntry(false), true);
  ids.push_back(previous->GetId());
  for (int i = 1; i < kChildren; ++i) {
    previous = doc->InsertEntry(previous, doc->CreateEntry(false), false);
    ids.push_back(previous->GetId());
  }
  test::Add(*doc, nullptr, u"after");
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

}  // namespace
}  // namespace quillock
