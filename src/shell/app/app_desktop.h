#pragma once
// CAppDesktop: the desktop of other programs' windows and the keyboard that
// types into them, chosen once for the whole run. The application object
// owns one and hands it by reference to whoever reaches out of the program:
// the SHIFT-drop target of the data view, the decoy keystrokes of password
// fields and the idle time of auto-lock now; the AutoFill monitor later. The
// X11 desktop shows other programs' controls from the accessibility bus and
// types with this keyboard into fields the bus does not write.
//
// The choice: the X11 display when Qt runs on xcb and the display can be
// reached (keyboard through XTest; where the server has no XTest, a
// keyboard that types nowhere). Otherwise (Wayland, the offscreen platform
// of the tests) a simulated desktop, empty unless a test builds windows in
// it; tests may also put in a desktop and keyboard of their own.
#include <memory>

#include "platform/keymap.h"

namespace quillock {

namespace platform {
class Desktop;
class IdleTime;
class Keyboard;
class SimDesktop;
class SimKeyboard;
}  // namespace platform

class CAppDesktop {
 public:
  enum class Kind { X11, Simulated };

  ~CAppDesktop();
  CAppDesktop(const CAppDesktop&) = delete;
  CAppDesktop& operator=(const CAppDesktop&) = delete;

  // The desktop of this run, chosen as described above.
  static std::unique_ptr<CAppDesktop> ForPlatform();
  // A simulated desktop of its own, with a keyboard typing into it.
  static std::unique_ptr<CAppDesktop> Simulated();
  // The caller's desktop and keyboard, which must outlive this object
  // (tests put in a simulated desktop they fill and inspect).
  static std::unique_ptr<CAppDesktop> Borrowed(platform::Desktop& desktop,
                                               platform::Keyboard& keyboard,
                                               Kind kind = Kind::Simulated);

  Kind GetKind() const { return m_kind; }
  platform::Desktop& Desktop() const { return *m_desktop; }
  platform::Keyboard& Keyboard() const { return *m_keyboard; }
  // The time since the last input anywhere on the desktop (the X server's
  // screen-saver extension); null when the desktop cannot tell it.
  platform::IdleTime* IdleTime() const;
  // The desktop's keyboard map as it is now (the user may switch layouts
  // while the program runs), for the virtual keyboard; null where the
  // desktop has none (the simulated one) or cannot tell it.
  std::unique_ptr<platform::Keymap> ReadKeymap() const;

 private:
  struct Owned;
  CAppDesktop(Kind kind, std::unique_ptr<Owned> owned, platform::Desktop& desktop,
              platform::Keyboard& keyboard);

  Kind m_kind;
  std::unique_ptr<Owned> m_owned;  // what ForPlatform and Simulated made
  platform::Desktop* m_desktop;
  platform::Keyboard* m_keyboard;
};

}  // namespace quillock
