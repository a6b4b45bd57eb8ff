/*
 * Keeps a TAN list as encrypted fields. Each CTAN holds its index, TAN, BEN, amount and note as
 * encrypted strings under a key object, and CTANList owns the vector of them. Loading reads the
 * schema to choose between the older object-array layout and the current element list, then points
 * every TAN at the list's key. ReKey and SetKeyObject pass down from the list to each TAN, so all
 * fields follow one key. The display and value texts count or show only free TANs, those whose
 * usage time is zero.
 */
#include "model/tan_list.h"

#include <algorithm>
#include <string>

#include "framework/string_table.h"
#include "model/archive_context.h"
#include "model/protected_value.h"
#include "model/string_ids.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CTAN, CObject, 43)
QUILLOCK_IMPLEMENT_SERIAL(CTANList, CDataObject, 43)

// --- CTAN -------------------------------------------------------------------------

void CTAN::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    m_tan.Serialize(ar);
    m_ben.Serialize(ar);
    m_amount.Serialize(ar);
    m_note.Serialize(ar);
    ar.WriteFiletime(m_usage);
    m_index.Serialize(ar);
    return;
  }
  // Elements of the current element list carry no class record, so they report kNoSchema and are
  // read as schema 43.
  uint32_t schema = ar.GetObjectSchema();
  if (schema == kNoSchema) schema = 43;
  // The key object is taken before the encrypted fields are read so that later getters decrypt
  // with it; without a context key, m_pCrypt keeps its value and SerializeOwn sets it afterwards.
  if (const CDocArchiveContext* context = CurrentArchiveContext(); context && context->keyObject) {
    m_pCrypt = context->keyObject;
  }
  m_tan.Serialize(ar);
  m_ben.Serialize(ar);
  m_amount.Serialize(ar);
  m_note.Serialize(ar);
  m_usage = ar.ReadFiletime();
  // Both index forms are reset first so a reused object keeps nothing from an earlier load: schema
  // 35 and up reads an index text, schemas 8 to 34 a numeric index, and below 8 neither, leaving
  // the text empty and the number -1.
  m_index.Clear();
  m_numericIndex = -1;
  if (schema >= 35) {
    m_index.Serialize(ar);
  } else if (schema >= 8) {
    m_numericIndex = ar.ReadInt32();
  }
}

SecureString CTAN::GetIndex() const {
  return DecryptText(m_pCrypt, m_index);
}
SecureString CTAN::GetTAN() const {
  return DecryptText(m_pCrypt, m_tan);
}
SecureString CTAN::GetBEN() const {
  return DecryptText(m_pCrypt, m_ben);
}
SecureString CTAN::GetAmount() const {
  return DecryptText(m_pCrypt, m_amount);
}
SecureString CTAN::GetNote() const {
  return DecryptText(m_pCrypt, m_note);
}
void CTAN::SetIndex(std::u16string_view text) {
  m_index = EncryptText(m_pCrypt, text);
}
void CTAN::SetTAN(std::u16string_view text) {
  m_tan = EncryptText(m_pCrypt, text);
}
void CTAN::SetBEN(std::u16string_view text) {
  m_ben = EncryptText(m_pCrypt, text);
}
void CTAN::SetAmount(std::u16string_view text) {
  m_amount = EncryptText(m_pCrypt, text);
}
void CTAN::SetNote(std::u16string_view text) {
  m_note = EncryptText(m_pCrypt, text);
}

void CTAN::ConvertOldIndex() {
  // Only a numeric index of 0 or more with no index text is converted, e.g. 7 becomes the
  // encrypted text "7"; the number is then set to -1, so a second call does nothing.
  if (m_numericIndex >= 0 && m_index.IsEmpty()) {
    std::string digits = std::to_string(m_numericIndex);
    SetIndex(std::u16string(digits.begin(), digits.end()));
    m_numericIndex = -1;
  }
}

