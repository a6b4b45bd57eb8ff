// The X11 desktop when no accessibility bus can be reached (run by ctest as
// atspi_tests_without_bus, without a session bus): windows are there, their
// controls are not, and nothing waits for a bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "autofill/control_ident.h"
#include "autofill/window_info.h"
#include "cli_fixture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "test_program.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include "x11_test_window.h"

namespace quillock {
namespace {

using platform::kNoWindow;

TEST(WithoutBus, WindowsHaveNoControlsAndNothingWaits) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
    GTEST_SKIP() << "a session bus is there (see atspi_tests_without_bus)";
  platform::X11Connection connection;
  platform::X11Desktop desktop(connection.Display());
  testing_x11::X11TestWindow target("Login without a bus");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(desktop.ControlsAvailable());
  CWindowInfoArray windows(desktop);
  windows.RefreshWindowList();
  auto [info, index] = windows.Find(target.window());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetTitle(), u"Login without a bus");
  info->FetchUrl();
  EXPECT_EQ(info->GetUrl(), u"");
  EXPECT_EQ(desktop.FirstChild(target.window()), kNoWindow);
  std::vector<std::u16string> references{u"stale"};
  EXPECT_TRUE(ListControlReferences(desktop, target.window(), kKindEdit, &references, nullptr));
  EXPECT_TRUE(references.empty());
  EXPECT_EQ(FindControlByReference(desktop, target.window(), kKindEdit, u"Edit#1"), kNoWindow);
  EXPECT_EQ(desktop.WindowFromPoint(20, 20), target.window());
  // Far above the work, far below any bus timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // The command line says so.
  testing_atspi::TemporaryFolder folder;
  const test::CliResult listed = test::RunProgram(QUILLOCK_CLI, {"windows"}, "", folder.Path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find("\nLogin without a bus\tQuillockTestWindow\t"), std::string::npos)
      << listed.out;
  const test::CliResult controls =
      test::RunProgram(QUILLOCK_CLI, {"controls", "Login*"}, "", folder.Path());
  EXPECT_EQ(controls.status, 1);
  EXPECT_NE(controls.err.find("the accessibility bus cannot be reached"), std::string::npos)
      << controls.err;
}

}  // namespace
}  // namespace quillock
