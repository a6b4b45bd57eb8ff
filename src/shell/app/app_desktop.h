#pragma once
// CAppDesktop: the desktop of other programs' windows and the keyboard that
// types into them, chosen once for the whole run. The application object
// owns one and hands it by reference to whoever reaches out of the program:
// the SHIFT-drop target of the data view, the decoy keystrokes of password
// fields and the idle time of auto-lock now; the AutoFill monitor and the
// accessibility-bus controls later.
//
// The choice: the X11 display when Qt runs on xcb and the display can be
// reached (keyboard through XTest; where the server has no XTest, a
// keyboard that types nowhere). Otherwise (Wayland, the offscreen platform
// of the tests) a simulated desktop, empty unless a test builds windows in
// it; tests may also put in a desktop and keyboard of their own.
#include <memory>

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
