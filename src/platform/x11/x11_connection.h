#pragma once
// The X11 backend: a connection to an X server, the desktop of its top-level
// windows and the keyboard synthesised through XTest. Xlib stays out of this
// header; a Display* is passed as the _XDisplay* it is.
#include <string>

struct _XDisplay;

namespace quillock::platform {

// An open display connection, closed on destruction. The X11 desktop and
// keyboard share one; neither owns it.
class X11Connection {
 public:
  // Opens the named display (empty: $DISPLAY). Throws std::runtime_error when
  // the server cannot be reached.
  explicit X11Connection(const std::string& displayName = {});
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  _XDisplay* Display() const { return m_display; }

 private:
  _XDisplay* m_display;
};

}  // namespace quillock::platform
