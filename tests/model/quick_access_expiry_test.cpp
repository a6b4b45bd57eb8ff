// File options, the quick-access list with its organize operation, and the
// expiry lists.
#include <gtest/gtest.h>

#include "model/expiry.h"
#include "model/model_fixture.h"
#include "model/organize.h"

namespace quillock {
namespace {

using test::AddNode;
using test::AddText;

TEST(FileOptions, EffectiveSaveMode) {
  auto doc = test::NewDoc();
  doc->SetCommonSaveMode(kSaveWhenClosing);
  EXPECT_EQ(doc->GetFileOptions().GetSaveMode(), kSaveUseCommon);
  EXPECT_EQ(doc->EffectiveSaveMode(), kSaveWhenClosing);
  for (int32_t mode : {kSaveWithCommand, kSaveWhenClosing, kSaveAfterEachChange}) {
    doc->GetFileOptions().SetSaveMode(mode);
    EXPECT_EQ(doc->EffectiveSaveMode(), mode);
  }
}

TEST(FileOptions, TheCurrentFilePageReplacesOnlyChangedOptions) {
  auto doc = test::NewDoc();
  doc->GetFileOptions().AddBackupTarget(u"/media/stick|host|3|0");
  doc->SetModifiedFlag(false);
  CFileOptions edited = doc->GetFileOptions();
  EXPECT_FALSE(ApplyFileOptions(*doc, edited));
  EXPECT_FALSE(doc->IsModified());
  edited.SetSaveMode(kSaveAfterEachChange);
  EXPECT_TRUE(ApplyFileOptions(*doc, edited));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetFileOptions().GetSaveMode(), kSaveAfterEachChange);
  doc->SetModifiedFlag(false);
  edited.ClearBackupTargets();
  EXPECT_TRUE(ApplyFileOptions(*doc, edited));
  EXPECT_TRUE(doc->GetFileOptions().GetBackupTargets().empty());
  EXPECT_EQ(CurrentFileOptionsNote(), u"These settings are stored within the current file.");
}

class QuickAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_doc = test::NewDoc();
    CEntry* folder = AddNode(*m_doc, nullptr, u"Folder", true);
    m_a = AddNode(*m_doc, folder, u"A");
    m_a1 = AddText(*m_a, u"User", u"u");
    m_a2 = AddText(*m_a, u"Pw", u"p", true);
    m_b = AddNode(*m_doc, nullptr, u"B");
    m_b1 = AddText(*m_b, u"PIN", u"1234", true);
  }
  std::vector<std::u16string> MenuTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& item : m_doc->GetQuickAccess())
      texts.push_back(item->GetMenuText().ToU16String());
    return texts;
  }

  std::unique_ptr<CMainDoc> m_doc;
  CEntry *m_a, *m_b;
  CSingleText *m_a1, *m_a2, *m_b1;
};

TEST_F(QuickAccessTest, RebuildKeepsOrderAddsNewItemsAndDropsStaleOnes) {
  // Two objects with the same text both appear, in tree and list order.
  m_b1->SetQuickAccessText(u"Same");
  m_a2->SetQuickAccessText(u"Same");
  m_a1->SetQuickAccessText(u"Login");
  m_doc->RebuildQuickAccess();
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"Login", u"Same", u"Same"}));
  EXPECT_EQ(m_doc->GetQuickAccess()[2]->GetEntryId(), m_b->GetId());

  size_t position = 99;
  EXPECT_EQ(FindQuickAccess(m_doc->GetQuickAccess(), m_a->GetId(), m_a2->GetId(), &position),
            m_doc->GetQuickAccess()[1].get());
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(FindQuickAccess(m_doc->GetQuickAccess(), m_a->GetId(), 12345, &position), nullptr);
  EXPECT_EQ(position, 3u);

  // Existing items keep their place; a new one goes to the end.
  std::swap(m_doc->GetQuickAccess()[0], m_doc->GetQuickAccess()[2]);
  m_a1->SetQuickAccessText(u"Renamed");
  m_doc->RebuildQuickAccess();
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"Same", u"Same", u"Renamed"}));

  // Deleting an entry removes its items at the next rebuild.
  ASSERT_TRUE(m_doc->DeleteEntry(m_a));
  m_doc->RebuildQuickAccess();
  ASSERT_EQ(m_doc->GetQuickAccess().size(), 1u);
  EXPECT_EQ(m_doc->GetQuickAccess()[0]->GetEntryId(), m_b->GetId());
}

