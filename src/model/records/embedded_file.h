#pragma once
// CEmbeddedFile: a file stored in the document's list of embedded files
// (class "CEmbeddedFile", schema 7). Times and identifier come from
// CBaseObject; the identifier is shared with entries.
//
// Record: DWORD id, FILETIME created, modified, synchronised (schema >= 7; a
// mobile copy writes the modified time in the synchronised place), OBJECT key
// object, then the file record. Before schema 7 the four fields are absent:
// id 0 (the document gives a new one), created = modified = now.
#include <memory>
#include <vector>

#include "model/base_object.h"
#include "model/records/file_record.h"

namespace quillock {

class CEmbeddedFile : public CBaseObject {
  QUILLOCK_DECLARE_SERIAL(CEmbeddedFile)
 public:
  CEmbeddedFile() = default;
  explicit CEmbeddedFile(CCryptObject* key);

  CFileRecord& GetFile() { return m_file; }
  const CFileRecord& GetFile() const { return m_file; }

  void SetKeyObject(CCryptObject* key) {
    CBaseObject::SetKeyObject(key);
    m_file.SetKeyObject(key);
  }
  // Times, id and the file record.
  void CopyFrom(const CEmbeddedFile& other);
  // The file records are equal (times and id are not compared).
  bool Equals(const CEmbeddedFile& other) const { return m_file.Equals(other.m_file); }
  void ReKey(const CCryptObject& newKey) { m_file.ReKey(newKey); }

  void Serialize(CArchive& ar) override;

 private:
  CFileRecord m_file;
};

using CEmbeddedFileArray = std::vector<std::unique_ptr<CEmbeddedFile>>;

}  // namespace quillock
