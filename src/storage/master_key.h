#pragma once
// CMasterKey: the master password reduced to its SHA-1 digest and the cipher
// type. Passed from the password dialogs to the document; wiped when released.
#include <array>
#include <cstdint>
#include <string_view>

#include "storage/secure_buffer.h"

namespace quillock {

class CMasterKey {
 public:
  CMasterKey() = default;
  CMasterKey(const CMasterKey&) = default;
  CMasterKey& operator=(const CMasterKey&) = default;
  ~CMasterKey() { Clear(); }

  // Type 1: SHA-1 of the password in the ANSI code page (at most 255 bytes,
  // unmappable characters become the substitute character). Other types:
  // SHA-1 of the UTF-16LE code units. Sets type and the has-key flag.
  void FromPassword(uint32_t type, std::u16string_view password);
  static CMasterKey Make(uint32_t type, std::u16string_view password) {
    CMasterKey key;
    key.FromPassword(type, password);
    return key;
  }

  // Key material: H' = SHA-1(digest || salt LE) (or the digest when salt is 0);
  // byte i = H'[(7i) mod 20] + H'[(3i) mod 20] (mod 256).
  SecureBytes DeriveKey(size_t length, uint32_t salt) const;

  // Wipes flag, digest and type.
  void Clear();

  bool HasKey() const { return (m_hasKey & 0xFF) == 1; }
  uint32_t GetType() const { return m_type; }
  const std::array<uint8_t, 20>& Digest() const { return m_digest; }

  // Same flag (low byte), type and digest.
  friend bool operator==(const CMasterKey& a, const CMasterKey& b) {
    return (a.m_hasKey & 0xFF) == (b.m_hasKey & 0xFF) && a.m_type == b.m_type &&
           a.m_digest == b.m_digest;
  }

  // Raw access for the master key record.
  uint32_t m_hasKey = 0;
  std::array<uint8_t, 20> m_digest{};
  uint32_t m_type = 0;
};

}  // namespace quillock
