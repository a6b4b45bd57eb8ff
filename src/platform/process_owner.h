#pragma once
// Whether a process of this machine runs as the user of this program, and
// which executable it runs, read from /proc. The backends ask this about the
// process the display server or the bus names as a window's owner; X11 and
// the accessibility bus share it (so will a Wayland backend).
//
// A process counts as the user's only when all its user ids (real,
// effective, saved and file system) are this program's real user id; a
// process that cannot be read (gone, hidden by /proc's hidepid) is kUnknown.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/desktop.h"

namespace quillock::platform {

OwnerTrust TrustOfProcess(std::int64_t processId);
// The verdict on a user id the bus gave for a connection.
OwnerTrust TrustOfUser(uid_t userId);
// The process with its verdict; for a process that cannot be read (gone, or
// a pid of 0 or less) kUnknown with process 0.
WindowOwnership OwnershipOfProcess(std::int64_t processId);
// The path of the executable the process runs (UTF-8; a program replaced
// on disk while it runs keeps its path); empty when it cannot be read.
std::string ProcessExecutable(std::int64_t processId);

}  // namespace quillock::platform
