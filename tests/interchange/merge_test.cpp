// Merging another password file: matching by identifier or path, the
// comparison, and "Import" / "Overwrite".
#include "interchange/merge.h"

#include <gtest/gtest.h>

#include "framework/unicode.h"
#include "interchange/import_run.h"
#include "interchange/kvault_import.h"
#include "interchange_fixture.h"
#include "model/ref_object.h"
#include "model/text_objects.h"

namespace quillock::test {
namespace {

// Rows keep their order. Any state other than kMergeNew prints as "Changed", followed by the row's
// path.
std::vector<std::string> Rows(const std::vector<CMergeRow>& rows) {
  std::vector<std::string> out;
  for (const CMergeRow& row : rows)
    out.push_back(std::string(row.state == kMergeNew ? "New " : "Changed ") +
                  Utf16ToUtf8(row.path.view()));
  return out;
}

using Strings = std::vector<std::string>;

// Work/ { Mail, Bank }, Loose
std::unique_ptr<CMainDoc> Original() {
  auto doc = NewDoc();
  CEntry* work = AddNode(*doc, nullptr, u"Work", true);
  CEntry* mail = AddNode(*doc, work, u"Mail");
  AddObject(*mail, kKindText, u"User", u"jane");
  AddObject(*mail, kKindPassword, u"Password", u"one");
  CEntry* bank = AddNode(*doc, work, u"Bank");
  AddObject(*bank, kKindPassword, u"PIN", u"1234");
  CEntry* loose = AddNode(*doc, nullptr, u"Loose");
  AddObject(*loose, kKindMemo, u"Notes", u"a\r\nb");
  return doc;
}

// Paths are entry names from the top joined by " | ".
CEntry* Find(CMainDoc& doc, std::u16string_view path) {
  return doc.FindEntryByBarPath(path);
}

// The index counts the entry's data objects in order, and the object there is assumed to be a
// value object.
void SetValue(CEntry& entry, size_t index, std::u16string_view value) {
  static_cast<CValueObject&>(*entry.GetDataObjects()[index]).SetValue(value);
}

TEST(Merge, FilesThatShareTheirIdentifierMatchByEntryIdentifier) {
  auto doc = Original();
  auto copy = std::make_unique<CMainDoc>();
  // The copy is loaded from the open file's own bytes, so both share one file identifier and
  // entries are matched by entry identifier.
  copy->LoadFromBytes(doc->WriteToBytes(), CMasterKey::Make(kCipherBlowfish, u"pw"));
  ASSERT_EQ(copy->GetFileId(), doc->GetFileId());
  // In the copy: Mail renamed and changed, a new entry in a new folder, Bank untouched.
  CEntry* mail = Find(*copy, u"Work | Mail");
  mail->SetName(u"Mail (new)");
  SetValue(*mail, 1, u"two");
  CEntry* deep =
      AddNode(*copy, AddNode(*copy, Find(*copy, u"Work"), u"New folder", true), u"Fresh");
  AddObject(*deep, kKindText, u"User", u"f");
  // The identifier is taken from the open file, to show that the renamed entry in the copy still
  // matches it.
  const int32_t mailId = Find(*doc, u"Work | Mail")->GetId();

  std::vector<CMergeRow> rows = CompareForMerge(*doc, *copy);
  // The untouched Bank gives no row. Rows carry the copy's path, so the changed entry shows its
  // new name.
  EXPECT_EQ(Rows(rows), (Strings{"Changed Work | Mail (new)", "New Work | New folder | Fresh"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].match->GetId(), mailId);

  // ApplyMerge acts on each row according to the operation chosen here.
  rows[0].operation = kMergeOverwrite;
  rows[1].operation = kMergeImport;
  CMergeResult result = ApplyMerge(*doc, *copy, rows);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.overwritten, 1u);
  EXPECT_EQ(result.imported, 1u);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(Dump(*doc->GetRoot()),
            "[F] Work\n"
            "  [E] Mail (new)\n"
            "    text User=jane\n"
            "    password Password=two\n"
            "  [E] Bank\n"
            "    password PIN=1234\n"
            "  [F] New folder\n"
            "    [E] Fresh\n"
            "      text User=f\n"
            "[E] Loose\n"
            "  memo Notes=a\\r\\nb\n");
  // Overwriting keeps the open file's entry and identifier, and takes the name and values from the
  // copy.
  EXPECT_EQ(Find(*doc, u"Work | Mail (new)")->GetId(), mailId);
  // An imported entry gets a fresh identifier in the open file.
  EXPECT_NE(Find(*doc, u"Work | New folder | Fresh")->GetId(), deep->GetId());
  // The imported entry has an identifier of its own but is found by its path.
  EXPECT_TRUE(CompareForMerge(*doc, *copy).empty());
}

TEST(Merge, OtherFilesMatchByPathUnderTheirOwnKey) {
  auto doc = Original();
  // Another file (other identifier, cipher and password) with the same entries.
  auto other = std::make_unique<CMainDoc>();
  // A new document with AES and its own password. Importing the open file into it gives equal
  // content under another file identifier, so matching falls back to paths.
  other->NewDocument(kCipherAES, u"other", false);
  {
    CImportBuilder builder(*other, nullptr);
    ASSERT_TRUE(Finish(builder, ImportPasswordFile(*doc, builder)).Ok());
  }
  ASSERT_NE(other->GetFileId(), doc->GetFileId());
  EXPECT_TRUE(CompareForMerge(*doc, *other).empty());

  SetValue(*Find(*other, u"Work | Bank"), 0, u"9999");
  AddObject(*AddNode(*other, nullptr, u"Extra"), kKindURL, u"URL", u"https://e.example.com/");
  // A second "Loose" in the open file: the first in tree order is the match.
  CEntry* second = AddNode(*doc, nullptr, u"Loose");
  std::vector<CMergeRow> rows = CompareForMerge(*doc, *other);
  EXPECT_EQ(Rows(rows), (Strings{"Changed Work | Bank", "New Extra"}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].match, Find(*doc, u"Work | Bank"));
  // Comparing again gives the same two rows, and the second "Loose" stays without objects, so it
  // was never the match.
  EXPECT_TRUE(CompareForMerge(*doc, *other).size() == 2 && second->GetDataObjects().empty());

  for (CMergeRow& row : rows)
    row.operation = row.state == kMergeNew ? kMergeImport : kMergeOverwrite;
  ASSERT_TRUE(ApplyMerge(*doc, *other, rows).ok);
  EXPECT_EQ(Utf16ToUtf8(Find(*doc, u"Work | Bank")->GetDataObjects()[0]->GetValue().view()),
            "9999");
  const CEntry* extra = Find(*doc, u"Extra");
  ASSERT_NE(extra, nullptr);
  // The imported entry is re-keyed to the open file's key object, not the other file's.
  EXPECT_EQ(extra->GetKeyObject(), &doc->GetKeyObject());
  EXPECT_EQ(Utf16ToUtf8(extra->GetDataObjects()[0]->GetValue().view()), "https://e.example.com/");
  // After the merge both files agree, so the comparison finds nothing.
  EXPECT_TRUE(CompareForMerge(*doc, *other).empty());
}

TEST(Merge, NothingChosenChangesNothingAndReferencesFollowTheirTargets) {
  auto doc = Original();
  auto other = NewDoc(kCipherTwofish);
  CEntry* target = AddNode(*other, nullptr, u"Target");
  AddObject(*target, kKindPassword, u"Password", u"t");
  CEntry* source = AddNode(*other, nullptr, u"Source");
  auto ref = std::make_unique<CRefObject>();
  ref->SetKeyObject(&other->GetKeyObject());
  ref->SetLookup(other.get());
  // The reference names Target's entry identifier and the identifier of its password object.
  ref->SetReference(target->GetId(), target->GetDataObjects()[0]->GetId());
  source->AddDataObject(std::move(ref));

  std::vector<CMergeRow> rows = CompareForMerge(*doc, *other);
  ASSERT_EQ(Rows(rows), (Strings{"New Target", "New Source"}));
  doc->SetModifiedFlag(false);
  // Rows as returned by CompareForMerge carry no action, so applying them leaves the document
  // unmodified.
  ASSERT_TRUE(ApplyMerge(*doc, *other, rows).ok);
  EXPECT_FALSE(doc->IsModified());

  for (CMergeRow& row : rows) row.operation = kMergeImport;
  ASSERT_TRUE(ApplyMerge(*doc, *other, rows).ok);
  auto* copied = DynamicDowncast<CRefObject>(Find(*doc, u"Source")->GetDataObjects()[0].get());
  ASSERT_NE(copied, nullptr);
  // The copied reference is rewritten to the identifier Target received in the open file.
  EXPECT_EQ(copied->GetRefEntryId(), Find(*doc, u"Target")->GetId());
  other.reset();  // the reference looks up in the open file, not the other one
  // The value is read after the other file is gone and still resolves to Target's password.
  EXPECT_EQ(Utf16ToUtf8(copied->GetValue().view()), "t");
}

}  // namespace
}  // namespace quillock::test
