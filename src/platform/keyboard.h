#pragma once
// Keyboard synthesis: what the keystroke engine sends into the system's input
// stream, where it reaches the window with the keyboard focus. No operation
// throws: the engine releases the modifiers from its destructor.
#include <cstdint>
#include <optional>

#include "platform/virtual_keys.h"

namespace quillock::platform {

class Keyboard {
 public:
  virtual ~Keyboard();

  // Presses or releases a key. Keys the backend cannot produce are ignored.
  virtual void KeyDown(VirtualKey key) = 0;
  virtual void KeyUp(VirtualKey key) = 0;
  // Types one character (down and up), whether or not the active layout has
  // a key for it; the modifiers held at the moment do not change it.
  virtual void SendChar(char32_t character) = 0;
  // Presses and releases the key with this hardware scan code.
  virtual void SendScanCode(std::uint16_t scanCode) = 0;

  // Whether Caps Lock (VK_CAPITAL), Num Lock (VK_NUMLOCK) or Scroll Lock
  // (VK_SCROLL) is on.
  virtual bool IsToggled(VirtualKey key) = 0;
  // Whether the key is held down now (VK_SHIFT, VK_CONTROL and VK_MENU stand
  // for either key of their kind).
  virtual bool IsKeyDown(VirtualKey key) = 0;
  // The key and shift state that type the character on the active layout,
  // or nothing when the layout has no such key.
  virtual std::optional<KeyMapping> MapChar(char32_t character) = 0;
  // The hardware scan code of a key, 0 when unknown.
  virtual std::uint16_t ScanCodeOf(VirtualKey key) = 0;

  // Delivers what was sent so far, then waits.
  virtual void Delay(int milliseconds) = 0;
  // Delivers what was sent so far and undoes temporary layout changes made
  // to type characters the layout lacks. Called at the end of a sequence.
  virtual void Finish() = 0;
};

}  // namespace quillock::platform
