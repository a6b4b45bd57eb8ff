// The password file: byte layout, round trips, damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "model/file_object.h"
#include "model/model_fixture.h"
#include "model/records/pwgen_data.h"
#include "model/ref_object.h"
#include "model/tan_list.h"
#include "storage/archive.h"
#include "storage/file_io.h"

namespace quillock {
namespace {

using test::Dword;
using test::LoadBytes;
using test::NewDoc;
using test::RichDoc;
using test::Word;

// Turns a list of small integers into bytes, narrowing each to uint8_t, so they can be compared
// with slices of the stream.
std::vector<uint8_t> Raw(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

// Copies n bytes starting at from. The caller keeps from + n within b, because no bounds are
// checked.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t from, size_t n) {
  return std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(from),
                              b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

TEST(PasswordFileLayout, NewEmptyFileByteByByte) {
  auto doc = NewDoc(kCipherBlowfish, u"pw");
  std::vector<uint8_t> b = doc->WriteToBytes();
  // A file holding only the root is 446 bytes. Every offset below is fixed because the header text
  // is empty and the tree holds one record.
  ASSERT_EQ(b.size(), 446u);
  // Key object: class record (index 1), object (index 2).
  EXPECT_EQ(Slice(b, 0, 6), Raw({0xFF, 0xFF, 0x02, 0x00, 0x0C, 0x00}));
  EXPECT_EQ(std::string(b.begin() + 6, b.begin() + 18), "CCryptObject");
  // From offset 18 come the key object's schema 2, its salt at 22 (which must be nonzero), and the
  // 256-byte verification block filling 26 up to 282, where the header text begins.
  EXPECT_EQ(Dword(b, 18), 2u);
  EXPECT_EQ(Dword(b, 22), doc->GetKeyObject().GetSalt());
  EXPECT_NE(Dword(b, 22), 0u);
  EXPECT_EQ(0, std::memcmp(b.data() + 26, doc->GetKeyObject().VerificationBlock().data(), 256));
  EXPECT_EQ(Slice(b, 282, 4), Raw({0xFF, 0xFE, 0xFF, 0x00}));  // empty header text
  // The version 43 follows the header text, so its offset moves whenever that text is not empty.
  EXPECT_EQ(Dword(b, 286), 43u);
  EXPECT_EQ(Dword(b, 290), doc->GetFileId().first);
  EXPECT_EQ(Dword(b, 294), doc->GetFileId().second);
  EXPECT_EQ(Dword(b, 298), 0u);  // main-file identifier
  EXPECT_EQ(Dword(b, 302), 0u);
  EXPECT_EQ(Dword(b, 306), 0u);  // synchronisation flags
  EXPECT_EQ(Dword(b, 310), 1u);  // format flag
  EXPECT_EQ(Dword(b, 314), 0u);
  EXPECT_EQ(Dword(b, 318), 1u);  // entry counter of a new file
  EXPECT_EQ(Dword(b, 322), 0u);
  // Entry-contents table: row 0, the root: empty name, no objects.
  EXPECT_EQ(Slice(b, 326, 4), Raw({0, 0, 0, 0}));
  // Root: class record "CEntry" schema 43 (index 3), object index 4.
  EXPECT_EQ(Slice(b, 330, 6), Raw({0xFF, 0xFF, 43, 0, 6, 0}));
  EXPECT_EQ(std::string(b.begin() + 336, b.begin() + 342), "CEntry");
  EXPECT_EQ(Word(b, 342), 40u);  // entry format
  // The root's id is stored as a signed 32-bit value.
  EXPECT_EQ(static_cast<int32_t>(Dword(b, 344)), doc->GetRoot()->GetId());
  EXPECT_EQ(Dword(b, 348), 1u);                          // folder
  EXPECT_EQ(Dword(b, 352), 0u);                          // no search
  EXPECT_EQ(Slice(b, 356, 6), Raw({0, 0, 0, 0, 0, 0}));  // parent, sibling, child: null
  EXPECT_EQ(Word(b, 362), 0x0002u);                      // key object back-reference
  EXPECT_EQ(Dword(b, 364), 0u);                          // symbol
  EXPECT_EQ(Dword(b, 368), 1u);                          // data-object counter
  EXPECT_EQ(Word(b, 372), 0u);                           // AutoFill settings
  EXPECT_EQ(Dword(b, 410), 1u);
  EXPECT_EQ(Dword(b, 414), 0u);                                              // row index
  EXPECT_EQ(Word(b, 418), 0u);                                               // quick access
  EXPECT_EQ(Slice(b, 420, 12), Raw({43, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));  // file options
  EXPECT_EQ(Word(b, 432), 0u);                                               // embedded files
  EXPECT_EQ(Slice(b, 434, 12), Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));   // sync, log, searches
}

TEST(PasswordFileLayout, RecordsReferToTheKeyObjectByBackReference) {
  auto doc = NewDoc();
  CEntry* e = test::AddNode(*doc, nullptr, u"e");
  test::AddText(*e, u"l", u"v");
  std::vector<uint8_t> b = doc->WriteToBytes();
  // Row 1 holds the entry: name BYTES, then the array with one CSingleText whose
  // record starts with the key object reference WORD 0x0002.
  size_t row1 = 330;
  uint16_t nameLength = Word(b, row1);
  EXPECT_EQ(nameLength, 8u);  // "e" under Blowfish: 2 + 2 * 2 = 6, rounded up to 8
  // The object array begins after the 2-byte name length and the name bytes: 330 + 2 + 8 = 340.
  size_t array = row1 + 2 + nameLength;
  EXPECT_EQ(Word(b, array), 1u);
  // The array holds a count WORD of 1, then a new class record opened by 0xFFFF. The class name
  // starts 8 bytes into the array, after the count, tag, schema and name length of 2 bytes each.
  // "CSingleText" takes 11 bytes, so the record's first field sits at array + 19.
  EXPECT_EQ(Word(b, array + 2), 0xFFFFu);
  EXPECT_EQ(std::string(b.begin() + array + 8, b.begin() + array + 19), "CSingleText");
  EXPECT_EQ(Word(b, array + 19), 0x0002u);
  // The class name of the key object occurs once in the whole file.
  std::string all(b.begin(), b.end());
  // The search starts at 18, past the only expected copy at 6..17. Every later record names the
  // key object by its back-reference alone.
  EXPECT_EQ(all.find("CCryptObject", 18), std::string::npos);
}

TEST(PasswordFileLayout, HeaderTextShiftsOffsetsAndIsKept) {
  auto doc = NewDoc();
  doc->SetHeaderText(u"abc");
  std::vector<uint8_t> b = doc->WriteToBytes();
  // The header text "abc" is written as a marker ending in its length 3, followed by three UTF-16
  // units, 6 bytes in all. The version therefore moves from 286 to 292.
  EXPECT_EQ(Slice(b, 282, 4), Raw({0xFF, 0xFE, 0xFF, 3}));
  EXPECT_EQ(Dword(b, 292), 43u);
  auto back = LoadBytes(b, u"pw");
  EXPECT_EQ(back->GetHeaderText(), u"abc");
  // Writing the loaded document again gives back the same bytes.
  EXPECT_EQ(back->WriteToBytes(), b);
}

TEST(PasswordFileLayout, RootParentIsNullAndOtherParentsAreBackReferences) {
  auto doc = NewDoc();
  // Both names are empty, so rows 0 to 2 are 4 bytes each.
  CEntry* a = test::AddNode(*doc, nullptr, u"", true);
  test::AddNode(*doc, a, u"");
  std::vector<uint8_t> b = doc->WriteToBytes();
  // Rows 0..2 are empty (4 bytes each); the root record follows.
  size_t root = 326 + 12;
  ASSERT_EQ(Word(b, root), 0xFFFFu);
  // The fields begin 12 bytes after the record start: WORD 0xFFFF, WORD schema, WORD name length,
  // then the 6 bytes of "CEntry".
  size_t rootFields = root + 12;
  // Within the fields, the parent sits at +14, after the format WORD (2 bytes) and the id, folder
  // and search DWORDs (12 bytes). The sibling follows at +16 and the first child at +18.
  EXPECT_EQ(Word(b, rootFields + 14), 0u);  // root's parent
  EXPECT_EQ(Word(b, rootFields + 16), 0u);  // no sibling
  // First child: class back-reference 0x8003, object index 5.
  size_t child = rootFields + 18;
  EXPECT_EQ(Word(b, child), 0x8003u);
  // The child's fields start at child + 2, after its 2-byte class back-reference. Its parent field
  // refers to index 4, the root.
  EXPECT_EQ(Word(b, child + 2 + 14), 0x0004u);  // its parent: the root, index 4
  // The child has no sibling (a null WORD at +16), so its first-child slot at +18 holds the
  // grandchild. The grandchild's parent is index 5, the child.
  size_t grandchild = child + 2 + 18;
  EXPECT_EQ(Word(b, grandchild), 0x8003u);
  EXPECT_EQ(Word(b, grandchild + 2 + 14), 0x0005u);
}

TEST(PasswordFileLayout, CustomSymbolWithoutIconWritesTwoEmptyValues) {
  auto doc = NewDoc();
  CEntry* e = test::AddNode(*doc, nullptr, u"");
  // A custom symbol is set, but no icon is attached.
  e->SetSymbol(kSymbolCustom);
  std::vector<uint8_t> b = doc->WriteToBytes();
  // The file ends: ... row index, COUNT 0, COUNT 0 (icon, source), then the root's tail.
  auto plain = NewDoc();
  test::AddNode(*plain, nullptr, u"");
  // The only difference from a plain entry is the two empty COUNT WORDs, 2 bytes each.
  EXPECT_EQ(b.size(), plain->WriteToBytes().size() + 4);
  auto back = LoadBytes(b, u"pw");
  EXPECT_EQ(back->GetRoot()->GetFirstChild()->GetSymbol(), kSymbolCustom);
}

// --- round trips -------------------------------------------------------------------------

void ExpectSameTrees(const CMainDoc& a, const CMainDoc& b) {
  // Walks both trees side by side in GetNextInTree order, comparing contents, id and child count
  // node by node. Both walks must end at the same step, so one extra or missing node fails the
  // check.
  const CEntry* x = a.GetRoot();
  const CEntry* y = b.GetRoot();
  while (x && y) {
    EXPECT_TRUE(x->SameContents(*y)) << x->GetPath().ToU16String().size();
    EXPECT_EQ(x->GetId(), y->GetId());
    EXPECT_EQ(x->CountChildren(), y->CountChildren());
    x = x->GetNextInTree();
    y = y->GetNextInTree();
  }
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(y, nullptr);
}

// The parameter is the cipher type the document is created with.
class CipherRoundTrip : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CipherRoundTrip, EveryRecordReadsBackExactly) {
  // The password contains a non-ASCII character, so it has to be encoded the same way on write and
  // on read.
  auto doc = RichDoc(GetParam(), u"p\u00e4ss");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  auto back = LoadBytes(bytes, u"p\u00e4ss");
  EXPECT_EQ(back->GetKeyObject().GetType(), GetParam());
  EXPECT_FALSE(back->IsModified());
  ExpectSameTrees(*doc, *back);
  // The AutoFill log is not kept; everything else is written as read.
  doc->GetAutoFillLog().clear();
  // The reloaded document writes back exactly the bytes it was read from.
  EXPECT_EQ(back->WriteToBytes(), bytes);
  EXPECT_TRUE(back->GetAutoFillLog().empty());

