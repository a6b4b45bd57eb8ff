// The X11 backend against a real X server (Xvfb, started by xvfb-run), beyond
// the promises of every backend (desktop_contract.h, run against it in
// x11_desktop_contract_test.cpp): a test window in a process of its own as
// AutoFill sees it, window manager lists and frames, stacking, activation,
// and typing through the keystroke engine and XTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "autofill/control_ident.h"
#include "autofill/keystroke_engine.h"
#include "autofill/window_info.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include <X11/XKBlib.h>

#include "x11_test_window.h"

namespace quillock {
namespace {

using platform::X11Connection;
using platform::X11Desktop;
using platform::X11Keyboard;
using testing_x11::X11TestWindow;

std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) testing_x11::AppendUtf8(out, c);  // the tests use the basic plane only
  return out;
}

std::u16string SelfPath() {
  char path[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  std::u16string out;
  for (ssize_t i = 0; i < length; ++i)
    out += static_cast<char16_t>(static_cast<unsigned char>(path[i]));
  return out;
}

class X11Backend : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
    // One connection for the whole program: an X server without clients
    // resets, and a connection opened during a reset fails.
    static X11Connection shared;
    display = shared.Display();
    desktop = std::make_unique<X11Desktop>(display);
    keyboard = std::make_unique<X11Keyboard>(display);
  }

  // A window of this process, which the desktop must leave out.
  Window OwnWindow() {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XStoreName(display, window, "Own window");
    long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
  }

  // Whether Shift, Control or Alt is down, or any modifier is in effect.
  bool AnyModifierDown() {
    for (platform::VirtualKey key : {platform::VK_SHIFT, platform::VK_CONTROL, platform::VK_MENU}) {
      if (keyboard->IsKeyDown(key)) return true;
    }
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return (state.base_mods | state.latched_mods) != 0;
  }

  // Whether some keycode of the server's keymap carries the keysym.
  bool KeymapHas(KeySym keysym) {
    XkbDescPtr xkb = XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd);
    bool found = false;
    for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code && !found; ++keycode) {
      for (int i = 0; i < XkbKeyNumSyms(xkb, keycode); ++i) {
        if (XkbKeySymsPtr(xkb, keycode)[i] == keysym) found = true;
      }
    }
    XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
    return found;
  }

  Display* display = nullptr;
  std::unique_ptr<X11Desktop> desktop;
  std::unique_ptr<X11Keyboard> keyboard;
};

TEST_F(X11Backend, FindsTheWindowByTitleClassAndExecutable) {
  X11TestWindow target("Quillock test login");

  // No window manager runs: the root window's children are the list.
  CWindowInfoArray windows(*desktop);
  windows.RefreshWindowList();
  auto [info, index] = windows.Find(target.window());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetTitle(), u"Quillock test login");
  EXPECT_EQ(info->GetClassName(), u"QuillockTestWindow");
  info->FetchApplication();
  EXPECT_EQ(info->GetApplication(), SelfPath());

  // X11 windows have no controls: searches find nothing, without failing.
  std::vector<std::u16string> references{u"stale"};
  EXPECT_TRUE(ListControlReferences(*desktop, target.window(), kKindEdit, &references, nullptr));
  EXPECT_TRUE(references.empty());
  EXPECT_EQ(FindControlByReference(*desktop, target.window(), kKindEdit, u"Edit#1"),
            platform::kNoWindow);
}

TEST_F(X11Backend, TakesTheWindowManagersClientList) {
  X11TestWindow first("First");
  X11TestWindow second("Second");
  Window own = OwnWindow();
  Window root = DefaultRootWindow(display);
  Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
  // The list's order counts, whatever the windows' IDs are.
  Window list[] = {second.window(), own, first.window()};
  XChangeProperty(display, root, clientList, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(list), 3);
  XSync(display, False);
  EXPECT_EQ(desktop->TopLevelWindows(),
            (std::vector<platform::WindowHandle>{second.window(), first.window()}));
  XDeleteProperty(display, root, clientList);
  XDestroyWindow(display, own);
  XSync(display, False);
}

