// Searching the tree: the entry matcher, Find Next / Find Previous walks,
// Find All, Store Search, the filter text and the search settings.
#include "model/find.h"

#include <gtest/gtest.h>

#include "framework/settings.h"
#include "model/data_object_factory.h"
#include "model/model_fixture.h"
#include "model/tan_list.h"

namespace quillock {
namespace {

using test::AddNode;
using test::AddText;

// Short names for the option bits that the cases combine.
constexpr uint32_t kData = CFindData::kData;
constexpr uint32_t kPasswords = CFindData::kPasswords;
constexpr uint32_t kCase = CFindData::kMatchCase;
constexpr uint32_t kWord = CFindData::kWholeWord;

// Keeps the entries in the order they were found, so each expected vector also checks the order of
// the results.
std::vector<std::u16string> Names(const std::vector<CEntry*>& entries) {
  std::vector<std::u16string> names;
  for (const CEntry* e : entries) names.push_back(e->GetName().ToU16String());
  return names;
}

// The tree has folder Internet holding Mail and Shop, then Bank and a non-ASCII name at the top.
// Mail's second object is added with the password flag.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_doc = test::NewDoc();
    CEntry* internet = AddNode(*m_doc, nullptr, u"Internet", true);
    m_mail = AddNode(*m_doc, internet, u"Mail");
    AddText(*m_mail, u"User", u"alice");
    AddText(*m_mail, u"Password", u"s3cret pass", true);
    CEntry* shop = AddNode(*m_doc, internet, u"Shop");
    shop->AddDataObject(
        NewEditorDataObject(kKindURL, &m_doc->GetKeyObject(), u"http://shop.example"));
    CEntry* bank = AddNode(*m_doc, nullptr, u"Bank");
    // The invisible note lets the cases show that hidden objects are never searched.
    AddText(*bank, u"Note", u"hidden words")->SetVisible(false);
    auto tan = CreateDataObject<CTANList>(&m_doc->GetKeyObject(), u"TAN data");
    bank->AddDataObject(std::move(tan));
    // Upper-case Ä and Ω, so the case-folding cases go beyond ASCII.
    AddNode(*m_doc, nullptr, u"\u00c4rger \u03a9mega");
  }

  std::vector<std::u16string> FindAllNames(std::u16string_view text, uint32_t options) {
    CFindData search;
    search.SetSearchText(text);
    // Assigning replaces the options the search started with, and kEntries is always added.
    search.m_options = CFindData::kEntries | options;
    return Names(FindAll(search, m_doc->GetRoot()));
  }

  std::unique_ptr<CMainDoc> m_doc;
  CEntry* m_mail = nullptr;
};

