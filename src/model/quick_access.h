#pragma once
// The quick-access list: data objects reachable from a menu without opening
// their entry, in menu order. An item names (entry ID, data-object ID); its
// menu text is the data object's quick-access text and is not stored.
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/crypt_object.h"
#include "storage/crypt_string.h"
#include "storage/object.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CEntry;

class CQuickAccess : public CObject {
  QUILLOCK_DECLARE_SERIAL(CQuickAccess)

 public:
  CQuickAccess() = default;
  CQuickAccess(CCryptObject* key, int32_t entryId, int32_t objectId)
      : m_pCrypt(key), m_entryId(entryId), m_objectId(objectId) {}

  // OBJECT key object; DWORD entry ID; DWORD data-object ID.
  void Serialize(CArchive& ar) override;

  int32_t GetEntryId() const { return m_entryId; }
  int32_t GetObjectId() const { return m_objectId; }
  SecureString GetMenuText() const;
  void SetMenuText(std::u16string_view text);
  const CCryptString& GetMenuTextBytes() const { return m_menuText; }
  void SetMenuTextBytes(CCryptString bytes) { m_menuText = std::move(bytes); }
  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

 private:
  CCryptObject* m_pCrypt = nullptr;
  int32_t m_entryId = 0;
  int32_t m_objectId = 0;
  CCryptString m_menuText;
};

using CQuickAccessArray = std::vector<std::unique_ptr<CQuickAccess>>;

// Rebuilds the list from the tree: items keep their order, data objects of
// entries (not folders) with a quick-access text and no item get one at the
// end, items whose object has no quick-access text any more are removed.
void RebuildQuickAccess(CQuickAccessArray& list, const CEntry* root, CCryptObject* key);

// The item for (entryId, objectId) and its position; null and list.size() when none.
CQuickAccess* FindQuickAccess(const CQuickAccessArray& list, int32_t entryId, int32_t objectId,
                              size_t* position = nullptr);

}  // namespace quillock