// Each stored field is re-encrypted from m_pCrypt to newKey; m_pCrypt itself is left as it is
// here.
void CTAN::ReKey(const CCryptObject& newKey) {
  ReKeyText(m_index, m_pCrypt, newKey);
  ReKeyText(m_tan, m_pCrypt, newKey);
  ReKeyText(m_ben, m_pCrypt, newKey);
  ReKeyText(m_amount, m_pCrypt, newKey);
  ReKeyText(m_note, m_pCrypt, newKey);
}

// The stored encrypted fields are compared directly, without decrypting; the key object pointer is
// not compared.
bool CTAN::operator==(const CTAN& other) const {
  return m_index == other.m_index && m_tan == other.m_tan && m_ben == other.m_ben &&
         m_amount == other.m_amount && m_note == other.m_note && m_usage == other.m_usage &&
         m_numericIndex == other.m_numericIndex;
}

// --- CTANList ----------------------------------------------------------------------

void CTANList::SerializeOwn(CArchive& ar, uint32_t schema) {
  if (ar.IsStoring()) {
    ar.WriteElementList(m_tans);
    ar.WriteInt32(m_iTAN);
    return;
  }
  // Schema 34 and below stores TANs as an object array; they are copied into m_tans by value while
  // the originals stay in m_loadedObjects, because the archive may still refer to them by index.
  m_tans.clear();
  if (schema <= 34) {
    m_loadedObjects = ar.ReadObjectArray<CTAN>();
    for (const auto& tan : m_loadedObjects) m_tans.push_back(*tan);
  } else {
    m_tans = ar.ReadElementListByValue<CTAN>();
  }
  // TANs read here may lack a key, so each gets the list's key before any getter decrypts.
  for (CTAN& tan : m_tans) tan.SetKeyObject(m_pCrypt);
  // The iTAN flag exists only from schema 8; older lists count as not iTAN.
  m_iTAN = schema >= 8 ? ar.ReadInt32() : 0;
}

CTAN& CTANList::AddTAN(std::u16string_view index, std::u16string_view tan,
                       std::u16string_view ben) {
  // The new TAN has a zero usage time and so counts as free; emplace_back may reallocate, so the
  // returned reference holds only until the next TAN is added.
  CTAN& item = m_tans.emplace_back(m_pCrypt);
  item.SetIndex(index);
  item.SetTAN(tan);
  item.SetBEN(ben);
  return item;
}

int32_t CTANList::CountFree() const {
  return static_cast<int32_t>(
      std::count_if(m_tans.begin(), m_tans.end(), [](const CTAN& t) { return t.IsFree(); }));
}

void CTANList::ConvertOldIndices() {
  for (CTAN& tan : m_tans) tan.ConvertOldIndex();
}

void CTANList::ResetOptions() {
  CDataObject::ResetOptions();
  m_iTAN = 0;
}

void CTANList::CopyFrom(const CDataObject& other) {
  CDataObject::CopyFrom(other);
  // The base copies the common fields; TANs and flag are copied only from another CTANList that is
  // not this one, so copying from another kind keeps this list's TANs.
  if (auto* list = DynamicDowncast<CTANList>(&other); list && list != this) {
    m_tans = list->m_tans;
    m_iTAN = list->m_iTAN;
  }
}

bool CTANList::Equals(const CDataObject& other, uint32_t flags) const {
  // The runtime classes must be exactly equal, so a class derived from CTANList never equals a
  // plain CTANList.
  if (&other.GetRuntimeClass() != &GetRuntimeClass()) return false;
  if (!CDataObject::Equals(other, flags)) return false;
  const auto& list = static_cast<const CTANList&>(other);
  return m_iTAN == list.m_iTAN && m_tans == list.m_tans;
}

std::u16string CTANList::GetDefaultCommandText() const {
  return FormatWithLabel(ids::kCommandGetTAN);
}

