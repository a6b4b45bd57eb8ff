/*
 * Holds one protected value only as encrypted bytes; every read, write and re-key goes through the
 * key object passed in, and serialization moves those bytes unchanged.
 */
#include "storage/crypt_string.h"

#include "storage/archive.h"
#include "storage/crypt_object.h"

namespace quillock {

void CCryptString::SetText(const CCryptObject& key, std::u16string_view text) {
  m_bytes = key.EncryptText(text);
}

SecureString CCryptString::GetText(const CCryptObject& key) const {
  return key.DecryptText(m_bytes);
}

void CCryptString::SetBytes(const CCryptObject& key, std::span<const uint8_t> plain) {
  m_bytes = key.EncryptBytes(plain);
}

SecureBytes CCryptString::GetBytes(const CCryptObject& key) const {
  return key.DecryptBytes(m_bytes);
}

// When the re-key throws, the assignment never runs and the old bytes stay.
void CCryptString::ReKeyText(const CCryptObject& oldKey, const CCryptObject& newKey) {
  m_bytes = CCryptObject::ReKeyText(m_bytes, oldKey, newKey);
}

void CCryptString::ReKeyBytes(const CCryptObject& oldKey, const CCryptObject& newKey) {
  m_bytes = CCryptObject::ReKeyBytes(m_bytes, oldKey, newKey);
}

void CCryptString::Serialize(CArchive& ar) {
  ar.XferBytes(m_bytes);
}

}  // namespace quillock
