// Data objects: kinds, actions, comparison, copying, TAN lists, references,
// search matching; and the entry operations built on them.
#include <gtest/gtest.h>

#include "model/data_object_factory.h"
#include "model/file_object.h"
#include "model/model_fixture.h"
#include "model/records/find_data.h"
#include "model/ref_object.h"
#include "model/tan_list.h"

namespace quillock {
namespace {

// FakeHost records each host call so tests can inspect it: copied and opened text, the selected
// entry id, and a count shared by open, extract and drag. EditObject returns editResult, which
// lets a test check that DoAction passes the host's result through.
class FakeHost : public IDataObjectHost {
 public:
  void CopyToClipboard(const SecureString& text) override { clipboard = text.ToU16String(); }
  int32_t EditObject(CDataObject&) override { return editResult; }
  void OpenURL(const SecureString& url) override { opened = url.ToU16String(); }
  bool GetTAN(CDataObject&) override { return true; }
  bool EditTANList(CDataObject&) override { return false; }
  // The comma operator counts the call, then returns true.
  bool OpenFile(const CFileRecord&) override { return ++fileActions, true; }
  bool ExtractFile(const CFileRecord&) override { return ++fileActions, true; }
  bool DragFile(const CFileRecord&) override { return ++fileActions, true; }
  void SelectEntry(int32_t id) override { selected = id; }

