// CEntry: copying, comparing and re-keying the contents of a node.
#include "model/entry.h"
#include "model/protected_value.h"
#include "model/text_objects.h"

namespace quillock {

// Everything except the links, the row, the ID and the expanded flag is copied. Data objects and
// auto-fill settings are cloned, and clones that come back null are dropped. The key object
// pointer is shared.
void CEntry::CopyContents(const CEntry& from) {
  if (&from == this) return;
  m_name = from.m_name;
  m_isFolder = from.m_isFolder;
  m_symbol = from.m_symbol;
  if (from.m_search) {
    auto search = std::make_unique<CFindData>();
    search->CopyFrom(*from.m_search);
    m_search = std::move(search);
  } else {
    m_search.reset();
  }
  m_customIcon = from.m_customIcon;
  m_customIconSource = from.m_customIconSource;
  m_dataObjects.clear();
  for (const auto& object : from.m_dataObjects) {
    if (auto copy = object->Clone()) m_dataObjects.push_back(std::move(copy));
  }
  m_pCrypt = from.m_pCrypt;
  m_dataObjectCounter = from.m_dataObjectCounter;
  m_autoFill.clear();
  for (const auto& setting : from.m_autoFill) {
    auto copy = std::make_unique<CAutoFillData>();
    copy->CopyFrom(*setting);
    m_autoFill.push_back(std::move(copy));
  }
  m_expiryPeriod = from.m_expiryPeriod;
  m_expiryDate = from.m_expiryDate;
  m_created = from.m_created;
  m_modified = from.m_modified;
  m_synchronised = from.m_synchronised;
  // -1 makes GetImageIndex fall back to the symbol until ResolveImage runs again.
  m_imageIndex = -1;
}

void CEntry::TakeEditedContents(CEntry& edited) {
  if (&edited == this) return;
  // Changed passwords start the expiry period again.
  if (m_expiryPeriod != 0 && edited.m_expiryPeriod != 0 && PasswordsDiffer(edited))
    edited.UpdateExpiryDate();
  CopyContents(edited);
  Touch();
  // Touch gave this node a new modification time; copying it back makes the copy match, so
  // SameContents can then report the two as equal.
  edited.m_modified = m_modified;
}

bool CEntry::SameContents(const CEntry& other) const {
  if (m_name != other.m_name || m_isFolder != other.m_isFolder) return false;
  // Folders compare only their name, folder flag and search. The other fields below count only for
  // entries.
  if (IsFolder()) {
    if (!m_search || !other.m_search) return !m_search && !other.m_search;
    return m_search->Equals(*other.m_search);
  }
  if (m_modified != other.m_modified || m_symbol != other.m_symbol ||
      m_customIcon != other.m_customIcon || m_customIconSource != other.m_customIconSource ||
      m_dataObjectCounter != other.m_dataObjectCounter || m_expiryPeriod != other.m_expiryPeriod ||
      m_created != other.m_created || m_expiryDate != other.m_expiryDate ||
      m_synchronised != other.m_synchronised) {
    return false;
  }
  if (m_dataObjects.size() != other.m_dataObjects.size()) return false;
  for (size_t i = 0; i < m_dataObjects.size(); ++i) {
    const CDataObject& a = *m_dataObjects[i];
    const CDataObject& b = *other.m_dataObjects[i];
    // Data objects must match position by position, including their exact class.
    if (&a.GetRuntimeClass() != &b.GetRuntimeClass() || !a.Equals(b)) return false;
  }
  if (m_autoFill.size() != other.m_autoFill.size()) return false;
  for (size_t i = 0; i < m_autoFill.size(); ++i) {
    if (!m_autoFill[i]->Equals(*other.m_autoFill[i])) return false;
  }
  return true;
}

// Password texts are matched by ID. A difference is a counterpart with another value, or a
// password text in `other` whose ID is absent here. A password here without a counterpart in
// `other` does not count, and neither does a counterpart that is not a CSingleText.
bool CEntry::PasswordsDiffer(const CEntry& other) const {
  for (const auto& object : m_dataObjects) {
    auto* text = DynamicDowncast<CSingleText>(object.get());
    if (!text || !text->IsPassword()) continue;
    auto* counterpart = DynamicDowncast<CSingleText>(other.FindDataObject(text->GetId()));
    if (counterpart && counterpart->GetValue() != text->GetValue()) return true;
  }
  for (const auto& object : other.m_dataObjects) {
    auto* text = DynamicDowncast<CSingleText>(object.get());
    if (text && text->IsPassword() && !FindDataObject(text->GetId())) return true;
  }
  return false;
}

void CEntry::ReKey(const CCryptObject& newKey) {
  // Re-encrypts from m_pCrypt to newKey but leaves m_pCrypt as it is; AttachKeyObject points the
  // node at the new key.
  ReKeyText(m_name, m_pCrypt, newKey);
  ReKeyText(m_customIconSource, m_pCrypt, newKey);
  ReKeyBytes(m_customIcon, m_pCrypt, newKey);
  if (m_search) m_search->ReKey(newKey);
  for (auto& object : m_dataObjects) object->ReKey(newKey);
  for (auto& setting : m_autoFill) setting->ReKey(newKey);
}

void CEntry::AttachKeyObject(CCryptObject* key) {
  m_pCrypt = key;
  // A search without key object keeps plain texts; it stays without one.
  if (m_search && m_search->GetKeyObject()) m_search->SetKeyObject(key);
  for (auto& object : m_dataObjects) object->SetKeyObject(key);
  for (auto& setting : m_autoFill) setting->SetKeyObject(key);
}

}  // namespace quillock
