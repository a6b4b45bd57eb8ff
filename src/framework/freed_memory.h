#pragma once
// Heap blocks wiped when they are freed, process-wide.
//
// Secrets pass through copies the program does not own: Qt's strings and the
// temporaries its text layout makes, the C++ library's strings. Once
// WipeFreedMemory() has been called, every block the process frees (or moves
// in realloc) is overwritten with zeros before the C library gets it back, so
// a text that was shown and is gone leaves no copy in freed memory. Under
// AddressSanitizer, which has an allocator of its own, nothing changes.
namespace quillock {

// From now on freed heap blocks are wiped; false when this build cannot.
bool WipeFreedMemory() noexcept;

}  // namespace quillock
