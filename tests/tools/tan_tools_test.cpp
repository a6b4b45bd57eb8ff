// TAN lists: pasted text, the TAN handed out, numbering, releasing, and the
// usage time through a save and a load.
#include "tools/tan_tools.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/data_object_factory.h"
#include "model/main_doc.h"
#include "model/tan_list.h"

namespace quillock {
namespace {

// Fixture: each test gets a fresh document and an empty TAN list tied to that document's key
// object; the list is held by unique_ptr so a test can move it into an entry of the document.
class TanToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The document has to exist before the list is made, because CreateDataObject takes the
    // document's key object.
    m_doc.NewDocument(kCipherBlowfish, u"pw", false);
    m_list = CreateDataObject<CTANList>(&m_doc.GetKeyObject(), u"TANs");
  }
  // Index, TAN and whether it is used.
  void Add(std::u16string_view index, std::u16string_view tan, bool used = false) {
    // A usage time of 0 marks a TAN free and 1 marks it used, which lets tests seed used TANs
    // without going through MarkTanUsed.
    m_list->AddTAN(index, tan).SetUsageTime(used ? 1 : 0);
  }
  std::u16string TanOf(const CTAN* tan) const {
    return tan ? tan->GetTAN().ToU16String() : u"<none>";
  }
  // Reads the indices back in list order, so renumbering and deleting can each be checked against
  // one vector.
  std::vector<std::u16string> Indices() const {
    std::vector<std::u16string> out;
    for (const CTAN& tan : m_list->GetTANs()) out.push_back(tan.GetIndex().ToU16String());
    return out;
  }

  CMainDoc m_doc;
  std::unique_ptr<CTANList> m_list;
};

// One paste case: the pasted text, the fields each group of tokens fills, and the expected index,
// TAN and BEN triples, empty where the format has no such field.
struct PasteCase {
  const char* name;
  std::u16string text;
  TanFields fields;
  std::vector<TanFieldValues> expected;
};

class TanPaste : public testing::TestWithParam<PasteCase> {};

