#pragma once
// CTANList: a list of bank transaction numbers (CTAN), each with index, TAN,
// confirmation number (BEN), usage time (0 = free), amount and note.
#include <memory>
#include <vector>

#include "model/data_object.h"

namespace quillock {

class CTAN : public CObject {
  QUILLOCK_DECLARE_SERIAL(CTAN)

 public:
  CTAN() = default;
  explicit CTAN(CCryptObject* key) : m_pCrypt(key) {}
  CTAN(const CTAN&) = default;
  CTAN& operator=(const CTAN&) = default;

  // Current files: element of the list's ELEMENT LIST; older files: an object
  // whose class record gives the schema of its index field.
  void Serialize(CArchive& ar) override;

  SecureString GetIndex() const;
  SecureString GetTAN() const;
  SecureString GetBEN() const;
  SecureString GetAmount() const;
  SecureString GetNote() const;
  void SetIndex(std::u16string_view text);
  void SetTAN(std::u16string_view text);
  void SetBEN(std::u16string_view text);
  void SetAmount(std::u16string_view text);
  void SetNote(std::u16string_view text);

  FileTime GetUsageTime() const { return m_usage; }
  void SetUsageTime(FileTime time) { m_usage = time; }
  bool IsFree() const { return m_usage == 0; }
  // Numeric index of older files (-1 = none); see ConvertOldIndex.
  int32_t GetNumericIndex() const { return m_numericIndex; }
  void SetNumericIndex(int32_t index) { m_numericIndex = index; }
  // A numeric index 0 or more with an empty index text becomes the text.
  void ConvertOldIndex();

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }
  void ReKey(const CCryptObject& newKey);
  // Equal stored values and usage time.
  bool operator==(const CTAN& other) const;

 private:
  CCryptObject* m_pCrypt = nullptr;
  CCryptString m_index;
  CCryptString m_tan;
  CCryptString m_ben;
  CCryptString m_amount;
  CCryptString m_note;
  FileTime m_usage = 0;
  int32_t m_numericIndex = -1;
};

class CTANList : public CDataObject {
  QUILLOCK_DECLARE_SERIAL(CTANList)

 public:
  CTANList() = default;

  std::vector<CTAN>& GetTANs() { return m_tans; }
  const std::vector<CTAN>& GetTANs() const { return m_tans; }
  // A new free TAN with this list's key object, appended.
  CTAN& AddTAN(std::u16string_view index, std::u16string_view tan, std::u16string_view ben = {});
  int32_t CountFree() const;
  bool IsITAN() const { return m_iTAN != 0; }
  void SetITAN(bool on) { m_iTAN = on ? 1 : 0; }
  // See CTAN::ConvertOldIndex.
  void ConvertOldIndices();

  int32_t GetKind() const override { return kKindTANList; }
  void ResetOptions() override;
  void CopyFrom(const CDataObject& other) override;
  bool Equals(const CDataObject& other, uint32_t flags = 0) const override;
  std::u16string GetDefaultCommandText() const override;
  int32_t GetDefaultAction() const override { return kActionCopy; }
  void ReKey(const CCryptObject& newKey) override;
  void SetKeyObject(CCryptObject* key) override;
  std::vector<int32_t> GetActions(bool withoutShow = false) const override;
  int32_t GetButtonBitmap(int32_t state) const override;
  bool ActionChangesData(int32_t) const override { return true; }
  int32_t DoAction(int32_t action, IDataObjectHost& host) override;
  std::u16string GetActionTip(int32_t action) const override;
  // "%1 free TANs available" / "TAN list is empty".
  SecureString GetDisplayText() const override;
  // The free TANs with their confirmation numbers in columns (see the .cpp).
  SecureString GetValue() const override;
  SecureString GetValueText() const override { return GetValue(); }
  void ClearValue() override { m_tans.clear(); }

 protected:
  void SerializeOwn(CArchive& ar, uint32_t schema) override;

 private:
  std::vector<CTAN> m_tans;
  int32_t m_iTAN = 0;
  // TAN objects read from an older file: the archive refers to them by index
  // until the whole file is read, so they live as long as the list.
  std::vector<std::unique_ptr<CTAN>> m_loadedObjects;
};

}  // namespace quillock
