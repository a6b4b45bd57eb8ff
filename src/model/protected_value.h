#pragma once
// Protected values of the model through a key object that may be absent: a
// value under no key object encrypts to no bytes and decrypts to empty.
#include <span>
#include <string_view>

#include "storage/crypt_object.h"
#include "storage/crypt_string.h"
#include "storage/secure_buffer.h"

namespace quillock {

inline CCryptString EncryptText(const CCryptObject* key, std::u16string_view text) {
  if (!key || text.empty()) return {};
  return CCryptString(key->EncryptText(text));
}

inline SecureString DecryptText(const CCryptObject* key, const CCryptString& value) {
  if (!key || value.IsEmpty()) return {};
  return key->DecryptText(value.Encrypted());
}

// The text as a view into scratch (see CCryptObject::DecryptTextView).
inline std::u16string_view DecryptTextView(const CCryptObject* key, const CCryptString& value,
                                           DecryptScratch& scratch) {
  if (!key || value.IsEmpty()) {
    scratch.Wipe();
    return {};
  }
  return key->DecryptTextView(value.Encrypted(), scratch);
}

inline CCryptString EncryptBytes(const CCryptObject* key, std::span<const uint8_t> plain) {
  if (!key || plain.empty()) return {};
  return CCryptString(key->EncryptBytes(plain));
}

inline SecureBytes DecryptBytes(const CCryptObject* key, const CCryptString& value) {
  if (!key || value.IsEmpty()) return {};
  return key->DecryptBytes(value.Encrypted());
}

// Re-encrypts a text under newKey and checks that it reads back equal
// (CCMPException otherwise). A value that exists without a key object to
// read it cannot be carried over and fails the same way.
inline void ReKeyText(CCryptString& value, const CCryptObject* oldKey, const CCryptObject& newKey) {
  if (value.IsEmpty()) return;
  if (!oldKey) throw CCMPException();
  value.ReKeyText(*oldKey, newKey);
}

inline void ReKeyBytes(CCryptString& value, const CCryptObject* oldKey,
                       const CCryptObject& newKey) {
  if (value.IsEmpty()) return;
  if (!oldKey) throw CCMPException();
  value.ReKeyBytes(*oldKey, newKey);
}

}  // namespace quillock
