#pragma once
// Protection of the running program's memory, switched on first thing in
// main() of both programs: the process is made non-dumpable (no core dump,
// and other processes of the same user cannot trace it or read its memory
// through /proc) and its core file size limit is set to 0, so decrypted
// secrets in memory never land in a core file; freed heap blocks are wiped
// from then on (framework/freed_memory.h).
namespace quillock {

// Returns false when the system refused one of the steps (nothing else to do then).
bool ProtectProcessMemory() noexcept;

}  // namespace quillock
