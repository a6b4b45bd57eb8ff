// The owner of an X11 window is the process the X server names for the
// window's client, not what the window claims in _NET_WM_PID: a window that
// claims a trusted program's process is still its own program's, a window of
// another user's process is another user's whatever it claims, and the
// application criterion of AutoFill compares the executable of the process
// the server named.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "autofill/window_match.h"
#include "model/main_doc.h"
#include "platform/process_owner.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include "x11_test_window.h"

namespace quillock {
namespace {

using platform::OwnerTrust;
using platform::X11Connection;
using platform::X11Desktop;
using testing_x11::TestWindowOptions;
using testing_x11::X11TestWindow;

// A program the user trusts, running while the test lasts.
class TrustedProgram {
 public:
  TrustedProgram() {
    m_pid = fork();
    if (m_pid == 0) {
      execl("/bin/sleep", "sleep", "600", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Until it runs its program it is a copy of this one.
    const std::string ours = platform::ProcessExecutable(getpid());
    for (int i = 0; i < 1000 && platform::ProcessExecutable(m_pid) == ours; ++i) usleep(5000);
  }
  ~TrustedProgram() {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = 0;
};

class X11WindowOwner : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
    static X11Connection shared;
    display = shared.Display();
    desktop = std::make_unique<X11Desktop>(display);
    doc = std::make_unique<CMainDoc>();
    doc->NewDocument(kCipherBlowfish, u"pw", false);
  }

  // Whether a setting for the title and the application pattern takes the
  // window.
  bool ApplicationMatches(Window window, std::u16string_view title,
                          std::u16string_view application) {
    CAutoFillData setting(&doc->GetKeyObject());
    setting.m_flags = AF_TITLE | AF_APPLICATION;
    setting.SetTitle(title);
    setting.SetApplication(application);
    CWindowInfo info(*desktop, window);
    return info.Refresh(window) && MatchesWindow(setting, info, true);
  }

  Display* display = nullptr;
  std::unique_ptr<X11Desktop> desktop;
  std::unique_ptr<CMainDoc> doc;
};

TEST_F(X11WindowOwner, AForgedProcessIdNamesTheClientsOwnProcess) {
  TrustedProgram trusted;
  ASSERT_EQ(platform::ProcessExecutable(trusted.pid()), "/usr/bin/sleep");
  TestWindowOptions options;
  options.claimedPid = trusted.pid();
  X11TestWindow forged("Owner forged", options);

  const platform::WindowOwnership owner = desktop->WindowOwner(forged.window());
  EXPECT_EQ(owner.processId, forged.pid());
  EXPECT_EQ(owner.trust, OwnerTrust::kSameUser);
  // The window's process is a copy of this test program.
  const std::string ours = platform::ProcessExecutable(getpid());
  const std::u16string oursName = std::filesystem::path(ours).filename().u16string();
  EXPECT_EQ(desktop->ExecutablePath(forged.window()), std::filesystem::path(ours).u16string());
  EXPECT_FALSE(ApplicationMatches(forged.window(), u"Owner forged", u"sleep"));
  EXPECT_FALSE(ApplicationMatches(forged.window(), u"Owner forged", u"/usr/bin/sleep"));
  EXPECT_TRUE(ApplicationMatches(forged.window(), u"Owner forged", oursName));
}

TEST_F(X11WindowOwner, AWindowOfAnotherMachineHasNoOwnerHere) {
  // Shown through a forwarding process of this user (ssh -X): the process
  // the server names is not the program that draws the window. What the
  // window says may take trust away, never give it.
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  struct Case {
    std::string machine;
    OwnerTrust trust;
  };
  const Case cases[] = {
      {"elsewhere.example", OwnerTrust::kUnknown},
      {std::string(host) + ".example.org", OwnerTrust::kSameUser},
      {std::string(host), OwnerTrust::kSameUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    TestWindowOptions options;
    options.machine = c.machine;
    X11TestWindow window("Owner machine", options);
    EXPECT_EQ(desktop->WindowOwner(window.window()).trust, c.trust);
  }
}

TEST_F(X11WindowOwner, AnotherUsersWindowStaysAnotherUsersWhateverItClaims) {
  if (geteuid() != 0) GTEST_SKIP() << "running a window as another user needs root";
  TrustedProgram trusted;
  testing_x11::AllowLocalUser(display, "nobody");
  for (long claimed : {0L, static_cast<long>(trusted.pid()), static_cast<long>(getpid())}) {
    SCOPED_TRACE(claimed);
    TestWindowOptions options;
    options.user = "nobody";
    options.claimedPid = claimed;
    X11TestWindow foreign("Owner foreign", options);
    const platform::WindowOwnership owner = desktop->WindowOwner(foreign.window());
    EXPECT_EQ(owner.processId, foreign.pid());
    EXPECT_EQ(owner.trust, OwnerTrust::kOtherUser);
    EXPECT_FALSE(ApplicationMatches(foreign.window(), u"Owner foreign", u"sleep"));
    // Claiming this very process does not hide it from the window list.
    const std::vector<platform::WindowHandle> windows = desktop->TopLevelWindows();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), foreign.window()), 1);
  }
}

}  // namespace
}  // namespace quillock
