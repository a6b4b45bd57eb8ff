// Learn mode: which objects are asked, how often, and how the levels move.
#include "tools/learn_mode.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "model/data_object_factory.h"
#include "model/main_doc.h"
#include "model/tan_list.h"
#include "model/text_objects.h"

namespace quillock {
namespace {

constexpr FileTime kSecond = kFileTimeTicksPerSecond;

// Hands out the numbers it was given, then 0.
LearnRandom Script(std::vector<int32_t> numbers) {
  auto queue = std::make_shared<std::deque<int32_t>>(numbers.begin(), numbers.end());
  return [queue] {
    if (queue->empty()) return 0;
    const int32_t r = queue->front();
    queue->pop_front();
    return r;
  };
}

class LearnModeTest : public testing::Test {
 protected:
  void SetUp() override { m_doc.NewDocument(kCipherBlowfish, u"pw", false); }

  CEntry* Add(CEntry* parent, std::u16string_view name, bool folder = false) {
    return m_doc.InsertEntry(parent, m_doc.CreateEntry(name, folder), true);
  }
  CSingleText* AddText(CEntry& entry, std::u16string_view value, std::u16string_view title) {
    auto text = CreateDataObject<CSingleText>(entry.GetKeyObject(), u"label");
    text->SetValue(value);
    text->SetLearnTitle(title);
    return static_cast<CSingleText*>(entry.AddDataObject(std::move(text)));
  }
  // A session over n items with the given levels that counts the modified marks.
  CLearnSession Session(const std::vector<int32_t>& levels, LearnRandom random) {
    CEntry* entry = Add(nullptr, u"entry");
    std::vector<CDataObject*> items;
    for (int32_t level : levels) {
      CSingleText* text = AddText(*entry, u"ABC", u"title");
      text->SetLearnLevel(level);
      items.push_back(text);
    }
    return CLearnSession(
        items, [this] { ++m_modified; }, std::move(random));
  }

