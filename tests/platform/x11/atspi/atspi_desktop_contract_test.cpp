// The X11 desktop with the accessibility bus keeps the promises of every
// Desktop backend, controls included: the windows with controls are our Qt
// login window (accessibility on) in a process of its own, under Xvfb with a
// private session bus (see CMakeLists.txt).
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../desktop_contract.h"
#include "test_program.h"
#include "x11_desktop_backend.h"

namespace quillock::platform {
namespace {

using testing_atspi::TestProgram;
using Clock = std::chrono::steady_clock;

class AtspiDesktopBackend : public X11DesktopBackend {
 public:
  static constexpr bool kHasControls = true;
  static bool Available(std::string* why) {
    if (!X11DesktopBackend::Available(why)) return false;
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    *why = "no session bus (run under dbus-run-session)";
    return false;
  }

  AtspiDesktopBackend() { m_desktop.SetKeyboard(&m_keyboard); }
  ~AtspiDesktopBackend() {
    while (!m_programs.empty()) Close(m_programs.begin()->first);
  }

  struct ControlWindow {
    WindowHandle window, edit, button;
  };
  ControlWindow OpenWindowWithControls(const std::u16string& title, const std::u16string& text,
                                       const std::u16string& caption) {
    auto program = std::make_unique<TestProgram>(std::vector<std::string>{
        QUILLOCK_LOGIN_QT, ToUtf8(title), "--user", ToUtf8(text), "--caption", ToUtf8(caption)});
    ControlWindow form{kNoWindow, kNoWindow, kNoWindow};
    if (!program->WaitFor("ready")) return form;
    // The first field of the window is the user name, its one button the
    // caption's.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && form.button == kNoWindow) {
      for (WindowHandle window : m_desktop.TopLevelWindows()) {
        if (m_desktop.Text(window) != title) continue;
        form = {window, kNoWindow, kNoWindow};
        for (WindowHandle c = m_desktop.FirstChild(window); c != kNoWindow;
             c = m_desktop.NextSibling(c)) {
          const std::u16string className = m_desktop.ClassName(c);
          if (className == u"Edit" && form.edit == kNoWindow) form.edit = c;
          if (className == u"Button" && form.button == kNoWindow) form.button = c;
        }
      }
      if (form.button == kNoWindow) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m_programs[form.window] = std::move(program);
    return form;
  }

  // The program reports every click on its standard output.
  int ClickCount(WindowHandle button) {
    const WindowHandle window = TopLevelOf(button);
    TestProgram& program = *m_programs.at(window);
    int& count = m_clicks[window];
    std::chrono::milliseconds wait =
        count == 0 ? std::chrono::seconds(5) : std::chrono::milliseconds(200);
    while (program.WaitFor("clicked", wait)) {
      ++count;
      wait = std::chrono::milliseconds(200);
    }
    return count;
  }

  std::pair<int, int> PointOn(WindowHandle control) {
    const std::optional<ScreenRect> rect = m_desktop.WindowRect(control);
    if (!rect) return {-1, -1};
    return {rect->left + rect->width / 2, rect->top + rect->height / 2};
  }

  void Close(WindowHandle window) {
    const auto it = m_programs.find(window);
    if (it == m_programs.end()) return X11DesktopBackend::Close(window);
    it->second->Kill();
    m_programs.erase(it);
    for (int i = 0; i < 500 && m_desktop.IsWindow(window); ++i) {
      XSync(m_display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  // The top-level window of one of our programs that holds the control.
  WindowHandle TopLevelOf(WindowHandle control) {
    for (const auto& [window, program] : m_programs) {
      for (WindowHandle c = m_desktop.FirstChild(window); c != kNoWindow;
           c = m_desktop.NextSibling(c)) {
        if (c == control) return window;
      }
    }
    return kNoWindow;
  }

  std::map<WindowHandle, std::unique_ptr<TestProgram>> m_programs;
  std::map<WindowHandle, int> m_clicks;
};

INSTANTIATE_TYPED_TEST_SUITE_P(AccessibilityBus, DesktopContract, AtspiDesktopBackend);

}  // namespace
}  // namespace quillock::platform
