#include "framework/freed_memory.h"

#include <malloc.h>

#include <atomic>
#include <cstring>

// The C library's own allocator functions, which the definitions below wrap.
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
}

namespace quillock {
namespace {

std::atomic<bool> g_wipe{false};

// Whether glibc got the block from mmap on its own (the IS_MMAPPED bit of
// the size word in front of it): such a block goes back to the kernel, which
// hands out only zeroed pages, so wiping it would only cost time.
bool MappedOnItsOwn(const void* p) {
  return (static_cast<const size_t*>(p)[-1] & 0x2) != 0;
}

void Wipe(void* p) {
  // The whole usable block: a short text in a larger block can sit anywhere.
  if (!MappedOnItsOwn(p)) ::explicit_bzero(p, ::malloc_usable_size(p));
}

}  // namespace
}  // namespace quillock

#if defined(__SANITIZE_ADDRESS__)
#define QUILLOCK_OWN_FREE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLOCK_OWN_FREE 0
#endif
#endif
#ifndef QUILLOCK_OWN_FREE
#define QUILLOCK_OWN_FREE 1
#endif

#if QUILLOCK_OWN_FREE
// free and realloc of the whole process (the program's, Qt's and every other
// library's calls end here): the block is wiped before the C library gets it
// back, and realloc never leaves a moved block behind unwiped.
extern "C" void free(void* p) noexcept {
  if (!p) return;
  if (quillock::g_wipe.load(std::memory_order_relaxed)) quillock::Wipe(p);
  __libc_free(p);
}

extern "C" void* realloc(void* p, size_t size) noexcept {
  if (!p) return __libc_malloc(size);
  if (size == 0) {
    free(p);
    return nullptr;
  }
  const size_t usable = ::malloc_usable_size(p);
  if (size <= usable) return p;  // in place; a shrunk tail keeps nothing apart
  void* moved = __libc_malloc(size);
  if (!moved) return nullptr;  // the old block stays as it was
  std::memcpy(moved, p, usable);
  free(p);
  return moved;
}
#endif

namespace quillock {

bool WipeFreedMemory() noexcept {
  g_wipe.store(QUILLOCK_OWN_FREE != 0, std::memory_order_relaxed);
  return QUILLOCK_OWN_FREE != 0;
}

}  // namespace quillock
