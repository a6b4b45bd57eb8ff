/*
 * Implements the base data object: its record with schema-dependent fields, copying, comparison,
 * re-encryption, the shared action image and tip tables, and cloning through the runtime class.
 * Rarely set fields live in a CExtras block made on demand; reads go through Extras(), which falls
 * back to a shared default block, and writes through MutableExtras(), which allocates it.
 * Serialize handles the base record, then calls SerializeOwn so each subclass appends its own
 * fields after it. Every text is encrypted under the current m_pCrypt, so the key object must be
 * set before a label or extra text is.
 */
#include "model/data_object.h"

#include "framework/string_table.h"
#include "model/archive_context.h"
#include "model/protected_value.h"
#include "model/string_ids.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_DYNAMIC(CDataObject, CObject)

namespace {

// Schema written with every stored record; the reader tests it against 2, 3, 34 and 42 to learn
// which fields exist.
constexpr uint32_t kDataObjectSchema = 43;

}  // namespace

CDataObject::CDataObject() = default;
CDataObject::~CDataObject() = default;

const CDataObject::CExtras& CDataObject::Extras() const {
  // Shared all-default block, so reads never allocate; its values are those of a freshly made
  // CExtras.
  static const CExtras kDefaults;
  return m_extras ? *m_extras : kDefaults;
}

CDataObject::CExtras& CDataObject::MutableExtras() {
  // Allocates on the first write; the block then stays even if its values return to defaults,
  // until a load drops it.
  if (!m_extras) m_extras = std::make_unique<CExtras>();
  return *m_extras;
}

void CDataObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const CExtras& extras = Extras();
    // Storing writes every extras field, defaults included, so a stored record always has the full
    // current layout whether or not m_extras exists.
    ar.WriteObject(m_pCrypt);
    ar.WriteInt32(m_visible);
    ar.WriteInt32(m_id);
    ar.WriteBytes(extras.quickAccess.Encrypted());
    ar.WriteBytes(extras.learnTitle.Encrypted());
    ar.WriteInt32(extras.learnLevel);
    ar.WriteInt32(extras.extra1);
    ar.WriteInt32(extras.extra2);
    ar.WriteDword(extras.optionWord);
    m_label.Serialize(ar);
    SerializeOwn(ar, kDataObjectSchema);
    return;
  }
  uint32_t schema = ar.GetObjectSchema();
  // No schema from the archive means the record has the current layout.
  if (schema == kNoSchema) schema = kDataObjectSchema;
  CCryptObject* key = ar.ReadObjectRef<CCryptObject>();
  const CDocArchiveContext* context = CurrentArchiveContext();
  // During a document operation the context's key object wins over the reference in the record, so
  // every loaded object points at the document's key.
  m_pCrypt = context && context->keyObject ? context->keyObject : key;
  m_visible = ar.ReadInt32();
  // Records before schema 2 carry no id; such objects start unassigned (0).
  m_id = schema >= 2 ? ar.ReadInt32() : 0;
  auto extras = std::make_unique<CExtras>();
  if (schema >= 3) extras->quickAccess.Serialize(ar);
  // The read order must match the write order above: the schema-42 block comes before the option
  // word although it is newer, so a schema-40 record reads the quick-access text, then the option
  // word.
  if (schema >= 42) {
    extras->learnTitle.Serialize(ar);
    extras->learnLevel = ar.ReadInt32();
    extras->extra1 = ar.ReadInt32();
    extras->extra2 = ar.ReadInt32();
  }
  if (schema >= 34) extras->optionWord = ar.ReadDword();
  // An all-default block is dropped, so objects with nothing in their extras keep no allocation.
  m_extras = extras->IsDefault() ? nullptr : std::move(extras);
  m_label.Serialize(ar);
  SerializeOwn(ar, schema);
}

void CDataObject::ResetOptions() {
  // The label, quick-access text and learn title stay; an absent extras block is not allocated.
  m_visible = 1;
  m_id = 0;
  if (m_extras) {
    m_extras->optionWord = 0;
    m_extras->learnLevel = 0;
    m_extras->extra1 = m_extras->extra2 = 0;
  }
  m_pCrypt = nullptr;
}

void CDataObject::CopyFrom(const CDataObject& other) {
  // Copying onto itself does nothing.
  if (&other == this) return;
  m_label = other.m_label;
  m_visible = other.m_visible;
  m_pCrypt = other.m_pCrypt;
  m_id = other.m_id;
  const CExtras& from = other.Extras();
  // The block is allocated only when the source has non-default values or this object already has
  // one; learn level and extra values keep their current values.
  if (m_extras || !from.IsDefault()) {
    CExtras& to = MutableExtras();
    to.optionWord = from.optionWord;
    to.quickAccess = from.quickAccess;
    to.learnTitle = from.learnTitle;
  }
}

bool CDataObject::Equals(const CDataObject& other, uint32_t flags) const {
  // Compares the stored encrypted values; key object, id, option word and learn fields are not
  // compared, and each flag skips one check.
  if (!(flags & kEqualsIgnoreLabel) && m_label != other.m_label) return false;
  if (!(flags & kEqualsIgnoreVisible) && m_visible != other.m_visible) return false;
  if (!(flags & kEqualsIgnoreQuickAccess) && Extras().quickAccess != other.Extras().quickAccess) {
    return false;
  }
  return true;
}

