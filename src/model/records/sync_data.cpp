/*
 * Keeps one mobile copy's synchronisation record, with its texts encrypted under the shared key
 * object it points to. KeyOrNone lets a record without a key behave as if it had no cipher.
 * Loading and copying both clear the dialog's transient state, so only stored fields carry over.
 */
#include "model/records/sync_data.h"

#include "model/records/record_io.h"
#include "storage/master_key.h"

namespace quillock {

SecureString CSyncData::GetComputerName() const {
  return m_computer.GetText(records::KeyOrNone(m_pCrypt));
}
void CSyncData::SetComputerName(std::u16string_view name) {
  m_computer.SetText(records::KeyOrNone(m_pCrypt), name);
}
SecureString CSyncData::GetPath() const {
  return m_path.GetText(records::KeyOrNone(m_pCrypt));
}
void CSyncData::SetPath(std::u16string_view path) {
  m_path.SetText(records::KeyOrNone(m_pCrypt), path);
}
SecureString CSyncData::GetSpareText() const {
  return m_spare.GetText(records::KeyOrNone(m_pCrypt));
}

bool CSyncData::GetMasterKey(CMasterKey& masterKey) const {
  return records::KeyOrNone(m_pCrypt).LoadMasterKey(m_keyRecord, masterKey);
}

void CSyncData::ClearTransient() {
  m_available = false;
  m_status.clear();
  m_synchronised = false;
  m_needsRewrite = false;
  m_hadConflict = false;
}

void CSyncData::CopyFrom(const CSyncData& other) {
  if (&other == this) return;
  m_pCrypt = other.m_pCrypt;
  m_id = other.m_id;
  m_lastSync = other.m_lastSync;
  m_computer = other.m_computer;
  m_path = other.m_path;
  m_spare = other.m_spare;
  m_keyRecord = other.m_keyRecord;
  ClearTransient();
}

bool CSyncData::Equals(const CSyncData& other) const {
  const auto same = [&](const CCryptString& a, const CCryptString& b) {
    return records::SameText(a, m_pCrypt, b, other.m_pCrypt);
  };
  // Texts count as equal when their stored bytes match under the same key reference, or otherwise
  // when they decrypt to the same text. The key record is wrapped so that the same byte comparison
  // applies to it.
  return m_id == other.m_id && m_lastSync == other.m_lastSync &&
         same(m_computer, other.m_computer) && same(m_path, other.m_path) &&
         same(m_spare, other.m_spare) &&
         records::SameBytes(CCryptString(m_keyRecord), m_pCrypt, CCryptString(other.m_keyRecord),
                            other.m_pCrypt);
}

void CSyncData::ReKey(const CCryptObject& newKey) {
  records::ReKeyText(m_computer, m_pCrypt, newKey);
  records::ReKeyText(m_path, m_pCrypt, newKey);
  records::ReKeyText(m_spare, m_pCrypt, newKey);
  // The key record is a plain byte vector, so it is re-encrypted directly, and only when a key
  // object exists.
  if (m_pCrypt) m_keyRecord = CCryptObject::ReKeyBytes(m_keyRecord, *m_pCrypt, newKey);
}

void CSyncData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(kRecordVersion);
    ar.WriteObject(m_pCrypt);
  } else {
    ar.ReadDword();  // record version, ignored
    m_pCrypt = records::ReadKeyObject(ar);
    ClearTransient();
  }
  // The fields after the key object use Xfer calls shared by both directions, so this order is the
  // record layout for both reading and writing.
  ar.XferDword(m_id.first);
  ar.XferDword(m_id.second);
  m_computer.Serialize(ar);
  m_path.Serialize(ar);
  m_spare.Serialize(ar);
  ar.XferFiletime(m_lastSync);
  ar.XferBytes(m_keyRecord);
}

}  // namespace quillock
