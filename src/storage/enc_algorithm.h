#pragma once
// Cipher objects for the protected values of a password file.
//
// Type  Cipher               Key  Block  Chaining
//  1    CAlgorithmBlowFish    56    8    ECB (password hashed as ANSI bytes)
//  2    CAlgorithmBlowFish    56    8    ECB
//  3    CAlgorithmTwoFish     32   16    CBC, zero IV restarted on every call
//  4    CAlgorithmAES         32   16    CBC, zero IV restarted on every call
//  5    CAlgorithmNone        56    8    ECB, fixed key (files without password)
//
// Blowfish reads each 8-byte block as two big-endian 32-bit halves. The
// ciphers come from Botan.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "storage/secure_buffer.h"

namespace Botan {
class BlockCipher;
}

namespace quillock {

class CMasterKey;

enum CipherType : uint32_t {
  kCipherBlowfishAnsi = 1,  // older files only
  kCipherBlowfish = 2,
  kCipherTwofish = 3,
  kCipherAES = 4,
  kCipherNone = 5,  // "No Password"
};

// The "Encryption:" combo lists types 2..5; its position plus 2 is the type.
constexpr uint32_t CipherTypeFromComboIndex(int index) {
  return static_cast<uint32_t>(index + 2);
}

class CEncAlgorithm {
 public:
  virtual ~CEncAlgorithm();
  // Prepares the key schedule from the first GetKeyLength() bytes of key
  // (length must be at least GetKeyLength()).
  virtual void SetKey(const uint8_t* key, size_t length) = 0;
  virtual size_t GetKeyLength() const = 0;
  virtual size_t GetBlockSize() const = 0;
  // Both directions take whole blocks: length must be a positive multiple of
  // the block size (IsWholeBlocks), otherwise std::invalid_argument is thrown
  // and out is untouched. in and out may be the same buffer.
  void Encrypt(const uint8_t* in, uint8_t* out, size_t length) const;
  void Decrypt(const uint8_t* in, uint8_t* out, size_t length) const;
  bool IsWholeBlocks(size_t length) const { return length > 0 && length % GetBlockSize() == 0; }
  // Copies another cipher's key schedule (same class).
  virtual void CloneFrom(const CEncAlgorithm& other) = 0;
  virtual std::unique_ptr<CEncAlgorithm> Clone() const = 0;

 protected:
  // The ciphers themselves; length is whole blocks.
  virtual void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const = 0;
  virtual void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const = 0;
};

class CAlgorithmBlowFish : public CEncAlgorithm {
 public:
  CAlgorithmBlowFish();
  ~CAlgorithmBlowFish() override;
  void SetKey(const uint8_t* key, size_t length) override;
  size_t GetKeyLength() const override { return 56; }
  size_t GetBlockSize() const override { return 8; }
  void CloneFrom(const CEncAlgorithm& other) override;
  std::unique_ptr<CEncAlgorithm> Clone() const override;

 protected:
  void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const override;
  void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const override;
  void KeyCipher(const uint8_t* key, size_t length);
  std::unique_ptr<Botan::BlockCipher> m_cipher;
  SecureBytes m_key;  // kept for CloneFrom
};

// Blowfish keyed with a fixed key: all 56 bytes equal NoPasswordKeyByte().
class CAlgorithmNone : public CAlgorithmBlowFish {
 public:
  void SetKey(const uint8_t* key, size_t length) override;  // ignores key
  std::unique_ptr<CEncAlgorithm> Clone() const override;
};

// Base of the two 16-byte-block ciphers in CBC mode with the zero IV.
class CAlgorithmCbc16 : public CEncAlgorithm {
 public:
  ~CAlgorithmCbc16() override;
  void SetKey(const uint8_t* key, size_t length) override;
  size_t GetKeyLength() const override { return 32; }
  size_t GetBlockSize() const override { return 16; }
  void CloneFrom(const CEncAlgorithm& other) override;

 protected:
  void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const override;
  void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const override;
  explicit CAlgorithmCbc16(const char* botanName);
  const char* m_botanName;
  std::unique_ptr<Botan::BlockCipher> m_cipher;
  SecureBytes m_key;
};

class CAlgorithmTwoFish : public CAlgorithmCbc16 {
 public:
  CAlgorithmTwoFish();
  std::unique_ptr<CEncAlgorithm> Clone() const override;
};

class CAlgorithmAES : public CAlgorithmCbc16 {
 public:
  CAlgorithmAES();
  std::unique_ptr<CEncAlgorithm> Clone() const override;
};

// The byte value that fills the fixed key of CAlgorithmNone ("No Password"
// files). A named setting: the application may change it before files are
// opened; files written with one value open only with the same value.
constexpr uint8_t kDefaultNoPasswordKeyByte = 0x5C;
uint8_t NoPasswordKeyByte();
void SetNoPasswordKeyByte(uint8_t value);

// The cipher object for a type, unkeyed; null for an unknown type.
std::unique_ptr<CEncAlgorithm> CreateCipherForType(uint32_t type);
// The cipher for masterKey's type keyed with DeriveKey(GetKeyLength(), salt);
// null for an unknown type.
std::unique_ptr<CEncAlgorithm> CreateAlgorithm(const CMasterKey& masterKey, uint32_t salt);

}  // namespace quillock
