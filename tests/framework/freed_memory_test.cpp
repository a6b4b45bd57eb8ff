#include "framework/freed_memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quillock {
namespace {

// Whether the block still holds the marker somewhere (read through volatile,
// after it was freed: the allocator keeps the memory, nothing else uses it in
// between).
bool HoldsMarker(uintptr_t block, size_t size, const char* marker) {
  const auto* bytes = reinterpret_cast<const volatile char*>(block);
  const size_t n = std::strlen(marker);
  for (size_t i = 0; i + n <= size; ++i) {
    size_t k = 0;
    while (k < n && bytes[i + k] == marker[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

TEST(FreedMemoryTest, FreedAndMovedBlocksAreWiped) {
  if (!WipeFreedMemory()) GTEST_SKIP() << "the sanitizer's allocator is in charge";
  const char marker[] = "freed-secret-7f3a9c";
  // From the smallest bins to a block beyond the small ones.
  for (size_t size : {size_t{48}, size_t{200}, size_t{5000}}) {
    auto* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', size);
    std::memcpy(block + size - sizeof marker, marker, sizeof marker);
    const size_t usable = ::malloc_usable_size(block);
    const auto address = reinterpret_cast<uintptr_t>(block);
    std::free(block);
    EXPECT_FALSE(HoldsMarker(address, usable, marker)) << size;
  }
  // realloc: growing moves the contents and leaves no copy behind; shrinking
  // keeps them in place.
  auto* text = static_cast<char*>(std::malloc(64));
  std::memcpy(text, marker, sizeof marker);
  const auto before = reinterpret_cast<uintptr_t>(text);
  const size_t oldUsable = ::malloc_usable_size(text);
  text = static_cast<char*>(std::realloc(text, 4096));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, marker);
  if (reinterpret_cast<uintptr_t>(text) != before) {
    EXPECT_FALSE(HoldsMarker(before, oldUsable, marker));
  }
  text = static_cast<char*>(std::realloc(text, 32));
  EXPECT_STREQ(text, marker);
  EXPECT_EQ(std::realloc(text, 0), nullptr);
  std::free(nullptr);
}

}  // namespace
}  // namespace quillock