TEST_P(TanPaste, SplitsAndGroupsTokens) {
  const PasteCase& c = GetParam();
  // SplitTanTokens cuts the text into tokens, then GroupTanTokens takes them in groups of the
  // field count, e.g. two per TAN for kTanBen, so "111 aaa, 222" yields 111/aaa and then 222
  // alone.
  EXPECT_EQ(GroupTanTokens(SplitTanTokens(c.text), c.fields), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TanPaste,
    testing::Values(PasteCase{"oneAColumn",
                              u"111\r\n222\r\n333\r\n",
                              TanFields::kTan,
                              {{u"", u"111", u""}, {u"", u"222", u""}, {u"", u"333", u""}}},
                    PasteCase{"tableFromASheet",
                              u"1\t111\n2\t222\n",
                              TanFields::kIndexTan,
                              {{u"1", u"111", u""}, {u"2", u"222", u""}}},
                    // Three tokens in "TAN BEN": the second group has no BEN.
                    PasteCase{"tanBenShort",
                              u"111 aaa, 222",
                              TanFields::kTanBen,
                              {{u"", u"111", u"aaa"}, {u"", u"222", u""}}},
                    PasteCase{"indexTanBen",
                              u"  01, 1234, 77\n02,5678,88",
                              TanFields::kIndexTanBen,
                              {{u"01", u"1234", u"77"}, {u"02", u"5678", u"88"}}},
                    // Quotes keep blanks and commas; empty tokens are dropped.
                    PasteCase{"quotedCsv",
                              u"\"1\",\"12 34\"\n\"\",\"2\",\"56,78\"",
                              TanFields::kIndexTan,
                              {{u"1", u"12 34", u""}, {u"2", u"56,78", u""}}},
                    PasteCase{"runsOfSeparators",
                              u",,\t 111 ,\r\r\n, 222",
                              TanFields::kTan,
                              {{u"", u"111", u""}, {u"", u"222", u""}}},
                    PasteCase{"nothing", u" \r\n,\t", TanFields::kIndexTanBen, {}},
                    // A group cut short by the end of the text still makes a TAN.
                    PasteCase{"lonelyIndex", u"9", TanFields::kIndexTanBen, {{u"9", u"", u""}}}),
    [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

// A plain token of 100 digits and a quoted token of 90 letters both come back at 79 characters, so
// the limit holds inside quotes too.
TEST(TanTokens, LongTokensAreCutTo79Characters) {
  const std::vector<std::u16string> tokens =
      SplitTanTokens(std::u16string(100, u'7') + u" \"" + std::u16string(90, u'x') + u"\"");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], std::u16string(79, u'7'));
  EXPECT_EQ(tokens[1], std::u16string(79, u'x'));
}

TEST_F(TanToolsTest, AddedTansAreFreeAndEncryptedWithTheListsKey) {
  // The return value is the number of TANs added: two, from three tokens taken in TAN/BEN pairs.
  EXPECT_EQ(AddTansFromText(*m_list, u"111 aaa, 222", TanFields::kTanBen), 2u);
  ASSERT_EQ(m_list->GetTANs().size(), 2u);
  const CTAN& second = m_list->GetTANs()[1];
  EXPECT_TRUE(second.IsFree());
  // Compares pointers: the TAN refers to the document's own key object.
  EXPECT_EQ(second.GetKeyObject(), &m_doc.GetKeyObject());
  EXPECT_EQ(second.GetTAN(), u"222");
  EXPECT_EQ(second.GetBEN(), u"");
  EXPECT_EQ(m_list->GetTANs()[0].GetBEN(), u"aaa");
}

TEST_F(TanToolsTest, PlainListsHandOutTheFirstFreeTan) {
  // An empty list gives null instead of failing.
  EXPECT_EQ(FirstFreeTan(*m_list), nullptr);
  Add(u"", u"111", true);
  Add(u"", u"222");
  Add(u"", u"333");
  // The first TAN is used, so the next one in list order is handed out.
  EXPECT_EQ(TanOf(FirstFreeTan(*m_list)), u"222");
}

TEST_F(TanToolsTest, ITanFindsTheFreeTanWithTheIndexTheBankAsksFor) {
  Add(u"3", u"used three", true);
  Add(u"3", u"free three");
  Add(u"7", u"seven");
  Add(u"A7", u"a seven");
  Add(u"", u"no index");
  const struct {
    std::u16string typed;
    std::u16string tan;
  } cases[] = {
      {u"3", u"free three"},  // the used TAN of the same index is passed over
      {u"007", u"seven"},     // digits compare as numbers
      {u"7a", u"seven"},      // the typed text's leading number
      {u" 7 ", u"seven"},     // blanks are trimmed
      {u"a7", u"a seven"},    // other indices without regard to case
      {u"A7 ", u"a seven"},  {u"8", u"<none>"},  {u"x", u"<none>"},
      {u"", u"<none>"},      {u"  ", u"<none>"},
  };
  for (const auto& c : cases) {
    // The typed text is narrowed character by character for the failure message, which works here
    // because every case is ASCII.
    EXPECT_EQ(TanOf(FindFreeTanByIndex(*m_list, c.typed)), c.tan)
        << std::string(c.typed.begin(), c.typed.end());
  }
  // "A7" is not found by its number.
  m_list->GetTANs()[2].SetUsageTime(5);
  EXPECT_EQ(TanOf(FindFreeTanByIndex(*m_list, u"7")), u"<none>");
}

TEST_F(TanToolsTest, UsageTimeIsStoredAndReadBackByteExact) {
  Add(u"1", u"111");
  Add(u"2", u"222");
  // A time with every byte different: 2023-11-14 22:13:20.1234567 UTC.
  const FileTime used = 0x01DA17A3'C5E1B4F7ULL;
  // MarkTanUsed stores the time, amount and note, and the list's free count drops from 2 to 1.
  MarkTanUsed(m_list->GetTANs()[1], used, u"12,50 EUR", u"rent\r\nNovember");
  EXPECT_EQ(m_list->CountFree(), 1);

  // The list is only written once it belongs to an entry of the document; after the move m_list is
  // empty, so every later check reads the reloaded list.
  CEntry* entry = m_doc.InsertEntry(nullptr, m_doc.CreateEntry(u"bank", false), true);
  entry->AddDataObject(std::move(m_list));
  const std::vector<uint8_t> bytes = m_doc.WriteToBytes();
  // The FILETIME is stored as its eight bytes, low DWORD first, in the
  // record of the TAN (encrypted texts around it).
  const uint8_t expected[8] = {0xF7, 0xB4, 0xE1, 0xC5, 0xA3, 0x17, 0xDA, 0x01};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected)),
            bytes.end());

  // The key is derived from the written bytes alone, as a separate reader would do it, and the
  // conversion result is handed on to LoadFromBytes.
  std::optional<CMasterKey> conversion;
  const CMasterKey key = CMainDoc::ReadHeaderOnly(bytes)->VerifyPassword(u"pw", &conversion);
  CMainDoc read;
  read.LoadFromBytes(bytes, key, conversion);
  const CEntry* back = read.FindEntryByPath(u"bank");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetDataObjects().size(), 1u);
  // The static_cast is sound only because the entry holds just the one TAN list added above.
  const auto& list = static_cast<const CTANList&>(*back->GetDataObjects()[0]);
  ASSERT_EQ(list.GetTANs().size(), 2u);
  const CTAN& tan = list.GetTANs()[1];
  EXPECT_EQ(tan.GetUsageTime(), used);
  EXPECT_EQ(tan.GetAmount(), u"12,50 EUR");
  EXPECT_EQ(tan.GetNote(), u"rent\r\nNovember");
  EXPECT_TRUE(list.GetTANs()[0].IsFree());
  // For display in one row, TanNoteForRow turns the CR LF pair into a single blank.
  EXPECT_EQ(TanNoteForRow(tan.GetNote().view()), u"rent November");
}

