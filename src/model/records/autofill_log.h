#pragma once
// CAutoFillLog: one AutoFill run recorded by the document (element record).
//
// Record: DWORD 43 (skipped on reading), OBJECT key object, FILETIME time,
// BYTES setting name, BYTES second text. The second text is empty for a fill
// that was started; for one that was refused it says why (the window's
// owner). The entry identifier is kept in memory only; a record read from a
// file has 0.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "storage/crypt_string.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CCryptObject;

class CAutoFillLog {
 public:
  static constexpr uint32_t kRecordVersion = 43;
  // The log holds at most this many records after an addition.
  static constexpr size_t kMaxRecords = 51;

  CAutoFillLog() = default;
  CAutoFillLog(CCryptObject* key, int32_t entryId, uint64_t time, std::u16string_view settingName);

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

  int32_t m_entryId = 0;
  uint64_t m_time = 0;  // FILETIME, UTC

  SecureString GetSettingName() const;
  void SetSettingName(std::u16string_view name);
  SecureString GetSecondText() const;
  void SetSecondText(std::u16string_view text);

  void ReKey(const CCryptObject& newKey);
  void Serialize(CArchive& ar);

 private:
  CCryptObject* m_pCrypt = nullptr;
  CCryptString m_settingName;
  CCryptString m_secondText;
};

using CAutoFillLogArray = std::vector<std::unique_ptr<CAutoFillLog>>;

// Appends a record, first dropping the oldest while the log holds more than 50.
void AddAutoFillLogRecord(CAutoFillLogArray& log, std::unique_ptr<CAutoFillLog> record);

}  // namespace quillock
