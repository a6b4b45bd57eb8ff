#pragma once
// The X11 desktop as a backend of the Desktop contract (desktop_contract.h):
// test windows in processes of their own on the X server of the test
// (Xvfb, started by xvfb-run). Without the accessibility bus its windows have
// no controls; the accessibility-bus tests add them (atspi/).
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include "x11_test_window.h"

namespace quillock::platform {

class X11DesktopBackend {
 public:
  static constexpr bool kHasControls = false;
  static bool Available(std::string* why) {
    if (std::getenv("DISPLAY") != nullptr) return true;
    *why = "no X server (run under xvfb-run)";
    return false;
  }

  X11DesktopBackend()
      : m_display(SharedConnection().Display()), m_desktop(m_display), m_keyboard(m_display) {}
  ~X11DesktopBackend() {
    for (Window own : m_ownWindows) XDestroyWindow(m_display, own);
    XSync(m_display, False);
    // Gone for good before the next test looks at the same places.
    while (!m_windows.empty()) Close(m_windows.begin()->first);
  }

  platform::Desktop& Desktop() { return m_desktop; }
  platform::Keyboard& Keyboard() { return m_keyboard; }

  WindowHandle OpenWindow(const std::u16string& title, int x, int y, int width, int height) {
    return Open(title, x, y, width, height, {});
  }
  // Another user's: a test window whose process runs as "nobody" (root
  // only); it claims this process in _NET_WM_PID.
  WindowHandle OpenOtherUsersWindow(const std::u16string& title, int x, int y, int width,
                                    int height) {
    if (geteuid() != 0) return kNoWindow;
    testing_x11::AllowLocalUser(m_display, "nobody");
    testing_x11::TestWindowOptions options;
    options.user = "nobody";
    options.claimedPid = getpid();
    return Open(title, x, y, width, height, options);
  }
  // One no process owns: its client left it behind.
  WindowHandle OpenOrphanWindow(const std::u16string& title, int x, int y, int width, int height) {
    testing_x11::TestWindowOptions options;
    options.retained = true;
    return Open(title, x, y, width, height, options);
  }
  WindowHandle Open(const std::u16string& title, int x, int y, int width, int height,
                    const testing_x11::TestWindowOptions& options) {
    auto window = std::make_unique<testing_x11::X11TestWindow>(ToUtf8(title), options);
    const Window handle = window->window();
    XMoveResizeWindow(m_display, handle, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XSync(m_display, False);
    m_windows[handle] = std::move(window);
    return handle;
  }
  std::u16string WindowClass() const { return u"QuillockTestWindow"; }
  WindowHandle OpenOwnWindow(int x, int y, int width, int height) {
    const Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), x, y,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(m_display, window, "Own window");
    long pid = getpid();
    XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(m_display, window);
    XSync(m_display, False);
    m_ownWindows.push_back(window);
    return window;
  }
  void Show(WindowHandle window, bool shown) {
    if (shown)
      XMapWindow(m_display, static_cast<Window>(window));
    else
      XUnmapWindow(m_display, static_cast<Window>(window));
    XSync(m_display, False);
  }
  void Close(WindowHandle window) {
    const auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    it->second->Close();
    it->second->KillRetained(m_display);
    m_windows.erase(it);
    // The server drops a killed client's windows once it notices the closed
    // connection, which may take a moment on a busy machine.
    for (int i = 0; i < 500 && m_desktop.IsWindow(window); ++i) {
      XSync(m_display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::u16string Typed(WindowHandle window, const std::u16string& expected) {
    return FromUtf8(m_windows.at(window)->WaitForTyped(m_display, ToUtf8(expected).size()));
  }

 protected:
  static std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      UChar32 c;
      U16_NEXT(text.data(), i, text.size(), c);
      testing_x11::AppendUtf8(out, static_cast<unsigned long>(c));
    }
    return out;
  }

  static std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
      UChar32 c;
      U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
      if (c < 0) c = 0xFFFD;
      char16_t units[U16_MAX_LENGTH];
      int32_t length = 0;
      U16_APPEND_UNSAFE(units, length, c);
      out.append(units, static_cast<size_t>(length));
    }
    return out;
  }

  // One connection for the whole program: an X server without clients
  // resets, and a connection opened during a reset fails.
  static X11Connection& SharedConnection() {
    static X11Connection shared;
    return shared;
  }

  Display* m_display;
  X11Desktop m_desktop;
  X11Keyboard m_keyboard;
  std::map<WindowHandle, std::unique_ptr<testing_x11::X11TestWindow>> m_windows;
  std::vector<Window> m_ownWindows;
};

}  // namespace quillock::platform
