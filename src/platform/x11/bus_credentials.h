#pragma once
// The owner of a program on a D-Bus bus (the accessibility bus): what the bus
// daemon knows of the connection behind a bus name, from the kernel when the
// program connected (org.freedesktop.DBus GetConnectionCredentials, else
// GetConnectionUnixUser and GetConnectionUnixProcessID). Nothing the program
// says of itself counts. The X11 backend asks it for the programs whose
// controls it reads and writes; a Wayland backend learns a window's owner
// the same way.
#include <chrono>
#include <string>

#include "platform/desktop.h"

struct DBusConnection;

namespace quillock::platform::atspi {

// The process and its verdict (process_owner.h): a connection of another
// user is kOtherUser whatever its process, one whose process now runs as
// someone else too; kUnknown when the bus does not answer in time.
WindowOwnership BusNameOwner(DBusConnection* bus, const std::string& busName,
                             std::chrono::milliseconds timeout);

}  // namespace quillock::platform::atspi