  std::u16string clipboard, opened;
  int32_t editResult = 3;
  int fileActions = 0;
  int32_t selected = 0;
};

class DataObjectTest : public ::testing::Test {
 protected:
  // Every test gets a fresh document. key points into that document, and entry is a node created
  // in it.
  void SetUp() override {
    doc = test::NewDoc();
    key = &doc->GetKeyObject();
    entry = test::AddNode(*doc, nullptr, u"entry");
  }
  std::unique_ptr<CMainDoc> doc;
  CCryptObject* key;
  CEntry* entry;
  FakeHost host;
};

// In every case listed, the default action is also the first action of the list.
TEST_F(DataObjectTest, KindsDefaultActionsAndActionLists) {
  struct Case {
    int32_t kind;
    int32_t defaultAction;
    std::vector<int32_t> actions;
  };
  for (const Case& c : std::vector<Case>{
           {kKindText, 1, {1, 2, 4}},
           {kKindPassword, 1, {1, 2, 4, 8}},
           {kKindMemo, 1, {1, 2, 4}},
           {kKindTANList, 1, {1, 2, 4}},
           {kKindURL, 16, {16, 2, 4}},
           {kKindFile, 256, {256, 128, 64}},
           {kKindMessage, 32, {32}},
       }) {
    auto object = CreateDataObjectOfKind(c.kind);
    ASSERT_TRUE(object) << c.kind;
    EXPECT_EQ(object->GetKind(), c.kind);
    EXPECT_EQ(object->GetDefaultAction(), c.defaultAction) << c.kind;
    EXPECT_EQ(object->GetActions(), c.actions) << c.kind;
  }
  auto password = CreateDataObjectOfKind(kKindPassword);
  // With true passed, a password drops action 8 from its list.
  EXPECT_EQ(password->GetActions(true), (std::vector<int32_t>{1, 2, 4}));
  // 7 is not a creatable kind, so the factory returns null.
  EXPECT_EQ(CreateDataObjectOfKind(7), nullptr);
  EXPECT_EQ(CreateDataObjectOfKind(kKindText)->GetButtonBitmap(0), 136);
  EXPECT_EQ(CreateDataObjectOfKind(kKindURL)->GetButtonBitmap(0), 138);
  EXPECT_EQ(CreateDataObjectOfKind(kKindFile)->GetButtonBitmap(0), -1);
  EXPECT_EQ(CreateDataObjectOfKind(kKindText)->GetActionImage(kActionGoToReference), 12);
  // A drag on a TAN list counts as changing data, while a copy on text does not.
  EXPECT_TRUE(CreateDataObjectOfKind(kKindTANList)->ActionChangesData(kActionDrag));
  EXPECT_FALSE(CreateDataObjectOfKind(kKindText)->ActionChangesData(kActionCopy));
}

// A new editor object gets a default label. Only text, password, memo and URL objects take the
// given value, while TAN list, file and reference objects start empty.
TEST_F(DataObjectTest, EditorObjectsByKind) {
  struct Case {
    int32_t kind;
    std::u16string label;
    std::u16string value;
  };
  for (const Case& c : std::vector<Case>{{kKindText, u"<Enter label here>", u"given"},
                                         {kKindPassword, u"Password", u"given"},
                                         {kKindMemo, u"<Enter label here>", u"given"},
                                         {kKindTANList, u"TAN List", u""},
                                         {kKindURL, u"URL", u"given"},
                                         {kKindFile, u"File", u""},
                                         {kKindReference, u"Cross-Reference", u""}}) {
    auto object = NewEditorDataObject(c.kind, key, u"given");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetLabel().view(), c.label) << c.kind;
    EXPECT_EQ(object->GetValue().view(), c.value) << c.kind;
  }
  EXPECT_EQ(NewEditorDataObject(kKindURL, key)->GetValue().view(), u"http://www.");
}

// Each ignore flag masks exactly one difference. Label, visibility and quick-access text each need
// their own flag.
TEST_F(DataObjectTest, EqualsWithFlags) {
  CSingleText* a = test::AddText(*entry, u"Password", u"v", true);
  auto b = a->Clone();
  EXPECT_TRUE(a->Equals(*b));
  b->SetLabel(u"Other");
  EXPECT_FALSE(a->Equals(*b));
  EXPECT_TRUE(a->Equals(*b, kEqualsIgnoreLabel));
  b->SetVisible(false);
  EXPECT_FALSE(a->Equals(*b, kEqualsIgnoreLabel));
  EXPECT_TRUE(a->Equals(*b, kEqualsIgnoreLabel | kEqualsIgnoreVisible));
  b->SetQuickAccessText(u"menu");
  EXPECT_TRUE(a->Equals(*b, kEqualsIgnoreLabel | kEqualsIgnoreVisible | kEqualsIgnoreQuickAccess));
  // Same value, different password mark: not equal.
  auto c = a->Clone();
  // The cast holds because a was created as a CSingleText.
  static_cast<CSingleText&>(*c).SetPassword(false);
  EXPECT_FALSE(a->Equals(*c));
  // Same value in another class: not equal.
  auto memo = CreateDataObject<CMultiText>(key, u"Password");
  memo->SetValue(u"v");
  EXPECT_FALSE(a->Equals(*memo));
  EXPECT_FALSE(memo->Equals(*a));
}

// Clone keeps the learn title, the option word and the id, but resets the learn level and the
// extra values to 0.
TEST_F(DataObjectTest, CopyingLeavesLearnLevelAndExtraValues) {
  CSingleText* a = test::AddText(*entry, u"l", u"v");
  a->SetLearnTitle(u"question");
  a->SetLearnLevel(4);
  a->SetExtraValues(1, 2);
  a->SetOptionWord(5);
  a->SetId(77);
  auto copy = a->Clone();
  EXPECT_EQ(copy->GetLearnTitle().view(), u"question");
  EXPECT_EQ(copy->GetLearnLevel(), 0);
  EXPECT_EQ(copy->GetExtraValue1(), 0);
  EXPECT_EQ(copy->GetOptionWord(), 5u);
  EXPECT_EQ(copy->GetId(), 77);
  // Raising the level at 4 leaves it at 4, and lowering it at 0 leaves it at 0, so the level is
  // held within those bounds.
  a->RaiseLearnLevel();
  EXPECT_EQ(a->GetLearnLevel(), 4);
  a->SetLearnLevel(0);
  a->LowerLearnLevel();
  EXPECT_EQ(a->GetLearnLevel(), 0);
}

TEST_F(DataObjectTest, TextActionsThroughTheHost) {
  CSingleText* password = test::AddText(*entry, u"Password", u"secret", true);
  // Copying returns 0 and puts the plain value on the host clipboard.
  EXPECT_EQ(password->DoAction(kActionCopy, host), 0);
  EXPECT_EQ(host.clipboard, u"secret");
  EXPECT_EQ(password->GetDisplayState(), 0);
  // Show-password toggles the display state between 0 and 4, and each switch reports
  // kActionResultDisplayChanged.
  EXPECT_EQ(password->DoAction(kActionShowPassword, host), kActionResultDisplayChanged);
  EXPECT_EQ(password->GetDisplayState(), 4);
  EXPECT_EQ(password->GetActionImage(kActionShowPassword), 6);
  EXPECT_EQ(password->GetActionTip(kActionShowPassword),
            u"Click to switch off the password display.");
  EXPECT_EQ(password->DoAction(kActionShowPassword, host), kActionResultDisplayChanged);
  EXPECT_EQ(password->GetDisplayState(), 0);
  // Once the display is set to last until switched off, the password stays shown until
  // ClearTransient hides it.
  password->SetDisplayUntil(kDisplayUntilSwitchedOff);
  EXPECT_TRUE(password->IsPasswordShown());
  password->ClearTransient();
  EXPECT_FALSE(password->IsPasswordShown());
  host.editResult = 35;
  // Edit returns whatever FakeHost's EditObject returned, here 35.
  EXPECT_EQ(password->DoAction(kActionEdit, host), 35);
  EXPECT_EQ(password->GetDefaultCommandText(), u"Copy Password");

  auto url = CreateDataObject<CURLText>(key, u"Site");
  url->SetValue(u"https://example.com");
  url->DoDefaultAction(host);
  EXPECT_EQ(host.opened, u"https://example.com");
  // The default command text joins the action with the label, as in "Copy Password" and "Open
  // Site".
  EXPECT_EQ(url->GetDefaultCommandText(), u"Open Site");
  auto message = CreateDataObject<CMessageText>(key, u"Message");
  // A message object's default action asks the caller to delete the object.
  EXPECT_EQ(message->DoDefaultAction(host), kActionResultDeleteObject);
  auto file = CreateDataObject<CFileObject>(key, u"File");
  file->DoDefaultAction(host);
  file->DoAction(kActionExtractFile, host);
  // The default action and the extract action of a file both reach the host, which gives a count
  // of 2.
  EXPECT_EQ(host.fileActions, 2);
  EXPECT_EQ(file->GetFileRecord(), &file->GetFile());
}

TEST_F(DataObjectTest, TanListTextForm) {
  auto list = CreateDataObject<CTANList>(key, u"TANs");
  EXPECT_EQ(list->GetValue().view(), u"");
  EXPECT_EQ(list->GetDisplayText().view(), u"TAN list is empty");
  list->AddTAN(u"1", u"123456", u"AB");
  list->AddTAN(u"2", u"1234", u"ABCD");
  // Column widths come from free TANs only: the longest TAN is 6 characters and the longest BEN is
  // 4.
  list->AddTAN(u"3", u"999999999999", u"X").SetUsageTime(5);  // used: not listed, not measured
  // a = 6, b = 4: each pair is 8 + 6 characters, 60 / 10 = 6 pairs a line.
  EXPECT_EQ(list->GetValue().view(), u"123456  AB    1234    ABCD  ");
  // With 7 free pairs at 6 a line, the text wraps once and the second line holds a single pair.
  for (int i = 0; i < 5; ++i) list->AddTAN(u"", u"000000", u"ZZZZ");
  std::u16string text = list->GetValue().ToU16String();
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 1);
  EXPECT_EQ(text.substr(text.find(u'\n') + 1), u"000000  ZZZZ  ");
  EXPECT_EQ(list->GetDisplayText().view(), u"7 free TANs available");
  // Without TAN or BEN text: one pair a line.
  auto blank = CreateDataObject<CTANList>(key, u"T");
  // Empty TAN and BEN give zero widths, so each pair is just its four padding spaces.
  blank->AddTAN(u"", u"");
  blank->AddTAN(u"", u"");
  EXPECT_EQ(blank->GetValue().view(), u"    \n    ");
  EXPECT_TRUE(list->DoAction(kActionCopy, host) == kActionResultChanged);
  // FakeHost's EditTANList returns false, and edit on the list then yields 0.
  EXPECT_EQ(list->DoAction(kActionEdit, host), 0);
}

