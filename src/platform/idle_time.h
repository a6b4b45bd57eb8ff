#pragma once
// How long keyboard and mouse have been left alone on the whole desktop:
// input to other programs counts as well as input to this one.
#include <chrono>
#include <optional>

namespace quillock::platform {

class IdleTime {
 public:
  virtual ~IdleTime();

  // The time since the last input event; nothing when the desktop cannot
  // tell at the moment.
  virtual std::optional<std::chrono::milliseconds> SinceLastInput() = 0;
};

}  // namespace quillock::platform