  // Values decrypt under the loaded key.
  CEntry* mail = back->FindEntryByPath(u"Web | Mail \u20ac");
  ASSERT_NE(mail, nullptr);
  auto& objects = mail->GetDataObjects();
  // The static casts below depend on the record type RichDoc places at each of the eight
  // positions.
  ASSERT_EQ(objects.size(), 8u);
  EXPECT_EQ(objects[1]->GetValue().view(), u"s3cr\u00e9t");
  EXPECT_EQ(objects[1]->GetKind(), kKindPassword);
  EXPECT_EQ(objects[1]->GetLearnLevel(), 3);
  EXPECT_EQ(objects[1]->GetExtraValue2(), 6);
  EXPECT_EQ(objects[1]->GetOptionWord(), 9u);
  auto* password = static_cast<CSingleText*>(objects[1].get());
  ASSERT_NE(password->GetGeneratorSettings(), nullptr);
  EXPECT_EQ(password->GetGeneratorSettings()->m_length, 20u);
  EXPECT_FALSE(objects[2]->IsVisible());
  EXPECT_EQ(objects[2]->GetValue().view(), u"line 1\r\nline 2");
  EXPECT_EQ(static_cast<CMessageText*>(objects[4].get())->GetStoredValue(), 7);
  auto* tans = static_cast<CTANList*>(objects[5].get());
  ASSERT_EQ(tans->GetTANs().size(), 3u);
  EXPECT_TRUE(tans->IsITAN());
  EXPECT_EQ(tans->GetTANs()[1].GetNote().view(), u"rent");
  // Of the three TANs, two are still free.
  EXPECT_EQ(tans->CountFree(), 2);
  auto* file = static_cast<CFileObject*>(objects[6].get());
  EXPECT_EQ(file->GetFile().GetFileName().view(), u"note.txt");
  EXPECT_EQ(file->GetFile().GetContent().size(), 8u);
  EXPECT_EQ(objects[7]->GetValue().view(), u"shared value");  // the reference resolves
  EXPECT_EQ(mail->GetCustomIconSource().view(), u"/usr/share/icons/mail.ico");
  EXPECT_EQ(mail->GetCustomIcon().size(), 8u);
  EXPECT_EQ(mail->GetAutoFill().at(0)->GetName().view(), u"Login");
  ASSERT_EQ(back->GetQuickAccess().size(), 1u);
  EXPECT_EQ(back->GetQuickAccess()[0]->GetMenuText().view(), u"Mail password");
  EXPECT_EQ(back->GetFileOptions().GetBackupTargetTexts().at(0).view(), u"/media/usb\t1\t3");
  EXPECT_EQ(back->GetEmbeddedFiles().at(0)->GetFile().GetFileName().view(), u"embedded.bin");
  EXPECT_EQ(back->GetSyncRecords().at(0)->GetPath().view(), u"/media/usb/copy.kvault");
  EXPECT_EQ(back->GetSavedSearches().at(0)->GetSearchText().view(), u"saved");
  CEntry* search = back->FindEntryByPath(u"Find \"mail\"");
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->IsSearchFolder());
  EXPECT_EQ(search->GetSearch()->GetSearchText().view(), u"mail");
  EXPECT_EQ(back->GetSyncFlags(), kSyncWhenSaving);
}

// Five cipher types are covered, including no cipher at all.
INSTANTIATE_TEST_SUITE_P(AllCiphers, CipherRoundTrip,
                         ::testing::Values(kCipherBlowfishAnsi, kCipherBlowfish, kCipherTwofish,
                                           kCipherAES, kCipherNone));

TEST(PasswordFileRoundTrip, SiblingChainsKeepTheirOrder) {
  auto doc = NewDoc();
  CEntry* folder = test::AddNode(*doc, nullptr, u"big", true);
  // The 500 names repeat every 26 letters, so sorting by name could not bring back the order; only
  // the sibling chain keeps it.
  for (int i = 0; i < 500; ++i)
    test::AddNode(*doc, folder, u"n" + std::u16string(1, u'a' + i % 26));
  CEntry* last = folder->GetLastChild();
  // A grandchild under the second-to-last child puts a record with its own children in the middle
  // of the chain.
  test::AddNode(*doc, last->GetPrevSibling(), u"grandchild");
  // The last child is renamed so it can be found by name in the reloaded tree.
  last->SetName(u"last");
  auto back = LoadBytes(doc->WriteToBytes(), u"pw");
  ExpectSameTrees(*doc, *back);
  EXPECT_EQ(back->GetRoot()->GetFirstChild()->GetLastChild()->GetName().view(), u"last");
}

TEST(PasswordFileRoundTrip, MobileCopyCarriesTheRecordIdAndNoSyncRecords) {
  auto doc = RichDoc();
  CFileId mobileId{0x01D90000u, 0x12340000u};
  // The copy is built as bytes and loaded back. It carries the given id as its main-file id and
  // has no sync records.
  auto copy = LoadBytes(doc->WriteMobileCopyBytes(mobileId), u"pw");
  EXPECT_EQ(copy->GetMainFileId(), mobileId);
  EXPECT_TRUE(copy->IsMobileCopy());
  EXPECT_TRUE(copy->GetSyncRecords().empty());
  for (const CEntry* n = copy->GetRoot(); n; n = n->GetNextInTree()) {
    // In the copy, each node's synchronised time equals its modified time.
    EXPECT_EQ(n->GetSynchronised(), n->GetModified());
  }
  EXPECT_EQ(copy->GetEmbeddedFiles().at(0)->GetSynchronised(),
            copy->GetEmbeddedFiles().at(0)->GetModified());
  // The main file itself is unchanged by writing a copy.
  EXPECT_EQ(doc->GetSyncRecords().size(), 1u);
  EXPECT_TRUE(doc->GetMainFileId().IsZero());
}

TEST(PasswordFileRoundTrip, SampleTreeSurvives) {
  // The third argument adds the sample tree that the lookups below rely on.
  auto doc = NewDoc(kCipherAES, u"pw", true);
  auto back = LoadBytes(doc->WriteToBytes(), u"pw");
  ExpectSameTrees(*doc, *back);
  CEntry* hotmail = back->FindEntryByPath(u"Internet / Hotmail");
  ASSERT_NE(hotmail, nullptr);
  // A path may separate its parts with " / " or " | ", and names match case-sensitively. A path
  // with an extra leading part finds nothing.
  EXPECT_EQ(back->FindEntryByPath(u"Internet | Hotmail"), hotmail);
  EXPECT_EQ(back->FindEntryByPath(u"internet | hotmail"), nullptr);
  EXPECT_EQ(back->FindEntryByPath(u"Passwords | Internet | Hotmail"), nullptr);
  EXPECT_EQ(hotmail->GetDataObjects().at(2)->GetValue().view(), u"Rk5vTqWmz");
  CEntry* pin = back->FindEntryByPath(u"Online Banking | My Bank | PIN card");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->GetDataObjects().size(), 5u);
  EXPECT_EQ(pin->GetDataObjects().at(3)->GetKind(), kKindPassword);
}

