#pragma once
// Idle time from the X server's MIT-SCREEN-SAVER extension: the server counts
// the time since the last input event of any client's keyboard or mouse.
#include "platform/idle_time.h"

struct _XDisplay;

namespace quillock::platform {

class X11IdleTime : public IdleTime {
 public:
  // The display stays owned by the caller. Throws std::runtime_error when the
  // server lacks the extension.
  explicit X11IdleTime(_XDisplay* display);

  std::optional<std::chrono::milliseconds> SinceLastInput() override;

 private:
  _XDisplay* m_display;
};

}  // namespace quillock::platform