TEST_F(X11Backend, FindsClientWindowsInsideFramesByTheirState) {
  X11TestWindow target("Framed");
  Window root = DefaultRootWindow(display);
  // A reparenting window manager without _NET_CLIENT_LIST: the root's child
  // is the frame, the window with WM_STATE inside it is the application's.
  Window frame = XCreateSimpleWindow(display, root, 0, 0, 400, 200, 0, 0, 0);
  Atom wmState = XInternAtom(display, "WM_STATE", False);
  auto setState = [&](long state) {
    long value[2] = {state, static_cast<long>(None)};
    XChangeProperty(display, target.window(), wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(value), 2);
    XSync(display, False);
  };
  setState(1);  // normal
  XReparentWindow(display, target.window(), frame, 0, 20);
  XMapWindow(display, target.window());
  XMapWindow(display, frame);
  XSync(display, False);
  auto listed = [&] {
    auto windows = desktop->TopLevelWindows();
    EXPECT_EQ(std::count(windows.begin(), windows.end(), frame), 0);
    return std::count(windows.begin(), windows.end(), target.window()) == 1;
  };
  EXPECT_TRUE(listed());
  EXPECT_EQ(desktop->ClassName(target.window()), u"QuillockTestWindow");
  // Under the pointer it is the client that counts, not the frame.
  EXPECT_EQ(desktop->WindowFromPoint(100, 10), target.window());
  EXPECT_EQ(desktop->WindowFromPoint(100, 100), target.window());

  // Iconified windows still count as shown; withdrawn ones do not.
  XUnmapWindow(display, frame);
  setState(3);
  EXPECT_TRUE(listed());
  setState(0);
  EXPECT_FALSE(listed());
  XDestroyWindow(display, frame);
  XSync(display, False);
}

