#pragma once
// CCryptObject: the key object of a document. Holds the cipher type, the salt,
// the verification block and — while the password is known — the live cipher.
// Every protected value of the document is encrypted with it.
//
// Protected value forms (stored as BYTES in the archive):
//  text:  empty text or no cipher -> no bytes. Otherwise FF FE, the UTF-16LE
//         text with its 0 terminator, zero padding to the block size; encrypted.
//         Decrypting a buffer without FF FE reads an ANSI string (older files).
//  bytes: empty source -> no bytes. Otherwise the length as DWORD LE, the bytes,
//         zero padding to the block size; encrypted.
// Equal plaintexts give equal bytes under one key (ECB or CBC from the zero IV).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/error.h"
#include "storage/enc_algorithm.h"
#include "storage/master_key.h"
#include "storage/object.h"
#include "storage/secure_buffer.h"

namespace quillock {

// A value did not read back equal after re-keying.
class CCMPException : public PError {
 public:
  CCMPException() : PError(ErrorKind::Mismatch, "value changed when re-encrypted") {}
};

// A value was to be encrypted while the key object's cipher is discarded
// (the program is locked). Thrown instead of producing an empty value, which
// would lose the data silently.
class CKeyDiscardedException : public std::logic_error {
 public:
  CKeyDiscardedException()
      : std::logic_error("the key is discarded until the password is entered") {}
};

// The working buffers of CCryptObject::DecryptTextView: a decrypted text is
// read in place and wiped when the scratch goes out of scope (or is reused).
// Short values stay on the stack, so a scan over many values allocates
// nothing.
class DecryptScratch {
 public:
  DecryptScratch() = default;
  ~DecryptScratch() { Wipe(); }
  DecryptScratch(const DecryptScratch&) = delete;
  DecryptScratch& operator=(const DecryptScratch&) = delete;

  // Overwrites what the last decryption left behind.
  void Wipe();

 private:
  friend class CCryptObject;
  static constexpr size_t kInlineBytes = 512;

  uint8_t* Bytes(size_t n);
  char16_t* Units(size_t n);

  alignas(16) uint8_t m_bytes[kInlineBytes];
  char16_t m_units[kInlineBytes / 2];
  size_t m_usedBytes = 0;
  size_t m_usedUnits = 0;
  // Values longer than the inline buffers; empty (no allocation) otherwise.
  SecureBytes m_longBytes;
  Botan::secure_vector<char16_t> m_longUnits;
};

class CCryptObject : public CObject {
  QUILLOCK_DECLARE_SERIAL(CCryptObject)  // class "CCryptObject", schema 2
 public:
  CCryptObject();
  ~CCryptObject() override;
  CCryptObject(const CCryptObject&) = delete;
  CCryptObject& operator=(const CCryptObject&) = delete;

  uint32_t GetType() const { return m_type; }
  uint32_t GetSalt() const { return m_salt; }
  void SetSalt(uint32_t salt) { m_salt = salt; }
  const std::array<uint8_t, 256>& VerificationBlock() const { return m_verify; }
  bool HasCipher() const { return m_cipher != nullptr; }
  const CEncAlgorithm* Cipher() const { return m_cipher.get(); }

  // A fresh random salt, never 0.
  void NewSalt();
  // Drops any cipher, creates the cipher of masterKey's type with this salt,
  // takes the type and recomputes the verification block (bytes 0..255
  // encrypted as one buffer). An unknown type leaves no cipher. Returns true.
  bool Activate(const CMasterKey& masterKey);
  // Clear(), then Activate(CMasterKey::Make(type, password)); keeps the salt.
  void SetPassword(uint32_t type, std::u16string_view password);
  // Checks the password against the verification block with this object's
  // type and salt. Success: keeps the cipher, fills *masterKey when given,
  // returns true. Failure (wrong password, unknown type): no cipher, false.
  bool VerifyPassword(std::u16string_view password, CMasterKey* masterKey = nullptr);
  // The same with a master key already made (e.g. from a synchronisation record).
  bool VerifyMasterKey(const CMasterKey& masterKey);
  // Wipes this object and copies type, salt, verification block and a clone
  // of the other's cipher.
  void CopyKeyFrom(const CCryptObject& other);
  // Type 0, no cipher, verification block wiped (the salt is kept).
  void Clear();

  // Locking: drops the live cipher (the key material) and keeps type, salt
  // and verification block. Until VerifyPassword or VerifyMasterKey succeeds
  // again nothing decrypts (every value reads as empty) and encrypting a
  // value throws CKeyDiscardedException.
  void DiscardKey();
  bool IsKeyDiscarded() const { return m_discarded; }

  // --- protected values ------------------------------------------------------
  std::vector<uint8_t> EncryptText(std::u16string_view text) const;
  SecureString DecryptText(std::span<const uint8_t> bytes) const;
  // The same text as a view into scratch, valid until scratch is reused or
  // destroyed; for scans that look at a value and forget it.
  std::u16string_view DecryptTextView(std::span<const uint8_t> bytes,
                                      DecryptScratch& scratch) const;
  std::vector<uint8_t> EncryptBytes(std::span<const uint8_t> plain) const;
  // The same, then overwrites the source with zeros.
  std::vector<uint8_t> EncryptBytesAndWipe(std::span<uint8_t> plain) const;
  // A damaged value whose stored length exceeds the buffer yields the bytes
  // that are present. No cipher or no bytes: empty.
  SecureBytes DecryptBytes(std::span<const uint8_t> bytes) const;
  std::vector<std::vector<uint8_t>> EncryptTextList(const std::vector<SecureString>& texts) const;
  std::vector<SecureString> DecryptTextList(const std::vector<std::vector<uint8_t>>& values) const;

  // Re-encryption of a value from oldKey to newKey; the result is decrypted
  // again and compared (CCMPException on a difference).
  static std::vector<uint8_t> ReKeyText(std::span<const uint8_t> value, const CCryptObject& oldKey,
                                        const CCryptObject& newKey);
  static std::vector<uint8_t> ReKeyBytes(std::span<const uint8_t> value, const CCryptObject& oldKey,
                                         const CCryptObject& newKey);

  // --- master key record -------------------------------------------------------
  // 22 bytes (has-key flag low byte, type low byte, digest) in byte form.
  std::vector<uint8_t> StoreMasterKey(const CMasterKey& masterKey) const;
  // Accepts only a record that decrypts to exactly 22 bytes; otherwise false
  // and masterKey unchanged.
  bool LoadMasterKey(std::span<const uint8_t> bytes, CMasterKey& masterKey) const;

  // Record: DWORD type, DWORD salt (both absent in schema 1: type 1, salt 0),
  // 256 raw bytes verification block.
  void Serialize(CArchive& ar) override;

 private:
  uint32_t m_type = 0;
  uint32_t m_salt = 0;
  std::array<uint8_t, 256> m_verify{};
  std::unique_ptr<CEncAlgorithm> m_cipher;
  bool m_discarded = false;
};

// Registers CCryptObject and CByteArray (done automatically by FindClass).
void RegisterStorageClasses();

}  // namespace quillock
