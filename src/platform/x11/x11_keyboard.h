#pragma once
// Keyboard synthesis on an X server with XTest, through the XKB keymap of the
// core keyboard. Keys are looked up by keysym in the active group. A character
// the layout has no key for is typed by binding its keysym to a spare keycode
// (one without symbols). A client looks a changed key up in the server's
// keymap only when it handles the key press, which may be long after the key
// was sent (a client that starts up, a loaded machine), so a binding stays
// for kBindingLifetime after its last use: the next sequence with the same
// character reuses it, and Finish() undoes the bindings whose time is up.
// RestoreKeymap() and the destructor undo all of them, waiting as needed.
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
  // Delivers what was sent and undoes the bindings whose time is up.
  void Finish() override;

  // Waits until every binding's time is up, then undoes them all.
  void RestoreKeymap();
  // Spare keycodes bound to characters now.
  std::size_t BindingCount() const { return m_bound.size(); }

  static constexpr std::chrono::milliseconds kBindingLifetime{2000};

 private:
  struct Keymap;
  struct Place {
    unsigned keycode = 0;
    bool shift = false;
  };
  Keymap& CurrentKeymap();
  unsigned KeycodeOf(VirtualKey key);
  unsigned BindSpare(unsigned long keysym);
  void NoteUse(unsigned keycode);
  bool IsHeld(unsigned keycode) const;
  // Undoes the bindings used before the given time that no key holds.
  void Unbind(std::chrono::steady_clock::time_point usedBefore);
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