// A saved file is written in pieces; they must add up to the same stream as
// the one built in memory, also when the file is several pieces long.
TEST(PasswordFileRoundTrip, SavedFileEqualsTheStreamInMemory) {
  auto doc = NewDoc(kCipherAES, u"pw", true);
  // 6000 entries with 300-character names give a stream of more than 3 << 20 = 3,145,728 bytes,
  // long enough to be written in several pieces.
  for (int i = 0; i < 6000; ++i) {
    CEntry* e = doc->InsertEntry(
        nullptr, doc->CreateEntry(u"entry " + std::u16string(300, u'x'), false), true);
    ASSERT_NE(e, nullptr);
  }
  const auto dir = std::filesystem::path(::testing::TempDir()) / "quillock-streamed-save";
  // The test starts from an empty directory, so files left over from an earlier run cannot affect
  // it.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(doc->SaveAs(dir / "big.kvault"));
  const std::vector<uint8_t> inMemory = doc->WriteToBytes();
  EXPECT_GT(inMemory.size(), size_t{3} << 20);
  EXPECT_EQ(ReadWholeFile(dir / "big.kvault"), inMemory);
  // WriteCopy must produce the same bytes as the in-memory stream as well.
  doc->WriteCopy(dir / "copy.kvault");
  EXPECT_EQ(ReadWholeFile(dir / "copy.kvault"), inMemory);
  std::filesystem::remove_all(dir);
}

