#pragma once
// Keyboard synthesis on an X server with XTest, through the XKB keymap of the
// core keyboard. Keys are looked up by keysym in the active group; a character
// the layout has no key for is typed by binding its keysym to a spare
// keycode (one without symbols) for the moment. Bindings rotate over several
// spare keycodes and are undone by Finish(), after a pause that gives the
// receiving client the time to translate the keys with them (a client looks
// a changed key up in the server's keymap when it handles the key press, so
// undoing the binding too early would lose the character).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/keyboard.h"
#include "platform/x11/x11_connection.h"

namespace quillock::platform {

class X11Keyboard : public Keyboard {
 public:
  // Throws std::runtime_error when the server lacks XTest or XKB.
  explicit X11Keyboard(_XDisplay* display);
  ~X11Keyboard() override;

  void KeyDown(VirtualKey key) override;
  void KeyUp(VirtualKey key) override;
  void SendChar(char32_t character) override;
  void SendScanCode(std::uint16_t scanCode) override;
  bool IsToggled(VirtualKey key) override;
  bool IsKeyDown(VirtualKey key) override;
  std::optional<KeyMapping> MapChar(char32_t character) override;
  std::uint16_t ScanCodeOf(VirtualKey key) override;
  void Delay(int milliseconds) override;
  void Finish() override;

  // How long Finish() waits, once the server has delivered everything, before
  // it undoes the bindings of spare keycodes (only when there are some).
  static constexpr std::chrono::milliseconds kSettleTime{200};

 private:
  struct Keymap;
  struct Place {
    unsigned keycode = 0;
    bool shift = false;
  };
  Keymap& CurrentKeymap();
  unsigned KeycodeOf(VirtualKey key);
  unsigned BindSpare(unsigned long keysym);
  void Fake(unsigned keycode, bool press);
  bool ShiftHeld() const;

  _XDisplay* m_display;
  std::unique_ptr<Keymap> m_keymap;           // loaded on demand, dropped by Finish
  std::map<VirtualKey, unsigned> m_pressed;   // keys we hold down and their keycodes
  std::map<unsigned, unsigned long> m_bound;  // spare keycode -> keysym bound to it
  std::map<unsigned, std::chrono::steady_clock::time_point> m_boundUse;
  std::size_t m_nextSpare = 0;
};

}  // namespace quillock::platform