TEST_F(DataObjectTest, EmptyTanListRoundTrip) {
  entry->AddDataObject(CreateDataObject<CTANList>(key, u"none"));
  // The document is written to bytes and read back with the password "pw". The empty list survives
  // as a single object holding no TANs.
  auto back = test::LoadBytes(doc->WriteToBytes(), u"pw");
  auto& objects = back->FindEntryByPath(u"entry")->GetDataObjects();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(static_cast<CTANList&>(*objects[0]).GetTANs().empty());
}

TEST_F(DataObjectTest, ReferenceFollowsItsTarget) {
  CEntry* other = test::AddNode(*doc, nullptr, u"other");
  CSingleText* target = test::AddText(*other, u"Password", u"shared", true);
  auto ref = CreateDataObject<CRefObject>(key, u"Ref");
  ref->SetLookup(doc.get());
  // The reference is resolved through the document by entry id and object id.
  ref->SetReference(other->GetId(), target->GetId());
  EXPECT_EQ(ref->GetValue().view(), u"shared");
  // A reference lists no action 2 and cannot be copied into an entry.
  EXPECT_EQ(ref->GetActions(), (std::vector<int32_t>{1, 4, 8, 512}));
  EXPECT_FALSE(ref->CanCopyToEntry());
  ref->DoAction(kActionCopy, host);
  EXPECT_EQ(host.clipboard, u"shared");
  ref->DoAction(kActionGoToReference, host);
  // Go-to-reference selects the entry that holds the target, not the target object itself.
  EXPECT_EQ(host.selected, other->GetId());
  // A reference to a reference resolves to nothing (no cycles).
  auto chained = CreateDataObject<CRefObject>(key, u"Chained");
  chained->SetLookup(doc.get());
  // Ownership moves into the entry, leaving ref empty, so only refInEntry is used from here on.
  CDataObject* refInEntry = entry->AddDataObject(std::move(ref));
  chained->SetReference(entry->GetId(), refInEntry->GetId());
  EXPECT_EQ(chained->GetValue().view(), u"");
  // Once the target entry is gone: empty, and only "go to".
  doc->DeleteEntry(other);
  EXPECT_EQ(refInEntry->GetValue().view(), u"");
  // Only action 512 is left for the dangling reference.
  EXPECT_EQ(refInEntry->GetActions(), (std::vector<int32_t>{512}));
}

