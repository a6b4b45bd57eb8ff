#pragma once
// The allocator of the self-wiping buffers (SecureBytes, SecureString).
//
// Its memory is wiped when it is freed, kept out of core dumps and, as far as
// RLIMIT_MEMLOCK allows, locked in RAM so that it never goes to swap. Blocks of
// up to kPoolLimit bytes come from Botan's locked pool (which Botan sizes by
// the same limit); larger blocks get pages of their own (mmap) that are
// locked (mlock) and marked MADV_DONTDUMP while the limit has room. Beyond it,
// or when locking is refused, blocks come from the heap and are still wiped;
// nothing fails because of it.
#include <cstddef>
#include <cstdint>

namespace quillock {

namespace locked_memory {

// Blocks up to this size use Botan's pool.
constexpr size_t kPoolLimit = 256;

// Zeroed memory for count elements of size bytes; std::bad_alloc on failure.
void* Allocate(size_t count, size_t size);
// Wipes and frees what Allocate returned for the same count and size.
void Free(void* p, size_t count, size_t size) noexcept;
// True when the page holding p is locked in RAM (for tests; reads
// /proc/self/smaps).
bool IsLocked(const void* p);

}  // namespace locked_memory

template <typename T>
class LockedAllocator {
 public:
  using value_type = T;

  LockedAllocator() noexcept = default;
  template <typename U>
  LockedAllocator(const LockedAllocator<U>&) noexcept {}

  T* allocate(size_t n) { return static_cast<T*>(locked_memory::Allocate(n, sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { locked_memory::Free(p, n, sizeof(T)); }

  template <typename U>
  friend bool operator==(const LockedAllocator&, const LockedAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace quillock
