#pragma once
// Helpers shared by the X11 desktop and keyboard (Xlib included here only).
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::platform::x11 {

// Catches the X errors of the requests made while it lives (a window closed
// under our feet gives BadWindow), so that Xlib's default handler does not end
// the program. Failed() syncs with the server and tells whether one came.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  bool Failed();

 private:
  Display* m_display;
  int (*m_previous)(Display*, XErrorEvent*);
  ErrorTrap* m_outer;
  bool m_failed = false;
  friend int TrapHandler(Display*, XErrorEvent*);
};

std::u16string Utf8ToUtf16(std::string_view utf8);
std::u16string Latin1ToUtf16(std::string_view latin1);

// The raw items of a window property of the given type and format (8 or
// 32), nothing when the window has no such property. Format-32 items are
// returned as longs, as Xlib hands them out.
std::optional<std::string> GetProperty8(Display* display, Window window, Atom property, Atom type);
std::optional<std::vector<unsigned long>> GetProperty32(Display* display, Window window,
                                                        Atom property, Atom type);

}  // namespace quillock::platform::x11
