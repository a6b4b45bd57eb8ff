// The desktop's idle time from the X server: input of any client (here
// XTest pointer motion) starts it again.
#include "platform/x11/x11_idle_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/x11/x11_connection.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillock {
namespace {

using namespace std::chrono_literals;

TEST(X11IdleTime, CountsFromTheLastInputOfAnyClient) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
  static platform::X11Connection connection;
  _XDisplay* display = connection.Display();
  platform::X11IdleTime idle(display);
  auto move = [display] {
    XTestFakeRelativeMotionEvent(display, 1, 1, CurrentTime);
    XSync(display, False);
  };

  move();
  std::this_thread::sleep_for(300ms);
  const auto untouched = idle.SinceLastInput();
  ASSERT_TRUE(untouched.has_value());
  EXPECT_GE(*untouched, 250ms);

  move();
  const auto touched = idle.SinceLastInput();
  ASSERT_TRUE(touched.has_value());
  EXPECT_LT(*touched, *untouched);
}

}  // namespace
}  // namespace quillock
