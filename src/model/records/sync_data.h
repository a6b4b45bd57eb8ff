#pragma once
// CSyncData: the synchronisation record of one mobile copy, kept in the main
// file's list (element record).
//
// Record: DWORD 43 (ignored when read), OBJECT key object, 2 x DWORD record
// identifier, BYTES computer name, BYTES copy path, BYTES spare text (text
// forms), FILETIME last synchronisation, BYTES key record (byte form: the main
// file's master key record when the copy was last written).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/crypt_string.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CCryptObject;
class CMasterKey;

class CSyncData {
 public:
  static constexpr uint32_t kRecordVersion = 43;

  CSyncData() = default;
  explicit CSyncData(CCryptObject* key) : m_pCrypt(key) {}

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

  // Stored.
  std::pair<uint32_t, uint32_t> m_id{0, 0};  // first DWORD, second DWORD
  uint64_t m_lastSync = 0;                   // FILETIME UTC, 0 = never

  SecureString GetComputerName() const;
  void SetComputerName(std::u16string_view name);
  SecureString GetPath() const;
  void SetPath(std::u16string_view path);
  SecureString GetSpareText() const;

  // The key record: the main file's master key record (already encrypted in
  // byte form by the main file's key object, see CCryptObject::StoreMasterKey).
  const std::vector<uint8_t>& GetKeyRecord() const { return m_keyRecord; }
  void SetKeyRecord(std::vector<uint8_t> record) { m_keyRecord = std::move(record); }
  // The master key it holds; false (masterKey unchanged) when it does not
  // decrypt to a 22-byte record — the record then counts as absent.
  bool GetMasterKey(CMasterKey& masterKey) const;

  // Transient state of the synchronisation dialog.
  bool m_available = false;
  std::u16string m_status;
  bool m_synchronised = false;
  bool m_needsRewrite = false;
  bool m_hadConflict = false;
  void ClearTransient();

  // All stored fields and the key reference; transient state is reset.
  void CopyFrom(const CSyncData& other);
  // Stored fields equal (texts as stored bytes under one key).
  bool Equals(const CSyncData& other) const;
  // Texts (verified) and the key record re-encrypted with newKey.
  void ReKey(const CCryptObject& newKey);
  void Serialize(CArchive& ar);

 private:
  CCryptObject* m_pCrypt = nullptr;
  CCryptString m_computer;
  CCryptString m_path;
  CCryptString m_spare;
  std::vector<uint8_t> m_keyRecord;
};

using CSyncDataArray = std::vector<std::unique_ptr<CSyncData>>;

}  // namespace quillock
