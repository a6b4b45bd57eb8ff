#pragma once
// CRefObject: a reference to a data object of another entry, addressed by
// (entry ID, data-object ID). It shows and acts as the referenced object
// (except editing) and adds the action "go to the referenced entry"; when the
// target is gone it is an empty object with only that action.
#include "model/data_object.h"

namespace quillock {

class CRefObject : public CDataObject {
  QUILLOCK_DECLARE_SERIAL(CRefObject)

 public:
  CRefObject() = default;

  int32_t GetRefEntryId() const { return m_refEntryId; }
  int32_t GetRefObjectId() const { return m_refObjectId; }
  void SetReference(int32_t entryId, int32_t objectId) {
    m_refEntryId = entryId;
    m_refObjectId = objectId;
  }
  // Where entries are looked up (the document).
  const IEntryLookup* GetLookup() const { return m_lookup; }
  void SetLookup(const IEntryLookup* lookup) { m_lookup = lookup; }
  // The referenced entry and object, or null when either is missing. A
  // reference never resolves to another reference (that would allow cycles).
  CEntry* ResolveEntry() const;
  CDataObject* ResolveTarget() const;

  int32_t GetKind() const override { return kKindReference; }
  void CopyFrom(const CDataObject& other) override;
  bool Equals(const CDataObject& other, uint32_t flags = 0) const override;
  int32_t GetDefaultAction() const override { return 0; }
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  int32_t GetActionImage(int32_t action) const override;
  int32_t GetButtonBitmap(int32_t state) const override;
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;
  int32_t GetDisplayState() const override;
  std::u16string GetActionTip(int32_t action) const override;
  std::u16string GetDefaultCommandText() const override;
  bool CanCopyToEntry() const override { return false; }
  bool CanMoveToEntry() const override { return false; }
  SecureString GetDisplayText() const override;
  SecureString GetValueText() const override;
  SecureString GetValue() const override;

 protected:
  void SerializeOwn(CArchive& ar, uint32_t schema) override;

 private:
  int32_t m_refEntryId = 0;
  int32_t m_refObjectId = 0;
  const IEntryLookup* m_lookup = nullptr;
};

}  // namespace quillock
