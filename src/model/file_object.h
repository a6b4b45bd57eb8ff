#pragma once
// CFileObject: a whole file attached to an entry (the file record of an
// embedded file, encrypted like every other value).
#include "model/data_object.h"
#include "model/records/embedded_file.h"

namespace quillock {

class CFileObject : public CDataObject {
  QUILLOCK_DECLARE_SERIAL(CFileObject)

 public:
  CFileObject();
  ~CFileObject() override;

  CFileRecord& GetFile() { return m_file; }
  const CFileRecord& GetFile() const { return m_file; }

  int32_t GetKind() const override { return kKindFile; }
  void CopyFrom(const CDataObject& other) override;
  bool Equals(const CDataObject& other, uint32_t flags = 0) const override;
  std::u16string GetDefaultCommandText() const override;
  int32_t GetDefaultAction() const override { return kActionOpenFile; }
  void ReKey(const CCryptObject& newKey) override;
  void SetKeyObject(CCryptObject* key) override;
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;
  const CFileRecord* GetFileRecord() const override { return &m_file; }
  // The file name.
  SecureString GetDisplayText() const override;

 protected:
  void SerializeOwn(CArchive& ar, uint32_t schema) override;

 private:
  CFileRecord m_file;
};

}  // namespace quillock
