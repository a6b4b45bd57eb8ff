/*
 * Implements the data objects that hold one encrypted text. CValueObject keeps the value encrypted
 * under m_pCrypt and decrypts it for each read, search or hand-off to the host. The subclasses
 * differ in the actions they offer, their button images and the extra fields they serialize.
 * CSingleText adds a password flag, optional generator settings and a timed password display, and
 * reports when an action should restart the entry's expiry.
 */
#include "model/text_objects.h"

#include "framework/string_table.h"
#include "model/archive_context.h"
#include "model/protected_value.h"
#include "model/records/find_data.h"
#include "model/records/pwgen_data.h"
#include "model/string_ids.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_DYNAMIC(CValueObject, CDataObject)
QUILLOCK_IMPLEMENT_SERIAL(CSingleText, CValueObject, 43)
QUILLOCK_IMPLEMENT_SERIAL(CMultiText, CValueObject, 43)
QUILLOCK_IMPLEMENT_SERIAL(CURLText, CValueObject, 43)
QUILLOCK_IMPLEMENT_SERIAL(CMessageText, CValueObject, 43)

namespace {

// Sets how long a password stays shown after the show action; DoAction sets the deadline to now
// plus this.
constexpr FileTime kShowPasswordTicks = 5 * kFileTimeTicksPerSecond;

// Gives button images for states 0 to 2 and is shared by single-line and memo texts; any other
// state gives -1.
int32_t TextButtonBitmap(int32_t state) {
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

}  // namespace

// --- CValueObject -------------------------------------------------------------

SecureString CValueObject::GetValue() const {
  return DecryptText(m_pCrypt, m_value);
}

void CValueObject::SetValue(std::u16string_view value) {
  m_value = EncryptText(m_pCrypt, value);
}

void CValueObject::SerializeOwn(CArchive& ar, uint32_t) {
  m_value.Serialize(ar);
}

// The encrypted value is copied as stored, without being decrypted.
void CValueObject::CopyFrom(const CDataObject& other) {
  CDataObject::CopyFrom(other);
  if (auto* value = DynamicDowncast<CValueObject>(&other)) m_value = value->m_value;
}

// Requiring the exact same runtime class makes the static_cast below valid. It also keeps a memo,
// for example, from equalling a single-line text with the same value.
bool CValueObject::Equals(const CDataObject& other, uint32_t flags) const {
  if (&other.GetRuntimeClass() != &GetRuntimeClass()) return false;
  if (!CDataObject::Equals(other, flags)) return false;
  return m_value == static_cast<const CValueObject&>(other).m_value;
}

// The label is searched first and can match even for a password, but a password's value is
// searched only with kPasswords. start and end are reset because the first FindInText may have set
// them.
bool CValueObject::MatchesSearch(CFindData& criteria) const {
  if (!(criteria.GetOptions() & CFindData::kData) || !IsVisible()) return false;
  int32_t start = -1;
  int32_t end = -1;
  DecryptScratch scratch;
  if (criteria.FindInText(GetLabelView(scratch), start, end)) return true;
  if (IsPassword() && !(criteria.GetOptions() & CFindData::kPasswords)) return false;
  start = end = -1;
  return criteria.FindInText(DecryptTextView(m_pCrypt, m_value, scratch), start, end);
}

void CValueObject::ReKey(const CCryptObject& newKey) {
  CDataObject::ReKey(newKey);
  ReKeyText(m_value, m_pCrypt, newKey);
}

// --- CSingleText ----------------------------------------------------------------

CSingleText::CSingleText() = default;
CSingleText::~CSingleText() = default;

void CSingleText::SetGeneratorSettings(std::unique_ptr<CPWGenData> settings) {
  m_genData = std::move(settings);
}

// A deadline passes on its own: if the password is shown at time t, m_displayUntil is t plus 5
// seconds, and at t plus 6 seconds this returns false without any reset. Objects without the
// password flag are never shown.
bool CSingleText::IsPasswordShown(FileTime now) const {
  return m_password && m_displayUntil != 0 &&
         (m_displayUntil == kDisplayUntilSwitchedOff || now < m_displayUntil);
}

// Loading reads the fields in the same order that storing writes them. Generator settings exist
// only from file version 40, and reset() leaves them empty for older files.
void CSingleText::SerializeOwn(CArchive& ar, uint32_t schema) {
  CValueObject::SerializeOwn(ar, schema);
  if (ar.IsStoring()) {
    ar.WriteInt32(m_password);
    ar.WriteOptional(m_genData.get());
    return;
  }
  m_password = ar.ReadInt32();
  m_genData.reset();
  if (CurrentFileVersion() >= 40) m_genData = ar.ReadOptional<CPWGenData>();
}

void CSingleText::ResetOptions() {
  CValueObject::ResetOptions();
  m_password = 0;
  m_genData.reset();
}

void CSingleText::CopyFrom(const CDataObject& other) {
  CValueObject::CopyFrom(other);
  // The self check skips copying the generator settings onto themselves. The settings are
  // deep-copied so that each object owns its own.
  if (auto* text = DynamicDowncast<CSingleText>(&other); text && text != this) {
    m_password = text->m_password;
    m_genData = text->m_genData ? std::make_unique<CPWGenData>(*text->m_genData) : nullptr;
  }
}

// This level adds only the password flag; the generator settings and the display deadline are not
// compared here.
bool CSingleText::Equals(const CDataObject& other, uint32_t flags) const {
  if (!CValueObject::Equals(other, flags)) return false;
  return m_password == static_cast<const CSingleText&>(other).m_password;
}

std::u16string CSingleText::GetDefaultCommandText() const {
  return FormatWithLabel(ids::kCommandCopyText);
}

std::vector<int32_t> CSingleText::GetActions(bool withoutShow) const {
  std::vector<int32_t> actions{kActionCopy, kActionEdit, kActionDrag};
  if (m_password && !withoutShow) actions.push_back(kActionShowPassword);
  return actions;
}

int32_t CSingleText::GetActionImage(int32_t action) const {
  if (action == kActionShowPassword && IsPasswordShown()) return 6;
  return CValueObject::GetActionImage(action);
}

int32_t CSingleText::GetButtonBitmap(int32_t state) const {
  return TextButtonBitmap(state);
}

int32_t CSingleText::GetDisplayState() const {
  return IsPasswordShown() ? 4 : 0;
}

std::u16string CSingleText::GetActionTip(int32_t action) const {
  if (action == kActionShowPassword && IsPasswordShown()) return LoadString(ids::kTipHidePassword);
  return CValueObject::GetActionTip(action);
}

// Copy and show take a snapshot first so the object can be compared after the action. Edit returns
// the host's result directly and skips that comparison.
int32_t CSingleText::DoAction(int32_t action, IDataObjectHost& host) {
  std::unique_ptr<CDataObject> before;
  if (action == kActionCopy || action == kActionShowPassword) before = Clone();
  int32_t result = kActionResultNone;
  switch (action) {
    case kActionCopy:
      host.CopyToClipboard(GetValue());
      break;
    case kActionEdit:
      return host.EditObject(*this);
    case kActionShowPassword: {
      if (!m_password) break;
      // A shown password is hidden at once (deadline 0), and a hidden one gets a deadline five
      // seconds ahead. The display result is reported only when visibility really changed.
      bool wasShown = IsPasswordShown();
      m_displayUntil = wasShown ? 0 : NowFileTime() + kShowPasswordTicks;
      if (wasShown != IsPasswordShown()) result = kActionResultDisplayChanged;
      break;
    }
    default:
      return kActionResultNone;
  }
  // When the action changed the object and either the old or the new version is a password, the
  // caller is also asked to restart the expiry.
  if (before && !Equals(*before)) {
    auto* old = static_cast<CSingleText*>(before.get());
    if (m_password || old->m_password) result |= kActionResultRestartExpiry;
  }
  return result;
}

// --- CMultiText -------------------------------------------------------------------

std::u16string CMultiText::GetDefaultCommandText() const {
  return FormatWithLabel(ids::kCommandCopyMemo);
}

std::vector<int32_t> CMultiText::GetActions(bool) const {
  return {kActionCopy, kActionEdit, kActionDrag};
}

int32_t CMultiText::GetButtonBitmap(int32_t state) const {
  return TextButtonBitmap(state);
}

// Unlike CSingleText, copying a memo never asks for an expiry restart.
int32_t CMultiText::DoAction(int32_t action, IDataObjectHost& host) {
  switch (action) {
    case kActionCopy:
      host.CopyToClipboard(GetValue());
      return kActionResultNone;
    case kActionEdit:
      return host.EditObject(*this);
    default:
      return kActionResultNone;
  }
}

// --- CURLText ----------------------------------------------------------------------

std::u16string CURLText::GetDefaultCommandText() const {
  return FormatWithLabel(ids::kCommandOpen);
}

std::vector<int32_t> CURLText::GetActions(bool) const {
  return {kActionOpenURL, kActionEdit, kActionDrag};
}

int32_t CURLText::GetButtonBitmap(int32_t state) const {
  switch (state) {
    case 0:
      return 138;
    case 1:
      return 140;
    case 2:
      return 137;
    default:
      return -1;
  }
}

int32_t CURLText::DoAction(int32_t action, IDataObjectHost& host) {
  switch (action) {
    case kActionOpenURL:
      // The host receives the decrypted URL to open.
      host.OpenURL(GetValue());
      return kActionResultNone;
    case kActionEdit:
      return host.EditObject(*this);
    default:
      return kActionResultNone;
  }
}

// --- CMessageText --------------------------------------------------------------------

void CMessageText::SerializeOwn(CArchive& ar, uint32_t schema) {
  CValueObject::SerializeOwn(ar, schema);
  // XferInt32 reads or writes according to the archive's direction, so one call serves both
  // loading and storing.
  ar.XferInt32(m_storedValue);
}

void CMessageText::ResetOptions() {
  CValueObject::ResetOptions();
  m_storedValue = 0;
}

void CMessageText::CopyFrom(const CDataObject& other) {
  CValueObject::CopyFrom(other);
  if (auto* message = DynamicDowncast<CMessageText>(&other)) m_storedValue = message->m_storedValue;
}

std::vector<int32_t> CMessageText::GetActions(bool) const {
  return {kActionDelete};
}

// Delete is the only action, and it returns the delete-object result; every other action gives no
// result.
int32_t CMessageText::DoAction(int32_t action, IDataObjectHost&) {
  return action == kActionDelete ? kActionResultDeleteObject : kActionResultNone;
}

}  // namespace quillock