// --- the entry-contents table ------------------------------------------------------------

TEST(EntryContentsTable, GapsTrailingRowsAndSharedRowsAreRead) {
  auto doc = NewDoc();
  CEntry* a = test::AddNode(*doc, nullptr, u"a");
  test::AddText(*a, u"label", u"value");
  test::AddNode(*doc, nullptr, u"b");
  // An editor copy holds a row while it lives: the file then has a gap.
  auto detached = doc->CreateEntry(u"detached", false);
  CEntry* c = test::AddNode(*doc, nullptr, u"c");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  auto back = LoadBytes(bytes, u"pw");
  EXPECT_EQ(test::ChildNames(*back->GetRoot()), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(back->GetRoot()->GetFirstChild()->GetDataObjects().at(0)->GetValue().view(), u"value");
  // c keeps its row index across the gap after the reload.
  EXPECT_EQ(back->GetRoot()->GetLastChild()->GetRowIndex(), c->GetRowIndex());
  // A new entry takes the free row of the gap.
  EXPECT_EQ(back->CreateEntry(false)->GetRowIndex(), detached->GetRowIndex());
}

TEST(EntryContentsTable, ReaderFindsTheRootAfterAnyNumberOfRows) {
  auto doc = NewDoc();
  test::AddNode(*doc, nullptr, u"x");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  // Insert ten empty rows and one row with a name after the two real ones.
  size_t rootAt = 326;
  rootAt += 4;                            // row 0
  rootAt += 2 + Word(bytes, rootAt) + 2;  // row 1
  ASSERT_EQ(Word(bytes, rootAt), 0xFFFFu);
  // Forty zero bytes make ten empty 4-byte rows. The named row is a length of 8, eight name bytes
  // and an object count of 0, 12 bytes in all.
  std::vector<uint8_t> extra(40, 0);
  std::vector<uint8_t> named{8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
  extra.insert(extra.end(), named.begin(), named.end());
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rootAt), extra.begin(), extra.end());
  // The reader has to skip every added row before it reaches the root's class record.
  auto back = LoadBytes(bytes, u"pw");
  EXPECT_EQ(test::ChildNames(*back->GetRoot()), (std::vector<std::u16string>{u"x"}));
}