TEST_F(QuickAccessTest, OrganizeWorksOnACopy) {
  m_a1->SetQuickAccessText(u"One");
  m_a2->SetQuickAccessText(u"Two");
  m_b1->SetQuickAccessText(u"Three");
  m_doc->RebuildQuickAccess();
  m_doc->SetModifiedFlag(false);

  CQuickAccessArray copy = CopyQuickAccess(m_doc->GetQuickAccess());
  ASSERT_EQ(copy.size(), 3u);
  // The dialog: reorder, rename, remove.
  std::swap(copy[0], copy[2]);  // Three, Two, One
  copy[0]->SetMenuText(u"PIN card");
  copy.erase(copy.begin() + 1);  // Two removed
  EXPECT_EQ(MenuTexts(),
            (std::vector<std::u16string>{u"One", u"Two", u"Three"}));  // untouched so far

  ApplyOrganizedQuickAccess(*m_doc, copy);
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"PIN card", u"One"}));
  EXPECT_EQ(m_b1->GetQuickAccessText(), u"PIN card");
  EXPECT_FALSE(m_a2->HasQuickAccessText());
  EXPECT_EQ(m_a1->GetQuickAccessText(), u"One");
  EXPECT_TRUE(m_doc->IsModified());

  // An item whose entry is gone is ignored when the texts are written back and
  // dropped by the rebuild.
  CQuickAccessArray stale = CopyQuickAccess(m_doc->GetQuickAccess());
  ASSERT_TRUE(m_doc->DeleteEntry(m_b));
  ApplyOrganizedQuickAccess(*m_doc, stale);
  EXPECT_EQ(MenuTexts(), std::vector<std::u16string>{u"One"});
}

TEST_F(QuickAccessTest, ListFollowsTheDocumentsOperations) {
  // An edit through the document adds the object at once.
  m_b1->SetQuickAccessText(u"PIN");
  m_doc->DataObjectsChanged(*m_b);
  EXPECT_EQ(MenuTexts(), std::vector<std::u16string>{u"PIN"});
  // A new entry with a marked object comes last; moving keeps the order.
  std::unique_ptr<CEntry> entry = m_doc->CreateEntry(u"C", false);
  AddText(*entry, u"Pw", u"c", true)->SetQuickAccessText(u"C pw");
  CEntry* c = m_doc->InsertEntry(nullptr, std::move(entry), false);
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"PIN", u"C pw"}));
  ASSERT_TRUE(m_doc->MoveEntry(m_b, c, false));
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"PIN", u"C pw"}));
  // In a bulk change the list is rebuilt once, at its end.
  {
    CMainDoc::CBulkChange bulk(*m_doc);
    m_a1->SetQuickAccessText(u"User");
    m_doc->DataObjectsChanged(*m_a);
    EXPECT_EQ(MenuTexts().size(), 2u);
  }
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"PIN", u"C pw", u"User"}));
  // Deleting a folder drops the items of the entries inside.
  ASSERT_TRUE(m_doc->DeleteEntry(m_a->GetParent()));
  EXPECT_EQ(MenuTexts(), (std::vector<std::u16string>{u"PIN", u"C pw"}));
  ASSERT_TRUE(m_doc->DeleteEntry(c));
  EXPECT_EQ(MenuTexts(), std::vector<std::u16string>{u"PIN"});
}

class ExpiryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_doc = test::NewDoc();
    m_now = NowFileTime();
    m_today = StartOfLocalDay(m_now);
  }
  CEntry* Expiring(std::u16string_view name, int32_t daysFromToday, CEntry* parent = nullptr) {
    CEntry* entry = AddNode(*m_doc, parent, name);
    entry->SetExpiryPeriod(30);
    entry->SetExpiryDate(AddLocalDays(m_today, daysFromToday));
    return entry;
  }
  static std::vector<std::pair<std::u16string, std::u16string>> Lines(
      const std::vector<CExpiryItem>& items) {
    std::vector<std::pair<std::u16string, std::u16string>> lines;
    for (const auto& item : items)
      lines.emplace_back(item.entry->GetName().ToU16String(), item.text);
    return lines;
  }

  std::unique_ptr<CMainDoc> m_doc;
  FileTime m_now = 0, m_today = 0;
};

TEST_F(ExpiryTest, ExpiredAndExpiringLists) {
  CEntry* folder = AddNode(*m_doc, nullptr, u"Folder", true);
  folder->SetExpiryDate(AddLocalDays(m_today, -3));  // folders never appear
  Expiring(u"today", 0, folder);
  Expiring(u"yesterday", -1);
  Expiring(u"long ago", -40);
  Expiring(u"tomorrow", 1);
  Expiring(u"in a week", 7);
  Expiring(u"in eight days", 8);
  AddNode(*m_doc, nullptr, u"never");

  using Lines_ = std::vector<std::pair<std::u16string, std::u16string>>;
  EXPECT_EQ(Lines(ExpiredEntries(m_doc->GetRoot(), m_now)),
            (Lines_{{u"today", u"today"}, {u"yesterday", u"1 day"}, {u"long ago", u"40 days"}}));
  EXPECT_EQ(Lines(ExpiringEntries(m_doc->GetRoot(), m_now)),
            (Lines_{{u"tomorrow", u"1 day"}, {u"in a week", u"7 days"}}));
  EXPECT_EQ(ExpiredEntriesColumns(), u"Entry\tExpired since");
  EXPECT_EQ(ExpiringEntriesColumns(), u"Entry\tExpires in");
  EXPECT_EQ(ExpiredEntriesTitle(), u"Expired Entries");
  EXPECT_EQ(ExpiringEntriesTitle(), u"Expiring Entries");
}

TEST_F(ExpiryTest, ExpiryPage) {
  CEntry* entry = AddNode(*m_doc, nullptr, u"E");
  EXPECT_EQ(ProposedExpiryDays(*entry), 90);

  ApplyExpirySetting(*entry, true, 30, false, m_now);  // gains a period: date set
  EXPECT_EQ(entry->GetExpiryPeriod(), 30);
  EXPECT_EQ(entry->DaysUntilExpiry(m_now), 30);
  EXPECT_EQ(ProposedExpiryDays(*entry), 30);

  // Changing the days of an entry that already expires keeps its date ...
  const FileTime later = AddLocalDays(m_today, 5) + 1;
  ApplyExpirySetting(*entry, true, 60, false, later);
  EXPECT_EQ(entry->GetExpiryPeriod(), 60);
  EXPECT_EQ(entry->DaysUntilExpiry(m_now), 30);
  // ... until "Reset" counts again from today.
  ApplyExpirySetting(*entry, true, 60, true, later);
  EXPECT_EQ(entry->DaysUntilExpiry(later), 60);

  ApplyExpirySetting(*entry, false, 60, false, m_now);  // loses its period: no date
  EXPECT_EQ(entry->GetExpiryPeriod(), 0);
  EXPECT_EQ(entry->GetExpiryDate(), 0u);
  EXPECT_TRUE(ExpiredEntries(m_doc->GetRoot(), m_now).empty());
}

}  // namespace
}  // namespace quillock
