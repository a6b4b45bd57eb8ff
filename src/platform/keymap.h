#pragma once
// The keyboard map of the desktop, as the virtual keyboard shows it: what
// each hardware key types at the three levels (normal, Shift, AltGr), which
// keys are dead keys, and what a dead key followed by a letter key gives.
// Keys are addressed by their hardware scan code (set 1, as Linux numbers
// its key codes: 02h is the digit 1 key, 1Eh the key of A on an English
// layout).
#include <cstdint>

namespace quillock::platform {

enum class KeyLevel { kNormal, kShift, kAltGr };

struct KeySymbol {
  // The character the key types; for a dead key, the accent it stands for
  // (the spacing form of the accent). 0 when the key types nothing.
  char32_t character = 0;
  bool dead = false;
  // The backend's own symbol of the key (for Compose).
  uint32_t symbol = 0;
};

class Keymap {
 public:
  virtual ~Keymap() = default;

  // What the key types at that level, from a state with no other key down.
  virtual KeySymbol Translate(uint16_t scanCode, KeyLevel level) const = 0;
  // Whether the key types a letter a to z at its normal level.
  virtual bool IsLetterKey(uint16_t scanCode) const = 0;
  // The character the dead key gives when followed by the key at that level;
  // 0 when the two compose to nothing.
  virtual char32_t Compose(const KeySymbol& deadKey, uint16_t scanCode, KeyLevel level) const = 0;
};

}  // namespace quillock::platform
