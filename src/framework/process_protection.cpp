/*
 * Runs all three steps even when one fails, and returns true only if the dumpable flag, the zero
 * core limit and freed-memory wiping each succeeded.
 */
#include "framework/process_protection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include "framework/freed_memory.h"

namespace quillock {

bool ProtectProcessMemory() noexcept {
  const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  const rlimit none{0, 0};
  const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
  const bool wiping = WipeFreedMemory();
  return notDumpable && noCore && wiping;
}

}  // namespace quillock