void CTANList::ReKey(const CCryptObject& newKey) {
  CDataObject::ReKey(newKey);
  for (CTAN& tan : m_tans) tan.ReKey(newKey);
}

void CTANList::SetKeyObject(CCryptObject* key) {
  CDataObject::SetKeyObject(key);
  for (CTAN& tan : m_tans) tan.SetKeyObject(key);
}

std::vector<int32_t> CTANList::GetActions(bool) const {
  return {kActionCopy, kActionEdit, kActionDrag};
}

int32_t CTANList::GetButtonBitmap(int32_t state) const {
  switch (state) {
    case 0:
      return 136;
    case 1:
      return 140;
    case 2:
      return 137;
    default:
      return -1;
  }
}

// Copy and Edit report a change only when the host says it did something; drag and any other
// action report none.
int32_t CTANList::DoAction(int32_t action, IDataObjectHost& host) {
  switch (action) {
    case kActionCopy:
      return host.GetTAN(*this) ? kActionResultChanged : kActionResultNone;
    case kActionEdit:
      return host.EditTANList(*this) ? kActionResultChanged : kActionResultNone;
    default:
      return kActionResultNone;
  }
}

std::u16string CTANList::GetActionTip(int32_t action) const {
  switch (action) {
    case kActionCopy:
      return LoadString(ids::kTipGetTAN);
    case kActionEdit:
      return LoadString(ids::kTipEditTANList);
    case kActionDrag:
      return LoadString(ids::kTipDragTANList);
    default:
      return CDataObject::GetActionTip(action);
  }
}

SecureString CTANList::GetDisplayText() const {
  // An empty list shows the empty message, while a list whose TANs are all used shows the count
  // text with 0.
  if (m_tans.empty()) return SecureString(LoadString(ids::kTanListEmpty));
  std::u16string text = LoadString(ids::kFreeTansAvailable);
  std::string count = std::to_string(CountFree());
  // Only the first %1 is replaced, e.g. 12 free TANs give "12 free TANs available"; a text without
  // %1 is shown unchanged.
  std::u16string::size_type pos = text.find(u"%1");
  if (pos != std::u16string::npos) text.replace(pos, 2, std::u16string(count.begin(), count.end()));
  return SecureString(text);
}

// Free TANs in list order as pairs of TAN and BEN: each TAN padded with spaces
// to a + 2 characters, each BEN to b + 2 (a, b the longest of the free TANs),
// 60 / (a + b) pairs a line (at least 1), lines joined by "\n".
SecureString CTANList::GetValue() const {
  std::vector<std::pair<SecureString, SecureString>> free;
  size_t a = 0;
  size_t b = 0;
  for (const CTAN& tan : m_tans) {
    if (!tan.IsFree()) continue;
    auto& pair = free.emplace_back(tan.GetTAN(), tan.GetBEN());
    a = std::max(a, pair.first.size());
    b = std::max(b, pair.second.size());
  }
  SecureString text;
  if (free.empty()) return text;
  // Pairs per line: e.g. a = 6 and b = 4 give 60 / 10 = 6; when a + b is over 60 the division
  // gives 0 and max keeps 1; the a + b == 0 case, all free TANs and BENs empty, avoids dividing by
  // zero.
  size_t perLine = a + b == 0 ? 1 : std::max<size_t>(1, 60 / (a + b));
  for (size_t i = 0; i < free.size(); ++i) {
    // A line break comes before every perLine-th pair but never before the first; the padding
    // after the last pair is kept.
    if (i > 0 && i % perLine == 0) text += u'\n';
    text += free[i].first.view();
    // Padding to a + 2 leaves at least two spaces after the longest TAN, e.g. with a = 6 a
    // 4-character TAN gets 4 spaces.
    for (size_t n = free[i].first.size(); n < a + 2; ++n) text += u' ';
    text += free[i].second.view();
    for (size_t n = free[i].second.size(); n < b + 2; ++n) text += u' ';
  }
  return text;
}

}  // namespace quillock
