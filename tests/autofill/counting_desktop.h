#pragma once
// A simulated desktop that counts the executable-path look-ups, which need a
// process handle and so are made only when a match asks for them.
#include <string>

#include "platform/sim/sim_desktop.h"

namespace quillock::test {

class CountingDesktop : public platform::SimDesktop {
 public:
  std::u16string ExecutablePath(platform::WindowHandle window) override {
    ++pathLookups;
    return SimDesktop::ExecutablePath(window);
  }
  int pathLookups = 0;
};

}  // namespace quillock::test
