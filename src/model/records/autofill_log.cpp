/*
 * Implements the AutoFill log record and its bounded log. The setting name and second text are
 * kept encrypted under the record's key object. Serialization writes a version word and the key
 * reference before the time and the texts; the entry identifier stays in memory.
 */
#include "model/records/autofill_log.h"

#include "model/records/record_io.h"

namespace quillock {

CAutoFillLog::CAutoFillLog(CCryptObject* key, int32_t entryId, uint64_t time,
                           std::u16string_view settingName)
    : m_entryId(entryId), m_time(time), m_pCrypt(key) {
  // This runs after the initializers, so the key is in place when the name is encrypted.
  SetSettingName(settingName);
}

SecureString CAutoFillLog::GetSettingName() const {
  return m_settingName.GetText(records::KeyOrNone(m_pCrypt));
}
void CAutoFillLog::SetSettingName(std::u16string_view name) {
  m_settingName.SetText(records::KeyOrNone(m_pCrypt), name);
}
SecureString CAutoFillLog::GetSecondText() const {
  return m_secondText.GetText(records::KeyOrNone(m_pCrypt));
}
void CAutoFillLog::SetSecondText(std::u16string_view text) {
  m_secondText.SetText(records::KeyOrNone(m_pCrypt), text);
}

void CAutoFillLog::ReKey(const CCryptObject& newKey) {
  records::ReKeyText(m_settingName, m_pCrypt, newKey);
  records::ReKeyText(m_secondText, m_pCrypt, newKey);
}

void CAutoFillLog::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(kRecordVersion);
    ar.WriteObject(m_pCrypt);
  } else {
    ar.ReadDword();  // no meaning
    m_pCrypt = records::ReadKeyObject(ar);
    // The entry ID is not part of the record, so a loaded record gets 0.
    m_entryId = 0;
  }
  ar.XferFiletime(m_time);
  m_settingName.Serialize(ar);
  m_secondText.Serialize(ar);
}

void AddAutoFillLogRecord(CAutoFillLogArray& log, std::unique_ptr<CAutoFillLog> record) {
  // Drops enough of the oldest records that the log holds kMaxRecords after the push: 51 records
  // lose 1 and 53 lose 3, ending at 51 either way.
  if (log.size() >= CAutoFillLog::kMaxRecords) {
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(
                                             log.size() - CAutoFillLog::kMaxRecords + 1));
  }
  log.push_back(std::move(record));
}

}  // namespace quillock
