/*
 * Wraps a stored file record as a data object. Serialization, copying, comparison and key changes
 * go to the base class and then to m_file. Its open, extract and drag actions hand m_file to the
 * host.
 */
#include "model/file_object.h"

#include "model/string_ids.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CFileObject, CDataObject, 43)

CFileObject::CFileObject() = default;
CFileObject::~CFileObject() = default;

void CFileObject::SerializeOwn(CArchive& ar, uint32_t) {
  m_file.Serialize(ar);
  // A record that was just read is given the object's key object, so it uses the same key as its
  // owner.
  if (ar.IsLoading()) m_file.SetKeyObject(m_pCrypt);
}

void CFileObject::CopyFrom(const CDataObject& other) {
  CDataObject::CopyFrom(other);
  // Copying from itself, or from another kind of data object, copies only the base part.
  if (auto* file = DynamicDowncast<CFileObject>(&other); file && file != this) {
    m_file.CopyFrom(file->m_file);
  }
}

bool CFileObject::Equals(const CDataObject& other, uint32_t flags) const {
  // The classes must match exactly, so an object of a subclass never equals a CFileObject.
  if (&other.GetRuntimeClass() != &GetRuntimeClass()) return false;
  if (!CDataObject::Equals(other, flags)) return false;
  return m_file.Equals(static_cast<const CFileObject&>(other).m_file);
}

std::u16string CFileObject::GetDefaultCommandText() const {
  return FormatWithLabel(ids::kCommandOpen);
}

void CFileObject::ReKey(const CCryptObject& newKey) {
  CDataObject::ReKey(newKey);
  m_file.ReKey(newKey);
}

void CFileObject::SetKeyObject(CCryptObject* key) {
  CDataObject::SetKeyObject(key);
  m_file.SetKeyObject(key);
}

std::vector<int32_t> CFileObject::GetActions(bool) const {
  return {kActionOpenFile, kActionExtractFile, kActionDragFile};
}

int32_t CFileObject::DoAction(int32_t action, IDataObjectHost& host) {
  switch (action) {
    case kActionOpenFile:
      host.OpenFile(m_file);
      break;
    case kActionExtractFile:
      host.ExtractFile(m_file);
      break;
    case kActionDragFile:
      host.DragFile(m_file);
      break;
    default:
      break;
  }
  return kActionResultNone;
}

SecureString CFileObject::GetDisplayText() const {
  return m_file.GetFileName();
}

}  // namespace quillock