TEST_F(TanToolsTest, IndexTansByOption) {
  // Four TANs; the one at position 1 has index "x" and the rest have none.
  for (int i = 0; i < 4; ++i) Add(i == 1 ? u"x" : u"", u"tan");
  int32_t counter = 5;
  // kWithoutIndex numbers only the TANs whose index is empty, from the counter: positions 0, 2 and
  // 3 get 5, 6 and 7 and are returned, "x" is kept, and the counter ends at the next free number.
  EXPECT_EQ(IndexTans(m_list->GetTANs(), TanIndexOption::kWithoutIndex, {}, counter),
            (std::vector<size_t>{0, 2, 3}));
  EXPECT_EQ(Indices(), (std::vector<std::u16string>{u"5", u"x", u"6", u"7"}));
  EXPECT_EQ(counter, 8);  // the next use proposes 8

  const std::vector<size_t> selected{3, 1};
  // The selection is numbered in list order rather than in the order given: position 1 gets 8 and
  // position 3 gets 9, leaving the counter at 10.
  IndexTans(m_list->GetTANs(), TanIndexOption::kSelected, selected, counter);
  EXPECT_EQ(Indices(), (std::vector<std::u16string>{u"5", u"8", u"6", u"9"}));
  // kEveryTan overwrites all four indices, from 10 to 13.
  IndexTans(m_list->GetTANs(), TanIndexOption::kEveryTan, {}, counter);
  EXPECT_EQ(Indices(), (std::vector<std::u16string>{u"10", u"11", u"12", u"13"}));
}

TEST_F(TanToolsTest, ReleaseFreesOnlyUsedTansAndDeleteKeepsTheRest) {
  Add(u"1", u"a", true);
  Add(u"2", u"b");
  Add(u"3", u"c", true);
  Add(u"4", u"d", true);
  std::vector<size_t> selection{0, 1, 2};
  // Of positions 0, 1 and 2 only the used ones, 0 and 2, are released and returned; the already
  // free TAN at 1 is untouched, so the free count goes from 1 to 3.
  EXPECT_EQ(ReleaseTans(m_list->GetTANs(), selection), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(m_list->CountFree(), 3);
  selection = {1};
  // Releasing a TAN that is already free reports nothing.
  EXPECT_TRUE(ReleaseTans(m_list->GetTANs(), selection).empty());

  // An unordered selection that names position 3 twice still deletes only two TANs, and the
  // remaining ones keep their order.
  selection = {3, 0, 3};
  DeleteTans(m_list->GetTANs(), selection);
  EXPECT_EQ(Indices(), (std::vector<std::u16string>{u"2", u"3"}));
}

}  // namespace
}  // namespace quillock
