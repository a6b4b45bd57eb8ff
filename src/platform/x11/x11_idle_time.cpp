#include "platform/x11/x11_idle_time.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <stdexcept>

namespace quillock::platform {

X11IdleTime::X11IdleTime(_XDisplay* display) : m_display(display) {
  int eventBase = 0;
  int errorBase = 0;
  if (!m_display || !XScreenSaverQueryExtension(m_display, &eventBase, &errorBase))
    throw std::runtime_error("the X server has no MIT-SCREEN-SAVER extension");
}

std::optional<std::chrono::milliseconds> X11IdleTime::SinceLastInput() {
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info) return std::nullopt;
  std::optional<std::chrono::milliseconds> idle;
  if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info))
    idle = std::chrono::milliseconds(info->idle);
  XFree(info);
  return idle;
}

}  // namespace quillock::platform
