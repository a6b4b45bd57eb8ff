#pragma once
// A small X11 window in a process of its own, for the X11 tests and the typing
// benchmark: it has a title (WM_NAME and _NET_WM_NAME), the class
// "QuillockTestWindow", _NET_WM_PID and WM_CLIENT_MACHINE, and collects the
// characters of the key presses it receives in its property
// "_QUILLOCK_TYPED" (UTF-8; Tab and Enter as "\t" and "\n", BackSpace removes
// the last character), where the test reads them back. Clear() empties it.
//
// For the owner checks a window may claim another process in _NET_WM_PID,
// belong to a process of another user (which needs root: the process drops
// to that user before it connects, and the server lets that local user in),
// or outlive its client (close-down mode RetainPermanent), so that no process
// owns it; such a window goes with KillRetained.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace quillock::testing_x11 {

inline constexpr const char* kTestWindowClass = "QuillockTestWindow";

inline void AppendUtf8(std::string& out, unsigned long c) {
  char units[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(units, length, static_cast<UChar32>(c));
  out.append(units, static_cast<size_t>(length));
}

// The character of the keysyms the tests type.
inline unsigned long KeysymCharacter(KeySym keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
  if (keysym >= 0x1000100 && keysym <= 0x110FFFF) return keysym - 0x1000000;
  if (keysym == XK_EuroSign) return 0x20AC;
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return '0' + (keysym - XK_KP_0);
  return 0;
}

struct TestWindowOptions {
  long claimedPid = 0;         // _NET_WM_PID; 0: the window's own process
  const char* user = nullptr;  // the process runs as this user (root only)
  bool retained = false;       // the client leaves, the window stays
  std::string machine;         // WM_CLIENT_MACHINE; empty: this computer's name
};

// Lets the local user connect to the X server without our cookie (as
// "xhost +si:localuser:NAME" does).
inline void AllowLocalUser(Display* display, const char* user) {
  XServerInterpretedAddress address{};
  address.type = const_cast<char*>("localuser");
  address.typelength = 9;
  address.value = const_cast<char*>(user);
  address.valuelength = static_cast<int>(std::string(user).size());
  XHostAddress host{};
  host.family = FamilyServerInterpreted;
  host.address = reinterpret_cast<char*>(&address);
  host.length = sizeof address;
  XAddHost(display, &host);
  XSync(display, False);
}

// Becomes the user; false when that is not possible.
inline bool BecomeUser(const char* user) {
  const passwd* account = getpwnam(user);
  return account != nullptr && setgroups(0, nullptr) == 0 && setgid(account->pw_gid) == 0 &&
         setuid(account->pw_uid) == 0;
}

[[noreturn]] inline void RunTestWindow(const std::string& title, int reportFd,
                                       const TestWindowOptions& options = {}) {
  if (options.user != nullptr && !BecomeUser(options.user)) _exit(4);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) _exit(2);
  Window root = DefaultRootWindow(display);
  Window window = XCreateSimpleWindow(display, root, 10, 10, 320, 120, 0, 0, 0xFFFFFF);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom typed = XInternAtom(display, "_QUILLOCK_TYPED", False);
  Atom clear = XInternAtom(display, "_QUILLOCK_CLEAR", False);
  XStoreName(display, window, title.c_str());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XClassHint hint{const_cast<char*>("quillocktest"), const_cast<char*>(kTestWindowClass)};
  XSetClassHint(display, window, &hint);
  long pid = options.claimedPid != 0 ? options.claimedPid : getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  char host[HOST_NAME_MAX + 1] = {};
  gethostname(host, sizeof host - 1);
  const std::string machine = options.machine.empty() ? std::string(host) : options.machine;
  XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(machine.data()),
                  static_cast<int>(machine.size()));
  XChangeProperty(display, window, typed, utf8, 8, PropModeReplace, nullptr, 0);
  // Xlib sets up its XKB keymap on the first key lookup, and a keymap change
  // that comes while it does so passes unnoticed; applications do that long
  // before anyone types into them, and so does this window.
  XkbKeycodeToKeysym(display, 38, 0, 0);
  XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  if (options.retained) {
    XSetCloseDownMode(display, RetainPermanent);
    XCloseDisplay(display);
  }
  if (write(reportFd, &window, sizeof window) != sizeof window) _exit(3);
  close(reportFd);
  if (options.retained) _exit(0);

  std::string text;
  for (;;) {
    XNextEvent(display, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (event.type == ClientMessage && event.xclient.message_type == clear) {
      text.clear();
      XChangeProperty(display, window, typed, utf8, 8, PropModeReplace, nullptr, 0);
      XFlush(display);
      continue;
    }
    if (event.type != KeyPress) continue;
    char buffer[32];
    KeySym keysym = NoSymbol;
    XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
    if (keysym == XK_Return || keysym == XK_KP_Enter) {
      text += '\n';
    } else if (keysym == XK_Tab) {
      text += '\t';
    } else if (keysym == XK_BackSpace) {
      while (!text.empty() && (text.back() & 0xC0) == 0x80) text.pop_back();
      if (!text.empty()) text.pop_back();
    } else if (unsigned long c = KeysymCharacter(keysym)) {
      AppendUtf8(text, c);
    } else {
      continue;
    }
    XChangeProperty(display, window, typed, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XFlush(display);
  }
}

class X11TestWindow {
 public:
  explicit X11TestWindow(const std::string& title, const TestWindowOptions& options = {})
      : m_retained(options.retained) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
      close(fds[0]);
      RunTestWindow(title, fds[1], options);
    }
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    if (poll(&ready, 1, 10000) != 1 ||
        read(fds[0], &m_window, sizeof m_window) != sizeof m_window) {
      close(fds[0]);
      Close();
      throw std::runtime_error("the test window did not come up");
    }
    close(fds[0]);
    // A retained window's client is gone at once; so is its process.
    if (m_retained) Close();
  }
  ~X11TestWindow() { Close(); }
  X11TestWindow(const X11TestWindow&) = delete;
  X11TestWindow& operator=(const X11TestWindow&) = delete;

  Window window() const { return m_window; }
  pid_t pid() const { return m_pid; }

  // Ends the window's process (its window goes with it, unless retained).
  void Close() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
  }
  // Destroys a retained window's resources.
  void KillRetained(Display* display) {
    if (!m_retained || m_window == None) return;
    XKillClient(display, m_window);
    XSync(display, False);
    m_retained = false;
  }

  std::string Typed(Display* display) const {
    Atom typed = XInternAtom(display, "_QUILLOCK_TYPED", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, m_window, typed, 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
      text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return text;
  }

  // Empties the collected text and waits until that is done.
  void Clear(Display* display) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(display, "_QUILLOCK_CLEAR", False);
    event.xclient.format = 32;
    XSendEvent(display, m_window, False, NoEventMask, &event);
    XFlush(display);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Typed(display).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Waits until the window has received at least the expected number of
  // bytes, or the time is up; returns what it has then.
  std::string WaitForTyped(Display* display, std::size_t bytes,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text = Typed(display);
    while (text.size() < bytes && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      text = Typed(display);
    }
    return text;
  }

 private:
  pid_t m_pid = 0;
  Window m_window = None;
  bool m_retained = false;
};

}  // namespace quillock::testing_x11