TEST_F(X11Backend, WindowFromPointGivesTheTopmostWindowOfAnotherProcess) {
  X11TestWindow below("Below");
  X11TestWindow above("Above");  // mapped later: on top where they overlap
  // The test windows come up at (10, 10) with 320 x 120 pixels; `below`
  // moves to (200, 100), the own window covers (0, 0) to (49, 49).
  XMoveWindow(display, below.window(), 200, 100);
  Window own = OwnWindow();
  XSync(display, False);

  struct Case {
    const char* what;
    int x;
    int y;
    platform::WindowHandle expected;
  };
  const Case cases[] = {
      {"where two overlap, the upper one", 250, 110, above.window()},
      {"the upper one alone", 100, 80, above.window()},
      {"a window of this process hides those below", 20, 20, platform::kNoWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(desktop->WindowFromPoint(c.x, c.y), c.expected);
  }

  // Raised, the lower window comes on top.
  XRaiseWindow(display, below.window());
  XSync(display, False);
  EXPECT_EQ(desktop->WindowFromPoint(250, 110), below.window());
  XDestroyWindow(display, own);
  XSync(display, False);
}

TEST_F(X11Backend, AsksTheWindowManagerToActivate) {
  X11TestWindow target("Activate me");
  // A stand-in window manager on a connection of its own.
  X11Connection managerConnection;
  Display* manager = managerConnection.Display();
  Window root = DefaultRootWindow(manager);
  Window check = XCreateSimpleWindow(manager, root, 0, 0, 1, 1, 0, 0, 0);
  Atom activeWindow = XInternAtom(manager, "_NET_ACTIVE_WINDOW", False);
  XChangeProperty(manager, root, XInternAtom(manager, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW,
                  32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
  XChangeProperty(manager, root, XInternAtom(manager, "_NET_SUPPORTED", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&activeWindow), 1);
  XSelectInput(manager, root, SubstructureRedirectMask);
  XSync(manager, False);

  EXPECT_TRUE(desktop->BringToFront(target.window()));
  XEvent event{};
  bool asked = false;
  for (int i = 0; i < 500 && !asked; ++i) {
    while (XPending(manager) > 0) {
      XNextEvent(manager, &event);
      if (event.type == ClientMessage && event.xclient.message_type == activeWindow &&
          event.xclient.window == target.window()) {
        asked = true;
      }
    }
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(asked);
  XDeleteProperty(manager, root, XInternAtom(manager, "_NET_SUPPORTING_WM_CHECK", False));
  XDeleteProperty(manager, root, XInternAtom(manager, "_NET_SUPPORTED", False));
  XDestroyWindow(manager, check);
  XSync(manager, False);
}

TEST_F(X11Backend, TypesAKeySequenceExactly) {
  X11TestWindow target("Typing target");
  ASSERT_TRUE(desktop->BringToFront(target.window()));
  // The US layout of Xvfb has no euro sign: it is typed through a spare keycode.
  ASSERT_EQ(keyboard->MapChar(U'\u20AC'), std::nullopt);
  const std::u16string sequence =
      u"Quillock 4 user_01@Example.org, ok; (a+b)=[c] ~\"'|\\?! \u20AC5 \u00E9{TAB}Z9{ENTER}";
  const std::string expected =
      "Quillock 4 user_01@Example.org, ok; (a+b)=[c] ~\"'|\\?! \xE2\x82\xAC"
      "5 \xC3\xA9\tZ9\n";
  {
    CKeystrokeEngine engine(*keyboard, sequence);
    engine.Run();
  }
  EXPECT_EQ(target.WaitForTyped(display, expected.size()), expected);
  EXPECT_FALSE(AnyModifierDown());
  // The bindings of the euro and the e with acute stay a while for the
  // window to translate its keys, and serve the next sequence too.
  EXPECT_EQ(keyboard->BindingCount(), 2u);

  // Prefixes and scan codes.
  {
    CKeystrokeEngine engine(*keyboard, u"{SHIFT}x{S:30}{SHIFT_LOCK}b{SHIFT_UNLOCK}{BACK}");
    engine.Run();
  }
  EXPECT_EQ(target.WaitForTyped(display, expected.size() + 2), expected + "Xa");
  EXPECT_FALSE(AnyModifierDown());
  {
    CKeystrokeEngine engine(*keyboard, u"\u20AC");
    engine.Run();
  }
  EXPECT_EQ(target.WaitForTyped(display, expected.size() + 5), expected + "Xa\xE2\x82\xAC");
  EXPECT_EQ(keyboard->BindingCount(), 2u);

  keyboard->RestoreKeymap();
  EXPECT_EQ(keyboard->BindingCount(), 0u);
  EXPECT_FALSE(KeymapHas(XK_EuroSign));  // the spare keycodes are free again
  EXPECT_FALSE(KeymapHas(XK_eacute));
}

TEST_F(X11Backend, KeyboardQueriesFollowTheLayoutAndTheLocks) {
  using platform::KeyMapping;
  EXPECT_EQ(keyboard->MapChar(U'a'), (KeyMapping{platform::VK_A, 0}));
  EXPECT_EQ(keyboard->MapChar(U'Q'), (KeyMapping{'Q', platform::kShiftState}));
  EXPECT_EQ(keyboard->MapChar(U'7'), (KeyMapping{'7', 0}));
  EXPECT_EQ(keyboard->MapChar(U':'), (KeyMapping{platform::VK_OEM_1, platform::kShiftState}));
  EXPECT_EQ(keyboard->ScanCodeOf(platform::VK_A), 0x1E);
  EXPECT_EQ(keyboard->ScanCodeOf(platform::VK_RETURN), 0x1C);

  X11TestWindow target("Locks");
  ASSERT_TRUE(desktop->BringToFront(target.window()));
  ASSERT_FALSE(keyboard->IsToggled(platform::VK_CAPITAL));
  {
    CKeystrokeEngine engine(*keyboard, u"{CAPSLOCK_ON}");
    engine.Run();
  }
  EXPECT_TRUE(keyboard->IsToggled(platform::VK_CAPITAL));
  {
    // With Caps Lock on, letters typed through their keys come out in upper
    // case (as on Windows), characters typed as characters stay as they are.
    CKeystrokeEngine engine(*keyboard, u"ab{CAPSLOCK_OFF}c");
    engine.Run();
  }
  EXPECT_FALSE(keyboard->IsToggled(platform::VK_CAPITAL));
  EXPECT_EQ(target.WaitForTyped(display, 3), "ABc");
}

TEST_F(X11Backend, ComputerNameIsTheHostName) {
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(ToUtf8(desktop->ComputerName()), host);
}

}  // namespace
}  // namespace quillock
