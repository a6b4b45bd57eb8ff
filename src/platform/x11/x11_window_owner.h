#pragma once
// The process behind an X window as the X server knows it: the X-Resource
// extension (version 1.2) tells the process id of the local client that
// created the window, from the credentials of its connection. What the
// window says of itself (_NET_WM_PID, WM_CLIENT_MACHINE) plays no part.
#include <cstdint>

struct _XDisplay;

namespace quillock::platform::x11 {

// Whether the server answers client-id questions (X-Resource 1.2 or later);
// asked once per connection.
bool ServerTellsClientProcesses(_XDisplay* display);
// The process id of the client that created the window; 0 when the server
// cannot tell (a client over the network, a window whose client is gone,
// no extension) or the window does not exist.
std::int64_t WindowClientProcess(_XDisplay* display, unsigned long window);

}  // namespace quillock::platform::x11