TEST(EntryContentsTable, RowWithLongNameIsNotTakenForTheRoot) {
  auto doc = NewDoc();
  // 40,000 characters: the encrypted name needs the long COUNT (WORD 0xFFFF, DWORD).
  std::u16string name(40'000, u'n');
  test::AddNode(*doc, nullptr, name);
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  // Row 1's name length starts with 0xFFFF, the same WORD that opens the root's class record. The
  // reader must still read it as a long count.
  EXPECT_EQ(Word(bytes, 330), 0xFFFFu);
  auto back = LoadBytes(bytes, u"pw");
  EXPECT_EQ(back->GetRoot()->GetFirstChild()->GetName().view(), name);
}

// --- opening and refusing ---------------------------------------------------------------------

TEST(PasswordFileOpen, WrongPasswordSaysSoAndNothingElse) {
  auto doc = NewDoc(kCipherAES, u"right");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  try {
    LoadBytes(bytes, u"wrong");
    FAIL() << "no exception";
  } catch (const CDocumentException& e) {
    EXPECT_EQ(e.GetKind(), CDocumentException::Kind::WrongPassword);
    // The message is exactly this text and does not include a path.
    EXPECT_STREQ(e.what(), "Password is not correct.");
  }
}

TEST(PasswordFileOpen, NoPasswordFilesOpenWithoutOne) {
  auto doc = NewDoc(kCipherNone, u"");
  test::AddNode(*doc, nullptr, u"open");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  // The header alone is enough to tell that no password is needed.
  EXPECT_TRUE(CMainDoc::ReadHeaderOnly(bytes)->NeedsNoPassword());
  auto back = LoadBytes(bytes, u"anything");
  EXPECT_EQ(back->GetRoot()->GetFirstChild()->GetName().view(), u"open");
}

TEST(PasswordFileOpen, VersionsAndFlagsThatAreRefused) {
  auto doc = NewDoc();
  std::vector<uint8_t> good = doc->WriteToBytes();
  struct Case {
    size_t offset;
    uint32_t value;
    CDocumentException::Kind kind;
  };
  // With an empty header text, offset 286 is the version and 310 the format flag. Version 44 is
  // newer than 43, version 6 is too old, a version with the top bit set is also refused as old,
  // and a format flag of 0 is old.
  for (const Case& c : std::vector<Case>{{286, 44, CDocumentException::Kind::NewerFormat},
                                         {286, 6, CDocumentException::Kind::OldFormat},
                                         {286, 0x80000000u, CDocumentException::Kind::OldFormat},
                                         {310, 0, CDocumentException::Kind::OldFormat}}) {
    std::vector<uint8_t> bytes = good;
    test::PutDword(bytes, c.offset, c.value);
    try {
      // Only the header is read, and the error must name the path that was passed in.
      CMainDoc::ReadHeaderOnly(bytes, "file.kvault");
      FAIL() << c.value;
    } catch (const CDocumentException& e) {
      EXPECT_EQ(e.GetKind(), c.kind) << c.value;
      EXPECT_NE(std::string(e.what()).find("file.kvault"), std::string::npos);
    }
  }
  std::vector<uint8_t> newer = good;
  test::PutDword(newer, 286, 44);
  try {
    // Even without a path, the newer-format text appears if the call throws.
    CMainDoc::ReadHeaderOnly(newer);
  } catch (const CDocumentException& e) {
    EXPECT_NE(std::string(e.what()).find("This file has a new data format."), std::string::npos);
  }
}

TEST(PasswordFileOpen, VersionEscapeIsFollowedByTheRealVersion) {
  auto doc = NewDoc();
  test::AddNode(*doc, nullptr, u"escaped");
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  const uint8_t escape[] = {0x39, 0xFF, 0xFF, 0xFF};
  // Four escape bytes are inserted where the version begins, which pushes the real version 43 to
  // offset 290. The loader reports 43 and no conversion.
  bytes.insert(bytes.begin() + 286, std::begin(escape), std::end(escape));
  auto back = LoadBytes(bytes, u"pw");
  EXPECT_EQ(back->GetVersionRead(), 43u);
  EXPECT_FALSE(back->WasConverted());
  EXPECT_EQ(back->GetRoot()->GetFirstChild()->GetName().view(), u"escaped");
}

// Every prefix of a small file is refused with an error that names the file.
TEST(DamagedFile, EveryTruncationIsAnError) {
  auto doc = RichDoc();
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  CMasterKey key = CMasterKey::Make(kCipherBlowfish, u"pw");
  // Covers every length from 0 up to one byte short of the whole file.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    CMainDoc target;
    try {
      target.LoadFromBytes(cut, key, std::nullopt, "cut.kvault");
      ADD_FAILURE() << "truncation at " << n << " was accepted";
    } catch (const CDocumentException& e) {
      EXPECT_NE(std::string(e.what()).find("cut.kvault"), std::string::npos);
      // A refused load leaves no tree in the target.
      EXPECT_EQ(target.GetRoot(), nullptr);
    }
  }
}