  CMainDoc m_doc;
  int m_modified = 0;
};

TEST_F(LearnModeTest, CollectsTitledObjectsWithValuesOfEntriesInTreeOrder) {
  CEntry* folder = Add(nullptr, u"folder", true);
  CEntry* first = Add(folder, u"first");
  CEntry* second = Add(nullptr, u"second");
  CSingleText* a = AddText(*first, u"secret", u"a");
  AddText(*first, u"", u"titled but empty");
  AddText(*first, u"untitled", u"");
  CSingleText* b = AddText(*second, u"1234", u"b");
  CSingleText* c = AddText(*first, u"pin", u"c");
  // A folder's objects never count.
  AddText(*folder, u"folder value", u"folder title");
  // Nor does an object without a value of its own.
  auto tans = CreateDataObject<CTANList>(second->GetKeyObject(), u"tans");
  tans->SetLearnTitle(u"tan title");
  second->AddDataObject(std::move(tans));

  EXPECT_EQ(CollectLearnItems(m_doc.GetRoot()), (std::vector<CDataObject*>{a, c, b}));
}

TEST_F(LearnModeTest, ProposedTitle) {
  EXPECT_EQ(ProposeLearnTitle(u"Internet\\Mail", u"Hotmail", u"Password"),
            u"Internet\\Hotmail - Password");
  EXPECT_EQ(ProposeLearnTitle(u"Hotmail", u"Hotmail 2", u"PIN"), u"Hotmail 2 - PIN");
}

// Weights 5 - level: levels 0, 4, 2 weigh 5, 1, 3 (W = 9). x = 9 r / 32768.
TEST_F(LearnModeTest, ChoiceFollowsTheWeights) {
  CLearnSession session = Session({0, 4, 2}, {});
  const std::vector<CDataObject*>& items = session.Items();
  const struct {
    int32_t r;
    size_t chosen;
  } cases[] = {
      {0, 0},      // x = 0
      {18204, 0},  // x = 4: running sum 5 exceeds it
      {18205, 1},  // x = 5
      {21846, 2},  // x = 6
      {32767, 2},  // x = 8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseLearnItem(items, std::nullopt, Script({c.r})), c.chosen) << c.r;
  }
  // The current item is passed over in the first two attempts...
  EXPECT_EQ(ChooseLearnItem(items, 0, Script({0})), 1u);
  // ...the walk then ends without a choice when the current item is the last.
  EXPECT_EQ(ChooseLearnItem(items, 2, Script({32767, 32767, 32767})), 2u);
  EXPECT_EQ(ChooseLearnItem(items, 2, Script({32767, 0})), 0u);
  EXPECT_FALSE(ChooseLearnItem({}, std::nullopt, Script({0})).has_value());
}

TEST_F(LearnModeTest, OneItemIsAskedAgainAndAgain) {
  CLearnSession session = Session({2}, Script({100, 200, 300, 400}));
  ASSERT_TRUE(session.Next());
  CDataObject* only = session.Current();
  session.Continue();
  EXPECT_EQ(session.Current(), only);
  EXPECT_EQ(session.GetState(), CLearnSession::kAsking);
}

struct Transition {
  const char* name;
  int32_t level;
  std::vector<std::string> steps;  // "right", "wrong", "again", "show", "continue", "exit"
  int32_t levelAfter;
  int modifiedMarks;
};

class LearnTransitions : public LearnModeTest, public testing::WithParamInterface<Transition> {};

TEST_P(LearnTransitions, LevelsAndModifiedMarks) {
  const Transition& t = GetParam();
  CLearnSession session = Session({t.level}, {});
  ASSERT_TRUE(session.Next());
  CDataObject* item = session.Current();
  for (const std::string& step : t.steps) {
    if (step == "right") {
      EXPECT_TRUE(session.Test(u"ABC", 0));
      EXPECT_EQ(session.GetState(), CLearnSession::kCorrect);
    } else if (step == "wrong") {
      // Exact and case-sensitive: "abc" is not "ABC".
      EXPECT_TRUE(session.Test(u"abc", 0));
      EXPECT_EQ(session.GetState(), CLearnSession::kWrong);
    } else if (step == "again") {
      session.TryAgain();
      EXPECT_EQ(session.GetState(), CLearnSession::kAsking);
    } else if (step == "show") {
      EXPECT_EQ(session.ShowMe(), u"ABC");
      EXPECT_EQ(session.GetState(), CLearnSession::kAnswerShown);
    } else if (step == "continue") {
      session.Continue();
      EXPECT_EQ(session.GetState(), CLearnSession::kAsking);
    } else if (step == "exit") {
      session.Exit();
    }
  }
  EXPECT_EQ(item->GetLearnLevel(), t.levelAfter);
  EXPECT_EQ(m_modified, t.modifiedMarks);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LearnTransitions,
    testing::Values(Transition{"right", 1, {"right"}, 2, 1},
                    // Level 4 stays at 4, level 0 at 0; the document is marked all the same.
                    Transition{"rightAtTop", 4, {"right"}, 4, 1},
                    Transition{"showAtBottom", 0, {"show"}, 0, 1},
                    Transition{"show", 3, {"show", "continue"}, 2, 1},
                    // A wrong answer retried correctly raises the level only.
                    Transition{"wrongThenRight", 2, {"wrong", "again", "right"}, 3, 1},
                    // A wrong answer costs a level only when the user moves on.
                    Transition{"wrongContinue", 2, {"wrong", "continue"}, 1, 1},
                    Transition{"wrongExit", 2, {"wrong", "exit"}, 1, 1},
                    Transition{"wrongShow", 2, {"wrong", "show", "continue"}, 1, 1},
                    Transition{"exitWhileAsking", 2, {"exit"}, 2, 0}),
    [](const testing::TestParamInfo<Transition>& info) { return info.param.name; });

TEST_F(LearnModeTest, EmptyAnswerChangesNothing) {
  CLearnSession session = Session({1}, {});
  ASSERT_TRUE(session.Next());
  EXPECT_FALSE(session.Test(u"", 0));
  EXPECT_EQ(session.GetState(), CLearnSession::kAsking);
  EXPECT_EQ(m_modified, 0);
}

TEST_F(LearnModeTest, CorrectAnswerContinuesByItselfAfterThreeSeconds) {
  CLearnSession session = Session({1, 1}, Script({0, 0, 32767}));
  ASSERT_TRUE(session.Next());
  CDataObject* first = session.Current();
  ASSERT_TRUE(session.Test(u"ABC", 10 * kSecond));
  EXPECT_EQ(session.Deadline(), 13 * kSecond);
  EXPECT_FALSE(session.Tick(13 * kSecond - 1));
  EXPECT_EQ(session.GetState(), CLearnSession::kCorrect);
  EXPECT_TRUE(session.Tick(13 * kSecond));
  EXPECT_EQ(session.GetState(), CLearnSession::kAsking);
  EXPECT_NE(session.Current(), first);
  // Only after a correct answer.
  EXPECT_FALSE(session.Tick(100 * kSecond));
}

TEST_F(LearnModeTest, ResetMarksTheDocumentOnlyWhenALevelChanged) {
  CLearnSession session = Session({0, 3, 0}, {});
  std::vector<CDataObject*> items = session.Items();
  EXPECT_FALSE(session.ResetLevels(std::vector<CDataObject*>{items[0], items[2]}));
  EXPECT_EQ(m_modified, 0);
  EXPECT_TRUE(session.ResetLevels(items));
  EXPECT_EQ(m_modified, 1);
  for (CDataObject* item : items) EXPECT_EQ(item->GetLearnLevel(), 0);
}

}  // namespace
}  // namespace quillock
