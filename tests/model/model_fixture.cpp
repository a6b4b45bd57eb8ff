/*
 * Builds shared fixtures for the model tests: it lists a node's child names, reads and patches
 * little-endian integers in written file bytes, loads bytes with a password, and builds a document
 * with many record kinds. LoadBytes runs a fixed sequence: it reads the header, then checks the
 * password (which may also yield a conversion key), then does the full load. RichDoc creates
 * entries before the records that name their IDs, and rebuilds quick access last.
 */
#include "model/model_fixture.h"

#include <fstream>
#include <random>

#include "model/data_object_factory.h"

namespace quillock::test {

// Follows the first-child then next-sibling chain, so names come in sibling order; a node without
// children gives an empty vector.
std::vector<std::u16string> ChildNames(const CEntry& node) {
  std::vector<std::u16string> names;
  for (const CEntry* c = node.GetFirstChild(); c; c = c->GetNextSibling()) {
    names.push_back(c->GetName().ToU16String());
  }
  return names;
}

}  // namespace quillock::test

#include "model/file_object.h"
#include "model/records/autofill_data.h"
#include "model/records/autofill_log.h"
#include "model/records/pwgen_data.h"
#include "model/ref_object.h"
#include "model/tan_list.h"

namespace quillock::test {

// Little-endian read, e.g. bytes 78 56 34 12 give 0x12345678; at() throws std::out_of_range past
// the end, and the top byte is widened to uint32_t before the 24-bit shift so it cannot land in an
// int's sign bit.
uint32_t Dword(const std::vector<uint8_t>& b, size_t o) {
  return b.at(o) | (b.at(o + 1) << 8) | (b.at(o + 2) << 16) |
         (static_cast<uint32_t>(b.at(o + 3)) << 24);
}

// Little-endian 16-bit read: bytes 0x34, 0x12 give 0x1234.
uint16_t Word(const std::vector<uint8_t>& b, size_t o) {
  return static_cast<uint16_t>(b.at(o) | (b.at(o + 1) << 8));
}

// Overwrites four existing bytes low byte first; it never grows the vector, and at() throws if o +
// 3 is out of range.
void PutDword(std::vector<uint8_t>& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(o + i) = static_cast<uint8_t>(v >> (8 * i));
}

std::unique_ptr<CMainDoc> LoadBytes(const std::vector<uint8_t>& bytes,
                                    std::u16string_view password) {
  // The header-only document serves just the password check; VerifyPassword may fill conversion,
  // and both keys are handed to the full load.
  std::unique_ptr<CMainDoc> header = CMainDoc::ReadHeaderOnly(bytes);
  std::optional<CMasterKey> conversion;
  CMasterKey key = header->VerifyPassword(password, &conversion);
  // A fresh document loads the whole byte vector with the verified key.
  auto doc = std::make_unique<CMainDoc>();
  doc->LoadFromBytes(bytes, key, conversion);
  return doc;
}

std::unique_ptr<CMainDoc> RichDoc(uint32_t cipher, std::u16string_view password) {
  auto doc = NewDoc(cipher, password);
  // Each record made below receives this key object.
  CCryptObject* key = &doc->GetKeyObject();
  doc->SetHeaderText(u"Kopf \u00e4 text");
  doc->SetSyncFlags(kSyncWhenSaving);

  CEntry* web = AddNode(*doc, nullptr, u"Web", true);
  // Target and Shared are kept so the reference object later can point at them by their IDs.
  CEntry* target = AddNode(*doc, web, u"Target");
  CSingleText* shared = AddText(*target, u"Shared", u"shared value");

  CEntry* mail = AddNode(*doc, web, u"Mail \u20ac");
  AddText(*mail, u"User", u"me@example.com");
  CSingleText* password1 = AddText(*mail, u"Password", u"s3cr\u00e9t", true);
  auto gen = std::make_unique<CPWGenData>();
  gen->m_length = 20;
  gen->m_flags = CPWGenData::kLower | CPWGenData::kDigits;
  password1->SetGeneratorSettings(std::move(gen));
  password1->SetQuickAccessText(u"Mail password");
  password1->SetLearnTitle(u"Which password?");
  password1->SetLearnLevel(3);
  password1->SetExtraValues(5, 6);
  password1->SetOptionWord(9);
  auto memo = CreateDataObject<CMultiText>(key, u"Notes");
  memo->SetValue(u"line 1\r\nline 2");
  memo->SetVisible(false);
  mail->AddDataObject(std::move(memo));
  auto url = CreateDataObject<CURLText>(key, u"URL");
  url->SetValue(u"https://mail.example.com");
  mail->AddDataObject(std::move(url));
  auto message = CreateDataObject<CMessageText>(key, u"Message");
  message->SetValue(u"Synchronised");
  message->SetStoredValue(7);
  mail->AddDataObject(std::move(message));
  auto tans = CreateDataObject<CTANList>(key, u"TANs");
  tans->AddTAN(u"1", u"111111", u"A1");
  CTAN& used = tans->AddTAN(u"2", u"222222");
  used.SetUsageTime(0x01D9000012345678ULL);
  used.SetAmount(u"12.50");
  used.SetNote(u"rent");
  tans->AddTAN(u"", u"333333", u"C3");
  tans->SetITAN(true);
  mail->AddDataObject(std::move(tans));
  auto file = CreateDataObject<CFileObject>(key, u"File");
  file->GetFile().SetFileName(u"note.txt");
  // The content holds a zero byte in the middle and is reused for the embedded file below.
  const uint8_t content[] = {'h', 'e', 'l', 'l', 'o', 0, 1, 2};
  file->GetFile().SetContent(content);
  file->GetFile().SetFurtherValue(3);
  mail->AddDataObject(std::move(file));
  auto ref = CreateDataObject<CRefObject>(key, u"Ref");
  ref->SetReference(target->GetId(), shared->GetId());
  // The reference is given the document to resolve the entry and object IDs set just before.
  ref->SetLookup(doc.get());
  mail->AddDataObject(std::move(ref));
  mail->SetSymbol(kSymbolCustom);
  const uint8_t icon[] = {0, 0, 1, 0, 1, 0, 16, 16};
  mail->SetCustomIcon(icon);
  mail->SetCustomIconSource(u"/usr/share/icons/mail.ico");
  mail->SetExpiryPeriod(30);
  // Runs after SetExpiryPeriod so the date derives from the period just set.
  mail->UpdateExpiryDate();
  mail->SetSynchronised(0x01D8000000000001ULL);
  auto setting = std::make_unique<CAutoFillData>(key);
  setting->SetName(u"Login");
  setting->SetTitle(u"Mail*");
  setting->m_flags = 0x02;
  setting->m_action = 2;
  setting->SetScript(u"\u0001abcd{TAB}");
  auto control = std::make_unique<CAFControl>(key);
  control->m_controlId = 1001;
  control->SetClassName(u"Edit");
  setting->m_controls.push_back(std::move(control));
  mail->GetAutoFill().push_back(std::move(setting));

  CEntry* search = AddNode(*doc, nullptr, u"Find \"mail\"", true);
  auto findData = std::make_unique<CFindData>(key);
  findData->SetSearchText(u"mail");
  findData->m_options = CFindData::kData | CFindData::kEntries;
  search->SetSearch(std::move(findData));
  CEntry* icon0 = AddNode(*doc, nullptr, u"No icon");
  // A custom symbol with no icon bytes set, unlike the Mail entry.
  icon0->SetSymbol(kSymbolCustom);
  AddNode(*doc, nullptr, u"Empty folder", true);

  doc->GetFileOptions().SetSaveMode(kSaveAfterEachChange);
  // The target text carries tab-separated fields after the path.
  doc->GetFileOptions().AddBackupTarget(u"/media/usb\t1\t3");
  auto embedded = std::make_unique<CEmbeddedFile>(key);
  // The embedded file draws its ID from the document's entry counter.
  embedded->SetId(doc->NewEntryId());
  embedded->GetFile().SetFileName(u"embedded.bin");
  embedded->GetFile().SetContent(content);
  embedded->SetCreated(0x01D7000000000000ULL);
  embedded->SetModified(0x01D7000000000001ULL);
  doc->GetEmbeddedFiles().push_back(std::move(embedded));
  auto sync = std::make_unique<CSyncData>(key);
  sync->m_id = {0x01D90000u, 0x12340000u};
  sync->SetComputerName(u"box");
  sync->SetPath(u"/media/usb/copy.kvault");
  sync->SetKeyRecord(doc->GetMasterKeyRecord());
  doc->GetSyncRecords().push_back(std::move(sync));
  auto saved = std::make_unique<CFindData>(key);
  saved->SetSearchText(u"saved");
  doc->GetSavedSearches().push_back(std::move(saved));
  // A second saved search built without a key and left empty.
  doc->GetSavedSearches().push_back(std::make_unique<CFindData>());
  // The log entry names Mail by its ID and the AutoFill setting "Login" created above.
  doc->GetAutoFillLog().push_back(std::make_unique<CAutoFillLog>(key, mail->GetId(), 1, u"Login"));
  // Rebuilt last, after Password received its quick-access text, so the new entries are included.
  doc->RebuildQuickAccess();
  return doc;
}

}  // namespace quillock::test
