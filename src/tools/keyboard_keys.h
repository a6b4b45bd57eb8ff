#pragma once
// The keys of the virtual keyboard: 5 rows of 15 slots, each holding a
// scan code (the key's characters come from the layout), a special key or
// nothing, with the slots' rectangles on the keyboard picture (238 x 81
// pixels) and the accented characters that replace the layout while the
// "accented characters" key is on.
#include <cstdint>
#include <optional>

namespace quillock {

// Special keys (negative slot contents).
enum KeyboardSpecial : int {
  kKeyNothing = 0,
  kKeyBackspace = -14,
  kKeyTab = -15,
  kKeyEnter = -28,
  kKeyShift = -42,
  kKeySpace = -56,
  kKeyCapsLock = -58,
  kKeyLeft = -37,
  kKeyRight = -39,
  kKeyAltGr = -254,
  kKeyAccented = -255,
};

constexpr int kKeyboardRows = 5;
constexpr int kKeyboardColumns = 15;
constexpr int kKeyboardSlots = kKeyboardRows * kKeyboardColumns;
// The keyboard picture.
constexpr int kKeyboardWidth = 238;
constexpr int kKeyboardHeight = 81;

// A rectangle; right and bottom are outside it.
struct KeyRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The slot's content: a scan code (positive), a special key or 0.
int SlotContent(int slot);
// The slot's rectangle relative to the picture's top left corner; nothing for
// slots after the last run of their row.
std::optional<KeyRect> SlotRect(int slot);
// The first slot whose rectangle contains the point; -1 when none does.
int SlotAt(int x, int y);
// The slot that holds the scan code; -1 when none does.
int SlotOfScanCode(int scanCode);
// The accented character of the slot (0 when it has none).
char16_t AccentedCharacter(int slot, bool shifted);

}  // namespace quillock
