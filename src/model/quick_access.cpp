/*
 * Keeps the quick-access list of (entry ID, data-object ID) items in step with the entry tree, and
 * looks items up in it. Each item holds a key object and its menu text as encrypted bytes.
 * RebuildQuickAccess fills those bytes from the matching data objects and drops items that none
 * matched. Serialization stores only the key reference and the two IDs.
 */
#include "model/quick_access.h"

#include <map>

#include "model/archive_context.h"
#include "model/entry.h"
#include "model/protected_value.h"
#include "storage/archive.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CQuickAccess, CObject, 2)

void CQuickAccess::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteObject(m_pCrypt);
    ar.WriteInt32(m_entryId);
    ar.WriteInt32(m_objectId);
    return;
  }
  ar.GetObjectSchema();
  CCryptObject* key = ar.ReadObjectRef<CCryptObject>();
  const CDocArchiveContext* context = CurrentArchiveContext();
  // When loading under an archive context that has a key object, that key replaces the one read
  // from the record.
  m_pCrypt = context && context->keyObject ? context->keyObject : key;
  m_entryId = ar.ReadInt32();
  m_objectId = ar.ReadInt32();
}

SecureString CQuickAccess::GetMenuText() const {
  return DecryptText(m_pCrypt, m_menuText);
}

void CQuickAccess::SetMenuText(std::u16string_view text) {
  m_menuText = EncryptText(m_pCrypt, text);
}

void RebuildQuickAccess(CQuickAccessArray& list, const CEntry* root, CCryptObject* key) {
  std::map<std::pair<int32_t, int32_t>, CQuickAccess*> index;
  for (auto& item : list) {
    // Clearing first leaves empty bytes on any item that no data object claims, and the final loop
    // removes it. For a pair already indexed, emplace keeps the first item, so a later duplicate
    // stays empty and is dropped.
    item->SetMenuTextBytes({});
    index.emplace(std::make_pair(item->GetEntryId(), item->GetObjectId()), item.get());
  }
  for (const CEntry* node = root; node; node = node->GetNextInTree()) {
    if (node->IsFolder()) continue;
    for (const auto& object : node->GetDataObjects()) {
      if (!object->HasQuickAccessText()) continue;
      auto keyPair = std::make_pair(node->GetId(), object->GetId());
      // operator[] inserts null for an unseen pair, so new items are appended at the end and
      // existing ones keep their order.
      CQuickAccess*& item = index[keyPair];
      if (!item) {
        list.push_back(std::make_unique<CQuickAccess>(key, node->GetId(), object->GetId()));
        item = list.back().get();
      }
      // Same key object: the encrypted bytes carry over as they are.
      if (object->GetKeyObject() == item->GetKeyObject()) {
        item->SetMenuTextBytes(object->GetQuickAccessBytes());
      } else {
        // With different key objects, the text is decrypted from the object and encrypted anew
        // under the item's key.
        item->SetMenuText(object->GetQuickAccessText());
      }
    }
  }
  // Walking backwards means an erase shifts only positions already visited.
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i]->GetMenuTextBytes().IsEmpty())
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

CQuickAccess* FindQuickAccess(const CQuickAccessArray& list, int32_t entryId, int32_t objectId,
                              size_t* position) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->GetEntryId() == entryId && list[i]->GetObjectId() == objectId) {
      if (position) *position = i;
      return list[i].get();
    }
  }
  // With no match, position gets list.size(), for example 3 for a three-item list.
  if (position) *position = list.size();
  return nullptr;
}

}  // namespace quillock
