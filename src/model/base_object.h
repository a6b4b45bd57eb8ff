#pragma once
// CBaseObject: what entries (CEntry) and embedded files (CEmbeddedFile) share:
// the three times, the identifier (unique in a document across both kinds),
// the key object that encrypts their protected values, and a transient mark.
// Its own stored record is empty; the subclasses store these fields.
#include <cstdint>

#include "model/file_time.h"
#include "storage/object.h"

namespace quillock {

class CCryptObject;

class CBaseObject : public CObject {
  QUILLOCK_DECLARE_DYNAMIC(CBaseObject)

 public:
  ~CBaseObject() override = default;

  FileTime GetCreated() const { return m_created; }
  FileTime GetModified() const { return m_modified; }
  FileTime GetSynchronised() const { return m_synchronised; }
  void SetCreated(FileTime time) { m_created = time; }
  void SetModified(FileTime time) { m_modified = time; }
  void SetSynchronised(FileTime time) { m_synchronised = time; }
  // Sets the modified time to now.
  void Touch() { m_modified = NowFileTime(); }

  // Identifier: positive, 0 = not yet assigned.
  int32_t GetId() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

  // Transient flag of merge and synchronisation walks; never stored.
  uint32_t GetMark() const { return m_mark; }
  void SetMark(uint32_t mark) { m_mark = mark; }

 protected:
  CBaseObject() = default;
  CBaseObject(const CBaseObject&) = default;
  CBaseObject& operator=(const CBaseObject&) = default;

  // A node read with created = 0 gets the current time in created and modified.
  void FixUnknownTimes() {
    if (m_created == 0) m_created = m_modified = NowFileTime();
  }

  FileTime m_created = 0;
  FileTime m_modified = 0;
  FileTime m_synchronised = 0;
  CCryptObject* m_pCrypt = nullptr;
  int32_t m_id = 0;
  uint32_t m_mark = 0;
};

}  // namespace quillock
