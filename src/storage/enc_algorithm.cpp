/*
 * Implements the cipher objects over Botan block ciphers: Encrypt and Decrypt reject partial
 * blocks, then call each class's block routine. Blowfish works block by block, the 16-byte ciphers
 * chain blocks from a zero IV restarted on every call, and the no-password cipher is Blowfish
 * keyed from a process-wide byte. Each class keeps its key bytes for CloneFrom; CreateAlgorithm
 * picks the class by type and keys it.
 */
#include "storage/enc_algorithm.h"

#include <botan/block_cipher.h>
#include <botan/mem_ops.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "storage/master_key.h"

namespace quillock {

namespace {

// Read at each CAlgorithmNone::SetKey, so a change affects only ciphers keyed afterwards.
std::atomic<uint8_t> g_noPasswordKeyByte{kDefaultNoPasswordKeyByte};

void CheckKey(size_t have, size_t need) {
  if (have < need) throw std::invalid_argument("cipher key too short");
}

}  // namespace

uint8_t NoPasswordKeyByte() {
  return g_noPasswordKeyByte.load();
}
void SetNoPasswordKeyByte(uint8_t value) {
  g_noPasswordKeyByte.store(value);
}

CEncAlgorithm::~CEncAlgorithm() = default;

void CEncAlgorithm::Encrypt(const uint8_t* in, uint8_t* out, size_t length) const {
  // Checked here so the block routines never see a partial block: 24 bytes pass for Blowfish (3
  // blocks) but throw for Twofish or AES, and 0 always throws.
  if (!IsWholeBlocks(length)) throw std::invalid_argument("cipher length is not whole blocks");
  EncryptBlocks(in, out, length);
}

void CEncAlgorithm::Decrypt(const uint8_t* in, uint8_t* out, size_t length) const {
  if (!IsWholeBlocks(length)) throw std::invalid_argument("cipher length is not whole blocks");
  DecryptBlocks(in, out, length);
}

// --- Blowfish -------------------------------------------------------------------

CAlgorithmBlowFish::CAlgorithmBlowFish()
    : m_cipher(Botan::BlockCipher::create_or_throw("Blowfish")) {}
CAlgorithmBlowFish::~CAlgorithmBlowFish() = default;

void CAlgorithmBlowFish::KeyCipher(const uint8_t* key, size_t length) {
  CheckKey(length, GetKeyLength());
  // Only the first GetKeyLength() bytes are kept; the copy lets CloneFrom re-key another object
  // without the caller's key.
  m_key.assign(key, key + GetKeyLength());
  m_cipher->set_key(m_key.data(), m_key.size());
}

void CAlgorithmBlowFish::SetKey(const uint8_t* key, size_t length) {
  KeyCipher(key, length);
}

void CAlgorithmBlowFish::EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const {
  // Botan's Blowfish reads each block as two big-endian halves.
  m_cipher->encrypt_n(in, out, length / 8);
}

void CAlgorithmBlowFish::DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const {
  m_cipher->decrypt_n(in, out, length / 8);
}

void CAlgorithmBlowFish::CloneFrom(const CEncAlgorithm& other) {
  // A source of another class makes the reference cast throw std::bad_cast.
  const auto& source = dynamic_cast<const CAlgorithmBlowFish&>(other);
  // An unkeyed source leaves this object unkeyed too instead of keying with zero bytes.
  if (source.m_key.empty()) {
    m_cipher->clear();
    m_key.clear();
    return;
  }
  m_key = source.m_key;
  m_cipher->set_key(m_key.data(), m_key.size());
}

std::unique_ptr<CEncAlgorithm> CAlgorithmBlowFish::Clone() const {
  auto copy = std::make_unique<CAlgorithmBlowFish>();
  copy->CloneFrom(*this);
  return copy;
}

void CAlgorithmNone::SetKey(const uint8_t*, size_t) {
  // The passed key is ignored: 56 bytes all equal to the current setting, so every no-password
  // cipher keyed under one setting matches.
  SecureBytes key(GetKeyLength(), NoPasswordKeyByte());
  KeyCipher(key.data(), key.size());
}

std::unique_ptr<CEncAlgorithm> CAlgorithmNone::Clone() const {
  auto copy = std::make_unique<CAlgorithmNone>();
  copy->CloneFrom(*this);
  return copy;
}

// --- Twofish and AES, CBC with the zero IV ----------------------------------------

CAlgorithmCbc16::CAlgorithmCbc16(const char* botanName)
    : m_botanName(botanName), m_cipher(Botan::BlockCipher::create_or_throw(botanName)) {}
CAlgorithmCbc16::~CAlgorithmCbc16() = default;

void CAlgorithmCbc16::SetKey(const uint8_t* key, size_t length) {
  CheckKey(length, GetKeyLength());
  m_key.assign(key, key + GetKeyLength());
  m_cipher->set_key(m_key.data(), m_key.size());
}

void CAlgorithmCbc16::EncryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const {
  // Each round XORs the next plaintext block into the previous ciphertext and encrypts in place;
  // starting from zeros on every call makes equal plaintext prefixes encrypt to equal prefixes.
  uint8_t block[16] = {};  // the previous ciphertext block; zero IV
  for (size_t offset = 0; offset < length; offset += 16) {
    for (size_t i = 0; i < 16; ++i) block[i] ^= in[offset + i];
    m_cipher->encrypt(block);
    std::memcpy(out + offset, block, 16);
  }
  Botan::secure_scrub_memory(block, sizeof block);
}

void CAlgorithmCbc16::DecryptBlocks(const uint8_t* in, uint8_t* out, size_t length) const {
  // In chunks, keeping each chunk's ciphertext for the chaining: out may be
  // in. The ciphertext is no secret, so the copy needs no wiping.
  constexpr size_t kChunk = 256;
  uint8_t cipherText[kChunk];
  uint8_t previous[16] = {};  // the zero IV
  // Chunks of 16 blocks: 288 bytes run as 256 then 32, and the second chunk's first block is XORed
  // with the last ciphertext block of the first, carried in previous.
  for (size_t offset = 0; offset < length; offset += kChunk) {
    const size_t n = std::min(kChunk, length - offset);
    // Copying before decrypt_n keeps the ciphertext needed for chaining even when out overwrites
    // in.
    std::memcpy(cipherText, in + offset, n);
    m_cipher->decrypt_n(cipherText, out + offset, n / 16);
    for (size_t i = 0; i < 16; ++i) out[offset + i] ^= previous[i];
    for (size_t block = 16; block < n; block += 16) {
      for (size_t i = 0; i < 16; ++i) out[offset + block + i] ^= cipherText[block - 16 + i];
    }
    std::memcpy(previous, cipherText + n - 16, 16);
  }
}

void CAlgorithmCbc16::CloneFrom(const CEncAlgorithm& other) {
  const auto& source = dynamic_cast<const CAlgorithmCbc16&>(other);
  // The cast accepts either 16-byte cipher, so Twofish and AES are told apart by name; a mismatch
  // throws the same bad_cast.
  if (std::strcmp(source.m_botanName, m_botanName) != 0) throw std::bad_cast();
  if (source.m_key.empty()) {
    m_cipher->clear();
    m_key.clear();
    return;
  }
  m_key = source.m_key;
  m_cipher->set_key(m_key.data(), m_key.size());
}

CAlgorithmTwoFish::CAlgorithmTwoFish() : CAlgorithmCbc16("Twofish") {}

std::unique_ptr<CEncAlgorithm> CAlgorithmTwoFish::Clone() const {
  auto copy = std::make_unique<CAlgorithmTwoFish>();
  copy->CloneFrom(*this);
  return copy;
}

CAlgorithmAES::CAlgorithmAES() : CAlgorithmCbc16("AES-256") {}

std::unique_ptr<CEncAlgorithm> CAlgorithmAES::Clone() const {
  auto copy = std::make_unique<CAlgorithmAES>();
  copy->CloneFrom(*this);
  return copy;
}

// --- factory -------------------------------------------------------------------------

std::unique_ptr<CEncAlgorithm> CreateCipherForType(uint32_t type) {
  switch (type) {
    case kCipherBlowfishAnsi:
    case kCipherBlowfish:
      return std::make_unique<CAlgorithmBlowFish>();
    case kCipherTwofish:
      return std::make_unique<CAlgorithmTwoFish>();
    case kCipherAES:
      return std::make_unique<CAlgorithmAES>();
    case kCipherNone:
      return std::make_unique<CAlgorithmNone>();
    default:
      return nullptr;
  }
}

std::unique_ptr<CEncAlgorithm> CreateAlgorithm(const CMasterKey& masterKey, uint32_t salt) {
  std::unique_ptr<CEncAlgorithm> cipher = CreateCipherForType(masterKey.GetType());
  if (!cipher) return nullptr;
  // The derived key has the cipher's own length, 56 bytes for the Blowfish classes and 32 for
  // Twofish and AES.
  const SecureBytes key = masterKey.DeriveKey(cipher->GetKeyLength(), salt);
  cipher->SetKey(key.data(), key.size());
  return cipher;
}

}  // namespace quillock