// Changed bytes anywhere: the document either loads or reports the damage.
TEST(DamagedFile, ChangedBytesOpenOrFailNamingTheFile) {
  auto doc = RichDoc();
  std::vector<uint8_t> bytes = doc->WriteToBytes();
  CMasterKey key = CMasterKey::Make(kCipherBlowfish, u"pw");
  const std::filesystem::path name = "damaged.kvault";
  size_t opened = 0;
  size_t refused = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each byte is set in turn to 0x00, 0xFF, 0x7F and its own value plus one, which wraps at
    // 0xFF. Values equal to the original are skipped, so every attempt changes the file.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F), uint8_t(bytes[i] + 1)}) {
      if (value == bytes[i]) continue;
      std::vector<uint8_t> changed = bytes;
      changed[i] = value;
      CMainDoc target;
      try {
        target.LoadFromBytes(changed, key, std::nullopt, name);
      } catch (const CDocumentException& e) {
        ++refused;
        // The exception carries the path given to LoadFromBytes, and its message names that file.
        EXPECT_EQ(e.GetPath(), name) << "byte " << i;
        EXPECT_NE(std::string(e.what()).find("damaged.kvault"), std::string::npos)
            << "byte " << i << ": " << e.what();
        continue;
      }
      ++opened;
      // Whatever loaded can be used and written again.
      for (CEntry* n = target.GetRoot(); n; n = n->GetNextInTree()) {
        n->GetName();
        for (auto& object : n->GetDataObjects()) object->GetValue();
      }
      target.WriteToBytes();
    }
  }
  // Changes to the structure are refused; changes inside encrypted values
  // or free-form numbers still open.
  EXPECT_GT(refused, 0u);
  EXPECT_GT(opened, 0u);
}

