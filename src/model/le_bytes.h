#pragma once
// Little-endian numbers in a byte buffer, for the readers of Windows file
// formats (icon files, executables).
#include <cstddef>
#include <cstdint>
#include <span>

namespace quillock {

// Whether [at, at + length) lies inside a buffer of `size` bytes. Exact for
// any 64-bit offset and length, so sums of fields read from a file cannot
// wrap around.
inline bool FitsIn(size_t size, uint64_t at, uint64_t length) {
  return at <= size && length <= size - at;
}

// The `width`-byte (1 to 4) little-endian number at `at`; the caller has made
// sure the bytes lie inside the buffer.
inline uint32_t ReadLe(std::span<const uint8_t> bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
  return value;
}

}  // namespace quillock