TEST_F(FindTest, EntryMatcher) {
  using V = std::vector<std::u16string>;
  struct Case {
    const char* what;
    std::u16string text;
    uint32_t options;
    V found;
  };
  // With no bits added, only names are searched. kData brings in labels and values, and kPasswords
  // also brings in the values of password objects. The empty text lists every entry except the
  // folder, in tree order.
  const std::vector<Case> cases = {
      {"name, any case", u"mAIL", 0, {u"Mail"}},
      {"value needs Data", u"alice", 0, {}},
      {"value with Data", u"alice", kData, {u"Mail"}},
      {"password value needs Passwords", u"s3cret", kData, {}},
      {"password value with Passwords", u"s3cret", kData | kPasswords, {u"Mail"}},
      {"password label with Data alone", u"password", kData, {u"Mail"}},
      {"URL value", u"shop.example", kData, {u"Shop"}},
      {"invisible objects are never found", u"hidden", kData | kPasswords, {}},
      {"TAN lists are never found", u"TAN data", kData | kPasswords, {}},
      {"folders are not listed", u"Internet", kData, {}},
      {"whole word", u"pass", kData | kPasswords | kWord, {u"Mail"}},
      {"whole word, not inside a word", u"secre", kData | kPasswords | kWord, {}},
      {"case respected", u"mail", kCase, {}},
      {"non-ASCII case folding", u"\u00e4RGER \u03c9MEGA", 0, {u"\u00c4rger \u03a9mega"}},
      {"non-ASCII with Match case", u"\u00e4rger", kCase, {}},
      {"empty search finds every entry",
       u"",
       0,
       {u"Mail", u"Shop", u"Bank", u"\u00c4rger \u03a9mega"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindAllNames(c.text, c.options), c.found);
  }

  // A match is recorded as the search's last match.
  CFindData search;
  search.SetSearchText(u"alice");
  // Using |= keeps the options the search already has and only adds Data.
  search.m_options |= kData;
  ASSERT_TRUE(MatchesEntry(search, *m_mail));
  EXPECT_EQ(search.m_lastEntry, m_mail);
  EXPECT_EQ(search.m_lastObject, 0);
  search.SetSearchText(u"pass");
  search.m_options |= kPasswords;
  ASSERT_TRUE(MatchesEntry(search, *m_mail));
  EXPECT_EQ(search.m_lastObject, 1);
}

TEST_F(FindTest, FindNextContinuesInsideTheEntryOfTheLastMatch) {
  // Mail: name "Mail", objects 0 User "alice", 1 Password "s3cret pass", then
  // a memo and an invisible text that both hold the search text too.
  AddText(*m_mail, u"Memo", u"mail me, alice");
  AddText(*m_mail, u"Hidden", u"alice again")->SetVisible(false);
  CFindData search;
  search.SetSearchText(u"ali");
  search.m_options |= kData | kPasswords;

  // The last match is not in this entry yet, so there is no place to continue from.
  EXPECT_FALSE(FindNextInEntry(search, *m_mail)) << "no last match in this entry yet";
  ASSERT_TRUE(MatchesEntry(search, *m_mail));
  EXPECT_EQ(search.m_lastObject, 0);
  // Object 1, "s3cret pass", does not hold "ali", so the search skips to object 2, the memo.
  // m_lastStart of -1 marks a match in an object, not in the name.
  ASSERT_TRUE(FindNextInEntry(search, *m_mail));
  EXPECT_EQ(search.m_lastObject, 2);
  EXPECT_EQ(search.m_lastStart, -1);
  EXPECT_FALSE(FindNextInEntry(search, *m_mail)) << "the invisible object is never found";

  // Up goes back through the earlier objects, then to the name.
  search.SetSearchText(u"mail");
  search.m_direction = CFindData::kUp;
  // Going up from object 3 starts the search at object 2.
  search.m_lastObject = 3;
  ASSERT_TRUE(FindNextInEntry(search, *m_mail));
  EXPECT_EQ(search.m_lastObject, 2);
  ASSERT_TRUE(FindNextInEntry(search, *m_mail)) << "objects 1 and 0 do not hold it, the name does";
  // A start of 0 or more marks a match in the entry's name.
  EXPECT_GE(search.m_lastStart, 0);
  EXPECT_FALSE(FindNextInEntry(search, *m_mail)) << "nothing comes before the name";

  // Down after a match of the name starts with the first object.
  search.m_direction = CFindData::kDown;
  // "a" is first found in the name "Mail", so going down continues with object 0, which holds
  // "alice".
  search.SetSearchText(u"a");
  ASSERT_TRUE(MatchesEntry(search, *m_mail));
  ASSERT_GE(search.m_lastStart, 0);
  ASSERT_TRUE(FindNextInEntry(search, *m_mail));
  EXPECT_EQ(search.m_lastObject, 0);

  // Another entry is not continued.
  EXPECT_FALSE(FindNextInEntry(search, *m_doc->GetRoot()->GetFirstChild()));
}

// Every entry whose name starts with "x-" matches, folders included.
class FindWalkTest : public ::testing::Test {
 protected:
  // Pre-order: root, F1, x-first, plain, x-folder, other, x-last.
  void SetUp() override {
    m_doc = test::NewDoc();
    CEntry* f1 = AddNode(*m_doc, nullptr, u"F1", true);
    m_first = AddNode(*m_doc, f1, u"x-first");
    m_plain = AddNode(*m_doc, f1, u"plain");
    m_folder = AddNode(*m_doc, nullptr, u"x-folder", true);
    AddNode(*m_doc, m_folder, u"other");
    m_last = AddNode(*m_doc, nullptr, u"x-last");
    m_search.SetSearchText(u"x-");
  }
  // Sets the direction, then walks the whole tree starting after `selected`; nullptr starts from
  // the root.
  CEntry* Next(CEntry* selected, uint32_t direction) {
    m_search.m_direction = direction;
    return FindNextEntry(m_search, m_doc->GetRoot(), selected);
  }

  std::unique_ptr<CMainDoc> m_doc;
  CFindData m_search;
  CEntry *m_first, *m_plain, *m_folder, *m_last;
};

TEST_F(FindWalkTest, NextAndPreviousWrapAround) {
  EXPECT_EQ(Next(nullptr, CFindData::kDown), m_first);
  EXPECT_EQ(Next(m_first, CFindData::kDown), m_folder);  // folders are tested by name
  EXPECT_EQ(Next(m_folder, CFindData::kDown), m_last);
  // Going down from the last match wraps back to the start of the tree.
  EXPECT_EQ(Next(m_last, CFindData::kDown), m_first);  // wraps to the root

  EXPECT_EQ(Next(m_first, CFindData::kUp),
            m_last);  // from the first entry to the last in pre-order
  EXPECT_EQ(Next(m_last, CFindData::kUp), m_folder);
  // With nothing selected, going up starts from the end of the tree.
  EXPECT_EQ(Next(nullptr, CFindData::kUp), m_last);

  // Whole File starts at the root and skips the selected entry.
  EXPECT_EQ(Next(m_first, CFindData::kWholeFile), m_folder);
  EXPECT_EQ(Next(m_last, CFindData::kWholeFile), m_first);
}

TEST_F(FindWalkTest, NothingFoundWhenTheWalkComesBack) {
  m_search.SetSearchText(u"plain");
  // When only the selected entry matches, the walk comes back to it and returns nullptr instead of
  // the same entry again.
  EXPECT_EQ(Next(m_plain, CFindData::kDown), nullptr);  // only the selected entry matches
  EXPECT_EQ(Next(m_plain, CFindData::kUp), nullptr);
  EXPECT_EQ(Next(m_first, CFindData::kDown), m_plain);
  m_search.SetSearchText(u"nowhere");
  EXPECT_EQ(Next(nullptr, CFindData::kDown), nullptr);
  EXPECT_EQ(Next(m_folder, CFindData::kUp), nullptr);
  EXPECT_EQ(NothingFoundMessage(), u"No data found. Check settings, then try again.");
}

TEST_F(FindTest, FindAllThroughTheDocumentKeepsItsOwnPlainCopy) {
  // The search is built with the document's key object.
  CFindData keyed(&m_doc->GetKeyObject());
  keyed.SetSearchText(u"alice");
  keyed.m_options |= kData;
  EXPECT_EQ(Names(FindAll(*m_doc, keyed)), std::vector<std::u16string>{u"Mail"});
  const CFindData& result = m_doc->GetResultSearch();
  // The copy kept as the result search has no key object, and the same text and options as the
  // search that was given.
  EXPECT_EQ(result.GetKeyObject(), nullptr);
  EXPECT_EQ(result.GetSearchText(), u"alice");
  EXPECT_EQ(result.GetOptions(), keyed.GetOptions());

  // A new document forgets it.
  m_doc->NewDocument(kCipherBlowfish, u"pw", false);
  EXPECT_TRUE(m_doc->GetResultSearch().GetSearchText().empty());
}

TEST_F(FindTest, StoreSearchMakesASearchFolder) {
  CFindData working;
  working.SetSearchText(u"Mail");
  working.m_options |= kData;
  // The flag is cleared first, so IsModified below can only be true because StoreSearch set it.
  m_doc->SetModifiedFlag(false);
  CEntry* folder = StoreSearch(*m_doc, working);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(m_doc->IsModified());
  EXPECT_EQ(folder->GetName(), u"Find \"Mail\"");
  EXPECT_TRUE(folder->IsSearchFolder());
  EXPECT_EQ(folder->GetParent(), m_doc->GetRoot());
  EXPECT_EQ(m_doc->GetRoot()->GetLastChild(), folder);
  const CFindData* stored = folder->GetSearch();
  // The stored copy takes the document's key while the working search keeps none.
  EXPECT_EQ(stored->GetKeyObject(), &m_doc->GetKeyObject());
  EXPECT_EQ(stored->GetSearchText(), u"Mail");
  EXPECT_TRUE(stored->Equals(working));
  EXPECT_EQ(working.GetKeyObject(), nullptr);  // the working search stays plain

  // The folder and its search travel with the file.
  const auto loaded = test::LoadBytes(m_doc->WriteToBytes(), u"pw");
  const CEntry* back = loaded->GetRoot()->GetLastChild();
  ASSERT_TRUE(back->IsSearchFolder());
  EXPECT_EQ(back->GetSearch()->GetSearchText(), u"Mail");
  EXPECT_EQ(back->GetSearch()->GetOptions(), working.GetOptions());
}

TEST(EntryFilter, TextForm) {
  const FileTime day1 = StartOfLocalDay(UnixSecondsToFileTime(1'700'000'000));  // November 2023
  const FileTime day2 = AddLocalDays(day1, 10);
  CEntryFilter filter;
  // Each set condition bit gets its own line "bit=value". Bit 1 carries the 14 days, bit 2 has no
  // value, and bit 4 holds four fields, each ending in U+0001. The unknown bit 0x80 is kept as
  // "128=".
  filter.conditions =
      CEntryFilter::kExpiresWithin | CEntryFilter::kIsExpired | CEntryFilter::kModifiedIn | 0x80;
  filter.expiresWithinDays = 14;
  filter.modified = {1, 3, day1, day2};
  const std::u16string text = FilterToText(filter);
  const std::u16string d1 = FormatShortDate(day1), d2 = FormatShortDate(day2);
  ASSERT_FALSE(d1.empty());
  EXPECT_EQ(text, u"1=14\n2=\n4=1\u00013\u0001" + d1 + u"\u0001" + d2 + u"\u0001\n128=\n");
  // The text reads back into an equal filter, and the short date reads back into the day it was
  // made from.
  EXPECT_EQ(FilterFromText(text), filter);
  EXPECT_EQ(ParseShortDate(d2), day2);

  // Reading: from becomes the earlier date; a period without four fields is
  // ignored (its bit still counts); unknown lines are skipped.
  const CEntryFilter swapped =
      FilterFromText(u"4=1\u00010\u0001" + d2 + u"\u0001" + d1 + u"\u0001\nnonsense\n16=7\n");
  EXPECT_EQ(swapped.conditions, 4u | 16u);
  EXPECT_EQ(swapped.modified.from, day1);
  EXPECT_EQ(swapped.modified.to, day2);
  // The period has only three fields, so it stays empty while bit 4 still counts. Together with
  // "1=3" the conditions are 4|1 = 5.
  const CEntryFilter shortPeriod = FilterFromText(u"4=0\u00015\u0001\u0001\n1=3");
  EXPECT_EQ(shortPeriod.conditions, 5u);
  EXPECT_EQ(shortPeriod.modified, CFilterPeriod{});
  EXPECT_EQ(shortPeriod.expiresWithinDays, 3);

  // Unset dates are empty fields.
  CEntryFilter lastDays;
  lastDays.conditions = CEntryFilter::kModifiedIn;
  // From and to are 0 here, and they are written as empty fields.
  lastDays.modified = {0, 7, 0, 0};
  EXPECT_EQ(FilterToText(lastDays), u"4=0\u00017\u0001\u0001\u0001\n");
  EXPECT_EQ(FilterFromText(FilterToText(lastDays)), lastDays);
  // Empty text gives a filter with nothing set.
  EXPECT_EQ(FilterFromText(u""), CEntryFilter{});
  EXPECT_FALSE(ParseShortDate(u"not a date").has_value());
}

TEST(FindSettings, FlagsAndRecentTexts) {
  PSettingsStore settings;
  // A store with nothing saved yet gives kEntries as the flags.
  EXPECT_EQ(LoadFindSettings(settings).flags, CFindData::kEntries);
  CFindSettings saved;
  saved.flags = kData | kWord;
  saved.recentTexts = {u"newest", u"older"};
  ASSERT_TRUE(SaveFindSettings(settings, saved, true));
  CFindSettings loaded = LoadFindSettings(settings);
  EXPECT_EQ(loaded.flags, saved.flags);
  EXPECT_EQ(loaded.recentTexts, saved.recentTexts);

  // Without "Store list of search strings" the texts are removed.
  saved.recentTexts = {u"only"};
  // With storing of the list turned off, the flags are still saved but the recent texts are
  // removed.
  ASSERT_TRUE(SaveFindSettings(settings, saved, false));
  loaded = LoadFindSettings(settings);
  EXPECT_EQ(loaded.flags, saved.flags);
  EXPECT_TRUE(loaded.recentTexts.empty());
}

}  // namespace
}  // namespace quillock