TEST(DamagedFile, OverlongByteValueYieldsOnlyWhatIsPresent) {
  auto doc = NewDoc();
  CEntry* e = test::AddNode(*doc, nullptr, u"icon");
  // A byte-form value whose stored length (0xFFFF) exceeds its 16-byte buffer.
  std::array<uint8_t, 16> plain{0xFF, 0xFF, 0,   0,   'a', 'b', 'c', 'd',
                                'e',  'f',  'g', 'h', 'i', 'j', 'k', 'l'};
  // The block is encrypted in place with the document's own cipher, so on load it decrypts back to
  // this plaintext. That plaintext is a 4-byte length claiming 0xFFFF bytes, followed by only 12
  // bytes of data.
  doc->GetKeyObject().Cipher()->Encrypt(plain.data(), plain.data(), plain.size());
  e->SetSymbol(kSymbolCustom);
  e->SetCustomIconBytes(CCryptString(std::vector<uint8_t>(plain.begin(), plain.end())));
  auto back = LoadBytes(doc->WriteToBytes(), u"pw");
  SecureBytes icon = back->GetRoot()->GetFirstChild()->GetCustomIcon();
  // Only the 12 bytes that actually follow the length are returned.
  EXPECT_EQ(icon.size(), 12u);
}

}  // namespace
}  // namespace quillock