void CDataObject::ReKey(const CCryptObject& newKey) {
  ReKeyText(m_label, m_pCrypt, newKey);
  // Without an extras block the quick-access text and learn title are empty, so the label is all
  // there is to re-encrypt.
  if (m_extras) {
    ReKeyText(m_extras->quickAccess, m_pCrypt, newKey);
    ReKeyText(m_extras->learnTitle, m_pCrypt, newKey);
  }
}

// Maps an action bit to an index in the button image list; unknown values, including combined bits
// such as 3, give -1.
int32_t CDataObject::GetActionImage(int32_t action) const {
  switch (action) {
    case kActionCopy:
      return 0;
    case kActionEdit:
      return 2;
    case kActionDrag:
      return 1;
    case kActionShowPassword:
      return 5;
    case kActionOpenURL:
      return 3;
    case kActionDelete:
      return 7;
    case kActionDragFile:
      return 8;
    case kActionExtractFile:
      return 9;
    case kActionOpenFile:
      return 10;
    case kActionGoToReference:
      return 12;
    default:
      return -1;
  }
}

// Tooltip for an action from the string table; unknown actions give an empty string.
std::u16string CDataObject::GetActionTip(int32_t action) const {
  switch (action) {
    case kActionCopy:
      return LoadString(ids::kTipCopy);
    case kActionEdit:
      return LoadString(ids::kTipEdit);
    case kActionDrag:
      return LoadString(ids::kTipDrag);
    case kActionShowPassword:
      return LoadString(ids::kTipShowPassword);
    case kActionOpenURL:
      return LoadString(ids::kTipOpenURL);
    case kActionDelete:
      return LoadString(ids::kTipDelete);
    case kActionDragFile:
      return LoadString(ids::kTipDragFile);
    case kActionExtractFile:
      return LoadString(ids::kTipExtractFile);
    case kActionOpenFile:
      return LoadString(ids::kTipOpenFile);
    case kActionGoToReference:
      return LoadString(ids::kTipGoToReference);
    default:
      return {};
  }
}

// The base object supports no action; subclasses override this and return result bits.
int32_t CDataObject::DoAction(int32_t action, IDataObjectHost& host) {
  (void)action;
  (void)host;
  return kActionResultNone;
}

// The base object never matches a search.
bool CDataObject::MatchesSearch(CFindData& criteria) const {
  (void)criteria;
  return false;
}

std::unique_ptr<CDataObject> CDataObject::Clone() const {
  // The new object comes from the runtime class, so cloning a CSingleText yields a CSingleText; if
  // the made class is not a CDataObject, the result is null and object frees it.
  std::unique_ptr<CObject> object = GetRuntimeClass().CreateObject();
  auto* copy = DynamicDowncast<CDataObject>(object.get());
  if (!copy) return nullptr;
  // Ownership passes from object to result; releasing first keeps the object from being deleted
  // twice.
  object.release();
  std::unique_ptr<CDataObject> result(copy);
  result->CopyFrom(*this);
  return result;
}

SecureString CDataObject::GetLabel() const {
  return DecryptText(m_pCrypt, m_label);
}
std::u16string_view CDataObject::GetLabelView(DecryptScratch& scratch) const {
  // Decrypts into the caller's scratch buffer instead of making a SecureString on each call.
  return DecryptTextView(m_pCrypt, m_label, scratch);
}
void CDataObject::SetLabel(std::u16string_view label) {
  m_label = EncryptText(m_pCrypt, label);
}

SecureString CDataObject::GetQuickAccessText() const {
  return DecryptText(m_pCrypt, Extras().quickAccess);
}
void CDataObject::SetQuickAccessText(std::u16string_view text) {
  // Clearing a text when there is no extras block does nothing, so no block is made just to hold
  // an empty value.
  if (text.empty() && !m_extras) return;
  MutableExtras().quickAccess = EncryptText(m_pCrypt, text);
}

SecureString CDataObject::GetLearnTitle() const {
  return DecryptText(m_pCrypt, Extras().learnTitle);
}
void CDataObject::SetLearnTitle(std::u16string_view text) {
  // As with the quick-access text, an empty title does not allocate the block.
  if (text.empty() && !m_extras) return;
  MutableExtras().learnTitle = EncryptText(m_pCrypt, text);
}

CCryptString CDataObject::Encrypt(std::u16string_view text) const {
  return EncryptText(m_pCrypt, text);
}
SecureString CDataObject::Decrypt(const CCryptString& bytes) const {
  return DecryptText(m_pCrypt, bytes);
}

std::u16string CDataObject::FormatWithLabel(uint32_t stringId) const {
  std::u16string text = LoadString(stringId);
  SecureString label = GetLabel();
  // Only the first %1 is replaced, and a string without %1 comes back as loaded; "Copy %1" with
  // the label "PIN" gives "Copy PIN".
  std::u16string::size_type pos = text.find(u"%1");
  if (pos != std::u16string::npos) text.replace(pos, 2, label.view());
  return text;
}

}  // namespace quillock
