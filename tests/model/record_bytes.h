#pragma once
// Builders for the expected bytes of stored records.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "storage/secure_buffer.h"

namespace quillock::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes Ascii(std::string_view s) {
  return Bytes(s.begin(), s.end());
}
inline Bytes Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
inline Bytes Le64(uint64_t v) {
  return Cat({Le32(uint32_t(v)), Le32(uint32_t(v >> 32))});
}
inline Bytes ToBytes(const SecureBytes& b) {
  return Bytes(b.begin(), b.end());
}
// A byte string with its 16-bit count in front.
inline Bytes Counted(const Bytes& b) {
  return Cat({{uint8_t(b.size()), uint8_t(b.size() >> 8)}, b});
}

}  // namespace quillock::test
