/*
 * Turns a password into a 20-byte SHA-1 digest plus cipher type, and stretches that digest into
 * key material of any length. FromPassword must run first: DeriveKey reads m_digest only, and a
 * default key yields bytes from an all-zero digest. Clear scrubs the flag, digest and type, so
 * HasKey is false afterwards.
 */
#include "storage/master_key.h"

#include <botan/hash.h>
#include <botan/mem_ops.h>

#include <algorithm>
#include <string>

#include "framework/code_page.h"
#include "storage/enc_algorithm.h"

namespace quillock {

namespace {

// The ANSI form of a type-1 password: at most 256 bytes with the terminator.
constexpr size_t kMaxAnsiPasswordBytes = 255;

}  // namespace

void CMasterKey::FromPassword(uint32_t type, std::u16string_view password) {
  auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
  if (type == kCipherBlowfishAnsi) {
    std::string ansi = Utf16ToAnsi(password);
    // Only the first 255 ANSI bytes are hashed, so two longer passwords with the same 255-byte
    // prefix give the same digest.
    sha1->update(reinterpret_cast<const uint8_t*>(ansi.data()),
                 std::min(ansi.size(), kMaxAnsiPasswordBytes));
    SecureWipe(ansi);
  } else {
    // Each code unit goes low byte first (UTF-16LE) whatever the host byte order, so the digest is
    // the same on every machine.
    SecureBytes units(password.size() * 2);
    for (size_t i = 0; i < password.size(); ++i) {
      units[2 * i] = static_cast<uint8_t>(password[i]);
      units[2 * i + 1] = static_cast<uint8_t>(password[i] >> 8);
    }
    sha1->update(units.data(), units.size());
  }
  sha1->final(m_digest.data());
  m_type = type;
  m_hasKey = 1;
}

SecureBytes CMasterKey::DeriveKey(size_t length, uint32_t salt) const {
  SecureBytes h(m_digest.begin(), m_digest.end());
  if (salt != 0) {
    auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    const uint8_t saltBytes[4] = {static_cast<uint8_t>(salt), static_cast<uint8_t>(salt >> 8),
                                  static_cast<uint8_t>(salt >> 16),
                                  static_cast<uint8_t>(salt >> 24)};
    sha1->update(m_digest.data(), m_digest.size());
    sha1->update(saltBytes, sizeof saltBytes);
    sha1->final(h.data());
  }
  SecureBytes key(length);
  for (size_t i = 0; i < length; ++i) {
    // Indexes depend on i mod 20 only, so the key repeats every 20 bytes; e.g. i=1 gives
    // h[7]+h[3], i=21 the same, i=0 gives 2*h[0] mod 256.
    key[i] = static_cast<uint8_t>(h[(7 * i) % 20] + h[(3 * i) % 20]);
  }
  return key;
}

void CMasterKey::Clear() {
  Botan::secure_scrub_memory(m_digest.data(), m_digest.size());
  Botan::secure_scrub_memory(&m_hasKey, sizeof m_hasKey);
  Botan::secure_scrub_memory(&m_type, sizeof m_type);
}

}  // namespace quillock