TEST_F(DataObjectTest, SearchMatching) {
  CSingleText* password = test::AddText(*entry, u"Label", u"hidden value", true);
  CFindData find(key);
  find.m_options = CFindData::kData;
  find.SetSearchText(u"hidden");
  // With kData alone, a password's value is not searched, and kPasswords is needed for it.
  EXPECT_FALSE(password->MatchesSearch(find));
  find.m_options = CFindData::kData | CFindData::kPasswords;
  EXPECT_TRUE(password->MatchesSearch(find));
  // "label" finds "Label" through the label, so the match ignores case.
  find.SetSearchText(u"label");
  find.m_options = CFindData::kData;
  EXPECT_TRUE(password->MatchesSearch(find));
  find.m_options = CFindData::kEntries;
  EXPECT_FALSE(password->MatchesSearch(find));
  find.m_options = CFindData::kData;
  password->SetVisible(false);
  // An invisible object never matches.
  EXPECT_FALSE(password->MatchesSearch(find));
  auto list = CreateDataObject<CTANList>(key, u"label");
  // A TAN list does not match through its label.
  EXPECT_FALSE(list->MatchesSearch(find));
}

TEST_F(DataObjectTest, ReKeyedObjectsReadUnderTheNewKey) {
  CSingleText* text = test::AddText(*entry, u"L", u"value");
  text->SetQuickAccessText(u"qa");
  auto list = CreateDataObject<CTANList>(key, u"T");
  list->AddTAN(u"1", u"tan", u"ben").SetNote(u"note");
  CCryptObject fresh;
  fresh.NewSalt();
  fresh.Activate(CMasterKey::Make(kCipherAES, u"other"));
  // ReKey runs first, then each object is pointed at the fresh key. Values, quick-access text and
  // TAN notes all read back unchanged.
  text->ReKey(fresh);
  list->ReKey(fresh);
  text->SetKeyObject(&fresh);
  list->SetKeyObject(&fresh);
  EXPECT_EQ(text->GetValue().view(), u"value");
  EXPECT_EQ(text->GetQuickAccessText().view(), u"qa");
  EXPECT_EQ(list->GetTANs()[0].GetNote().view(), u"note");
  // A key without cipher cannot hold the values: the change is refused.
  CCryptObject none;
  // A CCryptObject that was never activated makes ReKey throw CCMPException.
  EXPECT_THROW(text->ReKey(none), CCMPException);
}

// --- entry contents --------------------------------------------------------------------

