/*
 * Describes the virtual keyboard's 5 by 15 slot grid as fixed tables. Content and accented lookups
 * index them by row (slot / 15) and column (slot % 15). Rectangles are computed from each row's
 * runs of equal-width keys. The point and scan-code lookups scan all 75 slots from 0, so the
 * lowest match wins.
 */
#include "tools/keyboard_keys.h"

#include <array>
#include <string_view>

namespace quillock {

namespace {

constexpr std::array<std::array<int, kKeyboardColumns>, kKeyboardRows> kSlots = {{
    {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, kKeyBackspace,
     kKeyNothing},
    {kKeyTab, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, kKeyEnter,
     kKeyNothing},
    {kKeyCapsLock, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2B,
     kKeyEnter, kKeyNothing},
    {kKeyShift, 0x56, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, kKeyShift,
     kKeyNothing, kKeyNothing},
    {kKeyAccented, kKeyNothing, kKeyNothing, kKeySpace, kKeyAltGr, kKeyLeft, kKeyRight, kKeyNothing,
     kKeyNothing, kKeyNothing, kKeyNothing, kKeyNothing, kKeyNothing, kKeyNothing, kKeyNothing},
}};

// Each row is laid out from x = 1 in runs of slots of equal width.
struct Run {
  int count;
  int width;
};
constexpr int kMaxRuns = 3;
// The run counts of the rows add up to 14, 14, 14, 13 and 9, so the later slots of a row get no
// rectangle; a run with count 0 is passed over.
constexpr std::array<std::array<Run, kMaxRuns>, kKeyboardRows> kRuns = {{
    {{{13, 16}, {1, 29}, {0, 0}}},
    {{{1, 24}, {12, 16}, {1, 21}}},
    {{{1, 28}, {12, 16}, {1, 17}}},
    {{{1, 21}, {11, 16}, {1, 40}}},
    {{{3, 20}, {1, 117}, {5, 20}}},
}};
constexpr int kRowHeight = 16;

// From column 1 on, unshifted and shifted.
constexpr std::u16string_view kAccented[kKeyboardRows][2] = {
    {u"", u""},
    {u"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5\u00e6\u00e7\u00f0\u00e8\u00e9\u00ea",
     u"\u00c0\u00c1\u00c2\u00c3\u00c4\u00c5\u00c6\u00c7\u00d0\u00c8\u00c9\u00ca"},
    {u"\u00eb\u00ec\u00ed\u00ee\u00ef\u00f1\u00f8\u0153\u00f2\u00f3\u00f4",
     u"\u00cb\u00cc\u00cd\u00ce\u00cf\u00d1\u00d8\u0152\u00d2\u00d3\u00d4"},
    {u"\u00f5\u00f6\u00df\u00de\u00f9\u00fa\u00fb\u00fc\u00fd\u00b5",
     u"\u00d5\u00d6\u00df\u00de\u00d9\u00da\u00db\u00dc\u00dd\u00b5"},
    {u"", u""},
};

}  // namespace

int SlotContent(int slot) {
  if (slot < 0 || slot >= kKeyboardSlots) return kKeyNothing;
  return kSlots[slot / kKeyboardColumns][slot % kKeyboardColumns];
}

std::optional<KeyRect> SlotRect(int slot) {
  if (slot < 0 || slot >= kKeyboardSlots) return std::nullopt;
  const int row = slot / kKeyboardColumns;
  int column = slot % kKeyboardColumns;
  int start = 1;
  for (const Run& run : kRuns[row]) {
    if (column < run.count) {
      // Example: slot 13 is row 0, column 13. The first run takes columns 0 to 12, which leaves
      // column 0 and start 1 + 13 * 16 = 209, so the key gets left 209 and right 237.
      const int left = start + column * run.width;
      const int top = kRowHeight * row + 1;
      // Right is left + width - 1 and Contains excludes right, so the last pixel column and the
      // last pixel row of each cell belong to no slot; SlotAt returns -1 there.
      return KeyRect{left, top, left + run.width - 1, top + kRowHeight - 1};
    }
    column -= run.count;
    start += run.count * run.width;
  }
  return std::nullopt;
}

int SlotAt(int x, int y) {
  for (int slot = 0; slot < kKeyboardSlots; ++slot) {
    const std::optional<KeyRect> rect = SlotRect(slot);
    if (rect && rect->Contains(x, y)) return slot;
  }
  return -1;
}

int SlotOfScanCode(int scanCode) {
  if (scanCode <= 0) return -1;
  for (int slot = 0; slot < kKeyboardSlots; ++slot) {
    if (SlotContent(slot) == scanCode) return slot;
  }
  return -1;
}

char16_t AccentedCharacter(int slot, bool shifted) {
  if (slot < 0 || slot >= kKeyboardSlots) return 0;
  const int column = slot % kKeyboardColumns;
  const std::u16string_view row = kAccented[slot / kKeyboardColumns][shifted ? 1 : 0];
  // Column 0 and rows 0 and 4 have no accented character. Slot 16 (row 1, column 1) reads index 0
  // of row 1's string.
  if (column < 1 || static_cast<size_t>(column - 1) >= row.size()) return 0;
  return row[static_cast<size_t>(column - 1)];
}

}  // namespace quillock
