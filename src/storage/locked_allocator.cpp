#include "storage/locked_allocator.h"

#include <botan/mem_ops.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

namespace quillock::locked_memory {

namespace {

// Large blocks carry a header in front that tells how they were obtained;
// its size keeps the caller's part aligned for every type.
constexpr size_t kHeader = alignof(std::max_align_t);
enum class Origin : uint8_t { kHeap, kLockedPages };

size_t PageSize() {
  static const size_t size = [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : size_t{4096};
  }();
  return size;
}

size_t MappedLength(size_t bytes) {
  const size_t page = PageSize();
  return (bytes + page - 1) / page * page;
}

// How many bytes of locked pages large blocks may hold at once: the lock
// limit less a share for Botan's pool, and never more than a fixed cap, so
// that many large secrets at once never run into the system's limit on the
// number of mappings. Beyond it blocks come from the heap and are only wiped.
size_t LockedBudget() {
  static const size_t budget = [] {
    constexpr size_t kPoolShare = size_t{1} << 20;
    constexpr size_t kCap = size_t{64} << 20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_MEMLOCK, &limit) != 0) return size_t{0};
    if (limit.rlim_cur == RLIM_INFINITY) return kCap;
    const auto allowed = static_cast<size_t>(limit.rlim_cur);
    return allowed > kPoolShare ? std::min(allowed - kPoolShare, kCap) : size_t{0};
  }();
  return budget;
}

std::atomic<size_t> g_lockedBytes{0};

// Reserves length bytes of the budget; false when they do not fit.
bool Reserve(size_t length) {
  size_t used = g_lockedBytes.load(std::memory_order_relaxed);
  do {
    if (length > LockedBudget() - std::min(used, LockedBudget())) return false;
  } while (!g_lockedBytes.compare_exchange_weak(used, used + length, std::memory_order_relaxed));
  return true;
}

void Release(size_t length) {
  g_lockedBytes.fetch_sub(length, std::memory_order_relaxed);
}

// Locked pages of their own for a large block, or nullptr.
uint8_t* LockedPages(size_t length) {
  if (!Reserve(length)) return nullptr;
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    Release(length);
    return nullptr;
  }
  if (::mlock(p, length) != 0) {
    ::munmap(p, length);
    Release(length);
    return nullptr;
  }
  ::madvise(p, length, MADV_DONTDUMP);
  return static_cast<uint8_t*>(p);
}

}  // namespace

void* Allocate(size_t count, size_t size) {
  if (count == 0) return nullptr;
  if (size != 0 && count > SIZE_MAX / size) throw std::bad_alloc();
  const size_t bytes = count * size;
  if (bytes <= kPoolLimit) return Botan::allocate_memory(count, size);
  if (bytes > SIZE_MAX - PageSize() - kHeader) throw std::bad_alloc();
  const size_t total = bytes + kHeader;
  uint8_t* block = LockedPages(MappedLength(total));
  Origin origin = Origin::kLockedPages;
  if (!block) {
    block = static_cast<uint8_t*>(std::calloc(total, 1));
    if (!block) throw std::bad_alloc();
    origin = Origin::kHeap;
  }
  block[0] = static_cast<uint8_t>(origin);
  return block + kHeader;
}

void Free(void* p, size_t count, size_t size) noexcept {
  if (!p) return;
  const size_t bytes = count * size;
  if (bytes <= kPoolLimit) {
    Botan::deallocate_memory(p, count, size);
    return;
  }
  uint8_t* block = static_cast<uint8_t*>(p) - kHeader;
  const size_t total = bytes + kHeader;
  if (static_cast<Origin>(block[0]) == Origin::kHeap) {
    Botan::secure_scrub_memory(block, total);
    std::free(block);
    return;
  }
  const size_t length = MappedLength(total);
  Botan::secure_scrub_memory(block, length);
  ::munlock(block, length);
  ::munmap(block, length);
  Release(length);
}

bool IsLocked(const void* p) {
  const auto address = reinterpret_cast<uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long from = 0;
    unsigned long to = 0;
    char dash = 0;
    // A mapping's first line: "from-to perms offset dev inode [path]".
    if (std::sscanf(line.c_str(), "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-') {
      inside = address >= from && address < to;
      continue;
    }
    if (inside && line.rfind("Locked:", 0) == 0) return std::stol(line.substr(7)) > 0;
  }
  return false;
}

}  // namespace quillock::locked_memory
