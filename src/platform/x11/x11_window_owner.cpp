/*
 * Asks the X server, through X-Resource, for the process id of the client that created a window.
 * ServerTellsClientProcesses probes once per connection for version 1.2 or later and caches the
 * answer; WindowClientProcess checks it before sending the client-id query.
 */
#include "platform/x11/x11_window_owner.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <map>

#include "platform/x11/x11_util.h"

namespace quillock::platform::x11 {

bool ServerTellsClientProcesses(Display* display) {
  // Keyed by the connection pointer, so each display is probed only once while the program runs.
  static std::map<Display*, bool> known;
  if (auto it = known.find(display); it != known.end()) return it->second;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  bool tells = false;
  {
    ErrorTrap trap(display);
    tells = XResQueryExtension(display, &eventBase, &errorBase) &&
            XResQueryVersion(display, &major, &minor) && !trap.Failed() &&
            (major > 1 || (major == 1 && minor >= 2));
  }
  known[display] = tells;
  return tells;
}

std::int64_t WindowClientProcess(Display* display, unsigned long window) {
  if (window == None || !ServerTellsClientProcesses(display)) return 0;
  XResClientIdSpec query{};
  query.client = window;
  query.mask = XRES_CLIENT_ID_PID_MASK;
  long count = 0;
  XResClientIdValue* values = nullptr;
  std::int64_t process = 0;
  ErrorTrap trap(display);
  // The server takes the client part of the id: the window's creator.
  const Status status = XResQueryClientIds(display, 1, &query, &count, &values);
  if (status == Success && !trap.Failed()) {
    for (long i = 0; i < count; ++i) {
      // Skips values of other id types. Among the PID values, the last positive one wins.
      if (XResGetClientIdType(&values[i]) != XRES_CLIENT_ID_PID) continue;
      const pid_t pid = XResGetClientPid(&values[i]);
      if (pid > 0) process = pid;
    }
  }
  if (values != nullptr) XResClientIdsDestroy(count, values);
  return process;
}

}  // namespace quillock::platform::x11
