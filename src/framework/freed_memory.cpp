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

void Wipe(void* p) {
  // The whole usable block: a short text in a larger block can sit anywhere.
  volatile auto* bytes = static_cast<volatile unsigned char*>(p);
  for (size_t i = 0, n = ::malloc_usable_size(p); i < n; ++i) bytes[i] = 0;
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
