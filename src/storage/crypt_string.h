#pragma once
// CCryptString: a protected text or protected byte block — the encrypted bytes
// of one value, stored as BYTES. It never holds plaintext; the key object is
// passed to each operation.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CCryptObject;

class CCryptString {
 public:
  CCryptString() = default;
  explicit CCryptString(std::vector<uint8_t> encrypted) : m_bytes(std::move(encrypted)) {}

  // Text form.
  void SetText(const CCryptObject& key, std::u16string_view text);
  SecureString GetText(const CCryptObject& key) const;
  // Byte form.
  void SetBytes(const CCryptObject& key, std::span<const uint8_t> plain);
  SecureBytes GetBytes(const CCryptObject& key) const;

  // Re-encrypt under newKey; CCMPException when the value does not read back equal.
  void ReKeyText(const CCryptObject& oldKey, const CCryptObject& newKey);
  void ReKeyBytes(const CCryptObject& oldKey, const CCryptObject& newKey);

  // The stored (encrypted) bytes.
  const std::vector<uint8_t>& Encrypted() const { return m_bytes; }
  void SetEncrypted(std::vector<uint8_t> bytes) { m_bytes = std::move(bytes); }
  bool IsEmpty() const { return m_bytes.empty(); }
  void Clear() { m_bytes.clear(); }

  // BYTES in both directions.
  void Serialize(CArchive& ar);

  // Equal encrypted bytes (equal plaintexts under one key).
  friend bool operator==(const CCryptString&, const CCryptString&) = default;

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace quillock