TEST_F(DataObjectTest, CopyContentsAndSameContents) {
  // CopyContents gives the copy its own data objects holding the same values, while the copy keeps
  // its own id.
  test::AddText(*entry, u"User", u"me");
  test::AddText(*entry, u"Password", u"pw1", true);
  entry->SetSymbol(4);
  entry->SetExpiryPeriod(10);
  entry->UpdateExpiryDate();
  auto copy = doc->CreateEntry(false);
  copy->CopyContents(*entry);
  EXPECT_TRUE(copy->SameContents(*entry));
  EXPECT_NE(copy->GetId(), entry->GetId());
  EXPECT_EQ(copy->GetDataObjects()[1]->GetValue().view(), u"pw1");
  EXPECT_NE(copy->GetDataObjects()[1].get(), entry->GetDataObjects()[1].get());
  // PasswordsDiffer is one-sided: an entry that lacks a password the other one has differs, but
  // not the other way round.
  EXPECT_FALSE(copy->PasswordsDiffer(*entry));
  static_cast<CSingleText&>(*copy->GetDataObjects()[1]).SetValue(u"pw2");
  EXPECT_FALSE(copy->SameContents(*entry));
  EXPECT_TRUE(copy->PasswordsDiffer(*entry));
  // A password the other entry has and this one lacks.
  auto plain = doc->CreateEntry(false);
  EXPECT_TRUE(plain->PasswordsDiffer(*entry));
  EXPECT_FALSE(entry->PasswordsDiffer(*plain));
  // Folders compare by name and search definition only.
  auto f1 = doc->CreateEntry(u"F", true);
  auto f2 = doc->CreateEntry(u"F", true);
  // A different modification time alone does not make folders differ.
  f2->SetModified(f1->GetModified() + 1);
  EXPECT_TRUE(f1->SameContents(*f2));
  f2->SetSearch(std::make_unique<CFindData>(key));
  EXPECT_FALSE(f1->SameContents(*f2));
  f1->CopyContents(*f2);
  EXPECT_TRUE(f1->SameContents(*f2));
  // Copying from an entry without a search clears the folder's search.
  f1->CopyContents(*plain);
  EXPECT_EQ(f1->GetSearch(), nullptr);
}

TEST_F(DataObjectTest, Expiry) {
  FileTime now = NowFileTime();
  // With no expiry period, the entry reports INT_MAX days and never expires.
  EXPECT_EQ(entry->DaysUntilExpiry(now), INT_MAX);
  EXPECT_FALSE(entry->IsExpired(now));
  entry->SetExpiryPeriod(30);
  entry->UpdateExpiryDate(now);
  EXPECT_EQ(entry->DaysUntilExpiry(now), 30);
  EXPECT_FALSE(entry->IsExpired(now));
  // 31 days after a 30-day period was set, the entry is expired.
  EXPECT_TRUE(entry->IsExpired(now + 31 * kFileTimeTicksPerDay));
  // Expiring today counts as expired.
  entry->SetExpiryDate(StartOfLocalDay(now));
  EXPECT_EQ(entry->DaysUntilExpiry(now), 0);
  EXPECT_TRUE(entry->IsExpired(now));
  // A period of 0 clears the expiry date to 0.
  entry->SetExpiryPeriod(0);
  entry->UpdateExpiryDate(now);
  EXPECT_EQ(entry->GetExpiryDate(), 0u);
}

TEST_F(DataObjectTest, QuickAccessRebuild) {
  CSingleText* a = test::AddText(*entry, u"A", u"1");
  CSingleText* b = test::AddText(*entry, u"B", u"2");
  // Two objects with the same quick-access text each get their own item, in object order.
  a->SetQuickAccessText(u"same");
  b->SetQuickAccessText(u"same");
  doc->RebuildQuickAccess();
  ASSERT_EQ(doc->GetQuickAccess().size(), 2u);
  EXPECT_EQ(doc->GetQuickAccess()[0]->GetObjectId(), a->GetId());
  EXPECT_EQ(doc->GetQuickAccess()[1]->GetMenuText().view(), u"same");
  // Order is kept; removed texts and deleted entries drop their items.
  std::swap(doc->GetQuickAccess()[0], doc->GetQuickAccess()[1]);
  a->SetQuickAccessText(u"");
  doc->RebuildQuickAccess();
  ASSERT_EQ(doc->GetQuickAccess().size(), 1u);
  EXPECT_EQ(doc->GetQuickAccess()[0]->GetObjectId(), b->GetId());
  doc->DeleteEntry(entry);
  doc->RebuildQuickAccess();
  EXPECT_TRUE(doc->GetQuickAccess().empty());
}

}  // namespace
}  // namespace quillock
