/*
 * Keeps the key material of a password file and encrypts and decrypts its protected values.
 * Activate or SetPassword builds a cipher from a master key and the salt, then encrypts the bytes
 * 0, 1, 2, ... into m_verify. VerifyMasterKey later decrypts that block and accepts a key only
 * when the sequence comes back; it keeps that cipher for later calls. Texts are stored as FF FE
 * followed by NUL-terminated UTF-16LE, and byte values as a four-byte length followed by the data,
 * both zero-padded to whole cipher blocks. Serialize writes only the type, salt and verifier, so a
 * loaded object has no cipher until a key is verified or activated.
 */
#include "storage/crypt_object.h"

#include <botan/mem_ops.h>
#include <botan/system_rng.h>

#include <algorithm>
#include <cstring>

#include "framework/code_page.h"
#include "storage/archive.h"
#include "storage/byte_array.h"

namespace quillock {

// Schema 2: a stream whose class record names an earlier schema lacks the type and salt fields
// (see Serialize).
QUILLOCK_IMPLEMENT_SERIAL(CCryptObject, CObject, 2)

namespace {

// One byte hasKey, one byte type, then the remaining 20 digest bytes; LoadMasterKey accepts only a
// decrypted record of exactly this size.
constexpr size_t kMasterKeyRecordSize = 22;

// Smallest multiple of block that is not below n: n = 9 with block = 8 gives 16, and n = 0 gives
// 0.
size_t RoundUp(size_t n, size_t block) {
  return (n + block - 1) / block * block;
}

// Decrypts the whole blocks of a stored value into a secure buffer; a damaged
// value with a partial last block loses that block. Empty when nothing is left.
SecureBytes DecryptWholeBlocks(const CEncAlgorithm& cipher, std::span<const uint8_t> bytes) {
  const size_t block = cipher.GetBlockSize();
  // The trailing partial block is cut off: 20 bytes with an 8-byte block leave 16 to decrypt.
  const size_t length = bytes.size() - bytes.size() % block;
  SecureBytes plain(bytes.begin(), bytes.begin() + length);
  if (length == 0) return {};
  cipher.Decrypt(plain.data(), plain.data(), length);
  return plain;
}

}  // namespace

// --- DecryptScratch ---------------------------------------------------------------

void DecryptScratch::Wipe() {
  // Only the part of each inline buffer that Bytes or Units last handed out is scrubbed; the
  // counts are then reset, so a second Wipe does nothing there.
  if (m_usedBytes) Botan::secure_scrub_memory(m_bytes, m_usedBytes);
  if (m_usedUnits) Botan::secure_scrub_memory(m_units, m_usedUnits * sizeof(char16_t));
  m_usedBytes = m_usedUnits = 0;
  if (!m_longBytes.empty()) {
    Botan::secure_scrub_memory(m_longBytes.data(), m_longBytes.size());
    m_longBytes.clear();
  }
  if (!m_longUnits.empty()) {
    Botan::secure_scrub_memory(m_longUnits.data(), m_longUnits.size() * sizeof(char16_t));
    m_longUnits.clear();
  }
}

// Requests of up to kInlineBytes use the inline buffer and record their length for Wipe; larger
// ones get a zeroed heap buffer that Wipe scrubs whole. Each call replaces the previous use of the
// same buffer.
uint8_t* DecryptScratch::Bytes(size_t n) {
  if (n <= kInlineBytes) {
    m_usedBytes = n;
    return m_bytes;
  }
  m_longBytes.assign(n, 0);
  return m_longBytes.data();
}

// Same scheme as Bytes, with a limit of kInlineBytes / 2 units for the inline buffer.
char16_t* DecryptScratch::Units(size_t n) {
  if (n <= kInlineBytes / 2) {
    m_usedUnits = n;
    return m_units;
  }
  m_longUnits.assign(n, 0);
  return m_longUnits.data();
}

void RegisterStorageClasses() {
  RegisterClass(CCryptObject::ClassInfo());
  RegisterClass(CByteArray::ClassInfo());
}

CCryptObject::CCryptObject() = default;

// Clear drops the cipher and zeroes the verifier before the object goes away.
CCryptObject::~CCryptObject() {
  Clear();
}

void CCryptObject::NewSalt() {
  // Random rather than derived from the clock; the value only has to be
  // unpredictable and never 0.
  uint32_t salt = 0;
  while (salt == 0) {
    Botan::system_rng().randomize(reinterpret_cast<uint8_t*>(&salt), sizeof salt);
  }
  m_salt = salt;
}

// Always returns true. The old cipher is dropped first. When CreateAlgorithm yields none, m_verify
// is left all zero instead of encrypted, and the Encrypt methods then return empty.
bool CCryptObject::Activate(const CMasterKey& masterKey) {
  m_cipher.reset();
  m_discarded = false;
  m_cipher = CreateAlgorithm(masterKey, m_salt);
  m_type = masterKey.GetType();
  // The known plaintext 0, 1, 2, ... that VerifyMasterKey expects to get back.
  for (size_t i = 0; i < m_verify.size(); ++i) m_verify[i] = static_cast<uint8_t>(i);
  if (m_cipher) {
    m_cipher->Encrypt(m_verify.data(), m_verify.data(), m_verify.size());
  } else {
    Botan::secure_scrub_memory(m_verify.data(), m_verify.size());
  }
  return true;
}

void CCryptObject::SetPassword(uint32_t type, std::u16string_view password) {
  // Clear runs first, so the type, cipher and verifier of an earlier key are gone; the salt is
  // kept.
  Clear();
  CMasterKey key = CMasterKey::Make(type, password);
  Activate(key);
}

// Replaces m_cipher with one built from masterKey and the stored salt, decrypts a copy of m_verify
// and checks that it reads 0, 1, 2, .... On any failure m_cipher is reset, so a wrong key also
// drops a cipher that was active before; m_discarded is cleared only on success.
bool CCryptObject::VerifyMasterKey(const CMasterKey& masterKey) {
  m_cipher = CreateAlgorithm(masterKey, m_salt);
  if (!m_cipher) return false;
  SecureBytes scratch(m_verify.begin(), m_verify.end());
  // A verifier that is not made of whole blocks is refused instead of being decrypted.
  bool ok = m_cipher->IsWholeBlocks(scratch.size());
  if (ok) m_cipher->Decrypt(scratch.data(), scratch.data(), scratch.size());
  for (size_t i = 0; ok && i < scratch.size(); ++i) ok = scratch[i] == static_cast<uint8_t>(i);
  if (!ok) m_cipher.reset();
  if (ok) m_discarded = false;
  return ok;
}

bool CCryptObject::VerifyPassword(std::u16string_view password, CMasterKey* masterKey) {
  // The key is derived with the stored m_type, so the loaded type decides how the password becomes
  // a key; masterKey is filled only on success.
  CMasterKey key = CMasterKey::Make(m_type, password);
  if (!VerifyMasterKey(key)) return false;
  if (masterKey) *masterKey = key;
  return true;
}

void CCryptObject::CopyKeyFrom(const CCryptObject& other) {
  // Self-copy is ignored, because Clear would otherwise wipe the source first. The cipher is
  // cloned, so the two objects own separate ciphers.
  if (&other == this) return;
  Clear();
  m_type = other.m_type;
  m_salt = other.m_salt;
  m_verify = other.m_verify;
  m_cipher = other.m_cipher ? other.m_cipher->Clone() : nullptr;
  m_discarded = other.m_discarded;
}

// m_salt is left unchanged.
void CCryptObject::Clear() {
  m_type = 0;
  m_cipher.reset();
  m_discarded = false;
  Botan::secure_scrub_memory(m_verify.data(), m_verify.size());
}

// Unlike Clear, this keeps the type, salt and verifier, so VerifyMasterKey can restore a cipher.
// Until then, encrypting throws and decrypting returns empty.
void CCryptObject::DiscardKey() {
  // The cipher objects wipe their key schedules when destroyed.
  m_cipher.reset();
  m_discarded = true;
}

// --- protected values ----------------------------------------------------------

std::vector<uint8_t> CCryptObject::EncryptText(std::u16string_view text) const {
  // Empty text is checked before the discarded flag, so it encrypts to empty even after
  // DiscardKey.
  if (text.empty()) return {};
  if (m_discarded) throw CKeyDiscardedException();
  if (!m_cipher) return {};
  const size_t n = text.size() + 1;
  // n counts the terminating 0 unit, and 2 more bytes hold FF FE. For text "ab": n = 3, 2 * 3 + 2
  // = 8, giving one 8-byte block FF FE 61 00 62 00 00 00.
  const size_t length = RoundUp(2 * n + 2, m_cipher->GetBlockSize());
  SecureBytes plain(length, 0);
  plain[0] = 0xFF;
  plain[1] = 0xFE;
  for (size_t i = 0; i < text.size(); ++i) {
    plain[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    plain[3 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
  }
  std::vector<uint8_t> out(length);
  m_cipher->Encrypt(plain.data(), out.data(), length);
  return out;
}

std::u16string_view CCryptObject::DecryptTextView(std::span<const uint8_t> bytes,
                                                  DecryptScratch& scratch) const {
  // The returned view points into scratch and is valid only until scratch is wiped or used again;
  // this call wipes it first.
  scratch.Wipe();
  if (!m_cipher || bytes.empty()) return {};
  const size_t length = bytes.size() - bytes.size() % m_cipher->GetBlockSize();
  if (length == 0) return {};
  uint8_t* plain = scratch.Bytes(length);
  m_cipher->Decrypt(bytes.data(), plain, length);
  // Values from EncryptText start with FF FE; units are taken up to the first 0 unit or the end of
  // the decrypted blocks.
  if (length >= 2 && plain[0] == 0xFF && plain[1] == 0xFE) {
    const size_t available = (length - 2) / 2;
    size_t count = 0;
    while (count < available && (plain[2 + 2 * count] | plain[3 + 2 * count]) != 0) ++count;
    char16_t* units = scratch.Units(count);
    for (size_t i = 0; i < count; ++i)
      units[i] = static_cast<char16_t>(plain[2 + 2 * i] | (plain[3 + 2 * i] << 8));
    return {units, count};
  }
  // Older files: an ANSI string up to its first 0 byte.
  const uint8_t* end = std::find(plain, plain + length, uint8_t{0});
  std::u16string converted = AnsiToUtf16(
      std::string_view(reinterpret_cast<const char*>(plain), static_cast<size_t>(end - plain)));
  char16_t* units = scratch.Units(converted.size());
  std::copy(converted.begin(), converted.end(), units);
  const size_t count = converted.size();
  // The temporary conversion is wiped, leaving the text only in scratch.
  SecureWipe(converted);
  return {units, count};
}

SecureString CCryptObject::DecryptText(std::span<const uint8_t> bytes) const {
  DecryptScratch scratch;
  // The view is copied into a SecureString before the local scratch goes out of scope.
  return SecureString(DecryptTextView(bytes, scratch));
}

std::vector<uint8_t> CCryptObject::EncryptBytes(std::span<const uint8_t> plain) const {
  if (plain.empty()) return {};
  if (m_discarded) throw CKeyDiscardedException();
  if (!m_cipher) return {};
  // This limit keeps size + 4 within 32 bits, so the length prefix cannot wrap.
  if (plain.size() > 0xFFFFFFFFu - 4) throw std::length_error("value too large to encrypt");
  // A four-byte little-endian length precedes the data, zero-padded: 5 bytes with an 8-byte block
  // give 4 + 5 = 9, rounded up to 16.
  const size_t length = RoundUp(plain.size() + 4, m_cipher->GetBlockSize());
  SecureBytes buffer(std::max(length, plain.size() + 4), 0);
  const uint32_t n = static_cast<uint32_t>(plain.size());
  buffer[0] = static_cast<uint8_t>(n);
  buffer[1] = static_cast<uint8_t>(n >> 8);
  buffer[2] = static_cast<uint8_t>(n >> 16);
  buffer[3] = static_cast<uint8_t>(n >> 24);
  std::memcpy(buffer.data() + 4, plain.data(), plain.size());
  std::vector<uint8_t> out(length);
  m_cipher->Encrypt(buffer.data(), out.data(), length);
  return out;
}

std::vector<uint8_t> CCryptObject::EncryptBytesAndWipe(std::span<uint8_t> plain) const {
  std::vector<uint8_t> out = EncryptBytes(plain);
  // plain is scrubbed once EncryptBytes has returned.
  SecureWipe(plain);
  return out;
}

SecureBytes CCryptObject::DecryptBytes(std::span<const uint8_t> bytes) const {
  // No cipher, empty input or fewer than 4 decrypted bytes give an empty result.
  if (!m_cipher || bytes.empty()) return {};
  SecureBytes plain = DecryptWholeBlocks(*m_cipher, bytes);
  if (plain.size() < 4) return {};
  const size_t n = static_cast<size_t>(plain[0]) | (static_cast<size_t>(plain[1]) << 8) |
                   (static_cast<size_t>(plain[2]) << 16) | (static_cast<size_t>(plain[3]) << 24);
  // A damaged length larger than the buffer yields the bytes that are present.
  const size_t present = std::min(n, plain.size() - 4);
  return SecureBytes(plain.begin() + 4, plain.begin() + 4 + static_cast<std::ptrdiff_t>(present));
}

std::vector<std::vector<uint8_t>> CCryptObject::EncryptTextList(
    const std::vector<SecureString>& texts) const {
  std::vector<std::vector<uint8_t>> values;
  values.reserve(texts.size());
  // Each text is encrypted on its own, so empty texts give empty values and the order of texts is
  // kept.
  for (const SecureString& text : texts) values.push_back(EncryptText(text));
  return values;
}

std::vector<SecureString> CCryptObject::DecryptTextList(
    const std::vector<std::vector<uint8_t>>& values) const {
  std::vector<SecureString> texts;
  texts.reserve(values.size());
  for (const auto& value : values) texts.push_back(DecryptText(value));
  return texts;
}

std::vector<uint8_t> CCryptObject::ReKeyText(std::span<const uint8_t> value,
                                             const CCryptObject& oldKey,
                                             const CCryptObject& newKey) {
  // Moves one value from oldKey to newKey, then decrypts the result again with newKey; a mismatch
  // throws CCMPException. A value that oldKey decrypts to empty stays empty.
  const SecureString plain = oldKey.DecryptText(value);
  std::vector<uint8_t> result = newKey.EncryptText(plain);
  if (newKey.DecryptText(result) != plain) throw CCMPException();
  return result;
}

std::vector<uint8_t> CCryptObject::ReKeyBytes(std::span<const uint8_t> value,
                                              const CCryptObject& oldKey,
                                              const CCryptObject& newKey) {
  // The same round-trip check for byte values.
  const SecureBytes plain = oldKey.DecryptBytes(value);
  std::vector<uint8_t> result = newKey.EncryptBytes(plain);
  if (newKey.DecryptBytes(result) != plain) throw CCMPException();
  return result;
}

// --- master key record ------------------------------------------------------------

std::vector<uint8_t> CCryptObject::StoreMasterKey(const CMasterKey& masterKey) const {
  // The record is encrypted with this object's key and then wiped by EncryptBytesAndWipe.
  SecureBytes record(kMasterKeyRecordSize);
  record[0] = static_cast<uint8_t>(masterKey.m_hasKey);
  record[1] = static_cast<uint8_t>(masterKey.m_type);
  std::copy(masterKey.m_digest.begin(), masterKey.m_digest.end(), record.begin() + 2);
  return EncryptBytesAndWipe(record);
}

bool CCryptObject::LoadMasterKey(std::span<const uint8_t> bytes, CMasterKey& masterKey) const {
  // masterKey is changed only when the decrypted record has exactly kMasterKeyRecordSize bytes.
  const SecureBytes record = DecryptBytes(bytes);
  if (record.size() != kMasterKeyRecordSize) return false;
  masterKey.m_hasKey = record[0];
  masterKey.m_type = record[1];
  std::copy(record.begin() + 2, record.end(), masterKey.m_digest.begin());
  return true;
}

// --- record ---------------------------------------------------------------------

void CCryptObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Stored record: DWORD type, DWORD salt, then the verifier as raw bytes with no count.
    ar.WriteDword(m_type);
    ar.WriteDword(m_salt);
    ar.WriteRaw(m_verify);
    return;
  }
  // GetObjectSchema answers only once per object, so it is read before any field.
  const uint32_t schema = ar.GetObjectSchema();
  // A loaded object has no cipher until VerifyMasterKey or Activate runs.
  m_cipher.reset();
  m_discarded = false;
  // Schemas 0 and 1 carry no type or salt, so Blowfish ANSI with salt 0 is assumed. kNoSchema,
  // used for element lists and optional objects, means the current layout.
  if (schema != kNoSchema && schema < 2) {
    m_type = kCipherBlowfishAnsi;
    m_salt = 0;
  } else {
    m_type = ar.ReadDword();
    m_salt = ar.ReadDword();
  }
  // The verifier's byte count comes from m_verify's fixed size, so it must match what storing
  // wrote.
  ar.ReadRaw(m_verify);
}

}  // namespace quillock
