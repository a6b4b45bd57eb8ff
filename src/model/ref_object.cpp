/*
 * Implements a data object that forwards display and actions to an object in another entry. The
 * target is found on each call through the lookup, by entry ID and then data-object ID. The lookup
 * is set from the archive context on load or copied along. When the target cannot be resolved,
 * each forwarder falls back to an empty result or the base behaviour.
 */
#include "model/ref_object.h"

#include <algorithm>

#include "model/archive_context.h"
#include "model/entry.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CRefObject, CDataObject, 43)

void CRefObject::SerializeOwn(CArchive& ar, uint32_t) {
  ar.XferInt32(m_refEntryId);
  ar.XferInt32(m_refObjectId);
  if (ar.IsLoading()) {
    // Without a current archive context, the lookup keeps its previous value.
    if (const CDocArchiveContext* context = CurrentArchiveContext()) m_lookup = context->entries;
  }
}

CEntry* CRefObject::ResolveEntry() const {
  return m_lookup ? m_lookup->LookupEntry(m_refEntryId) : nullptr;
}

CDataObject* CRefObject::ResolveTarget() const {
  CEntry* entry = ResolveEntry();
  if (!entry) return nullptr;
  CDataObject* target = entry->FindDataObject(m_refObjectId);
  // Rejecting a reference as a target means chains are never followed, so two references pointing
  // at each other cannot recurse.
  if (!target || target->GetKind() == kKindReference) return nullptr;
  return target;
}

void CRefObject::CopyFrom(const CDataObject& other) {
  CDataObject::CopyFrom(other);
  // The reference fields are copied only from another CRefObject. From any other kind, only the
  // base part is taken.
  if (auto* ref = DynamicDowncast<CRefObject>(&other)) {
    m_refEntryId = ref->m_refEntryId;
    m_refObjectId = ref->m_refObjectId;
    m_lookup = ref->m_lookup;
  }
}

bool CRefObject::Equals(const CDataObject& other, uint32_t flags) const {
  if (&other.GetRuntimeClass() != &GetRuntimeClass()) return false;
  if (!CDataObject::Equals(other, flags)) return false;
  const auto& ref = static_cast<const CRefObject&>(other);
  // Equality compares the two IDs rather than the resolved targets, and ignores the lookup.
  return m_refEntryId == ref.m_refEntryId && m_refObjectId == ref.m_refObjectId;
}

std::vector<int32_t> CRefObject::GetActions(bool withoutShow) const {
  std::vector<int32_t> actions;
  if (const CDataObject* target = ResolveTarget()) actions = target->GetActions(withoutShow);
  // Editing is removed and go-to is appended, so an unresolved reference offers only go-to.
  std::erase(actions, kActionEdit);
  actions.push_back(kActionGoToReference);
  return actions;
}

int32_t CRefObject::GetActionImage(int32_t action) const {
  // Go-to, and any action when the target is unresolved, fall through to the base image.
  if (action != kActionGoToReference) {
    if (const CDataObject* target = ResolveTarget()) return target->GetActionImage(action);
  }
  return CDataObject::GetActionImage(action);
}

int32_t CRefObject::GetButtonBitmap(int32_t state) const {
  const CDataObject* target = ResolveTarget();
  return target ? target->GetButtonBitmap(state) : -1;
}

int32_t CRefObject::DoAction(int32_t action, IDataObjectHost& host) {
  if (action == kActionGoToReference) {
    // Going to the reference selects the entry by ID even when the target object is missing.
    host.SelectEntry(m_refEntryId);
    return kActionResultNone;
  }
  if (action == kActionEdit) return kActionResultNone;
  CDataObject* target = ResolveTarget();
  return target ? target->DoAction(action, host) : kActionResultNone;
}

int32_t CRefObject::GetDisplayState() const {
  const CDataObject* target = ResolveTarget();
  return target ? target->GetDisplayState() : 0;
}

std::u16string CRefObject::GetActionTip(int32_t action) const {
  if (action != kActionGoToReference) {
    if (const CDataObject* target = ResolveTarget()) return target->GetActionTip(action);
  }
  return CDataObject::GetActionTip(action);
}

std::u16string CRefObject::GetDefaultCommandText() const {
  const CDataObject* target = ResolveTarget();
  return target ? target->GetDefaultCommandText() : std::u16string();
}

SecureString CRefObject::GetDisplayText() const {
  const CDataObject* target = ResolveTarget();
  return target ? target->GetDisplayText() : SecureString();
}

SecureString CRefObject::GetValueText() const {
  const CDataObject* target = ResolveTarget();
  return target ? target->GetValueText() : SecureString();
}

SecureString CRefObject::GetValue() const {
  const CDataObject* target = ResolveTarget();
  return target ? target->GetValue() : SecureString();
}

}  // namespace quillock
