#pragma once
// Keys are named by the Windows virtual-key codes, the codes that key-sequence
// texts and stored settings were written for. Each backend maps them to keys
// of its own (the X11 backend through keysyms and the active XKB keymap).
#include <cstdint>

namespace quillock::platform {

using VirtualKey = int;

constexpr VirtualKey VK_BACK = 0x08;
constexpr VirtualKey VK_TAB = 0x09;
constexpr VirtualKey VK_RETURN = 0x0D;
constexpr VirtualKey VK_SHIFT = 0x10;
constexpr VirtualKey VK_CONTROL = 0x11;
constexpr VirtualKey VK_MENU = 0x12;  // Alt
constexpr VirtualKey VK_PAUSE = 0x13;
constexpr VirtualKey VK_CAPITAL = 0x14;
constexpr VirtualKey VK_ESCAPE = 0x1B;
constexpr VirtualKey VK_SPACE = 0x20;
constexpr VirtualKey VK_PRIOR = 0x21;  // Page Up
constexpr VirtualKey VK_NEXT = 0x22;   // Page Down
constexpr VirtualKey VK_END = 0x23;
constexpr VirtualKey VK_HOME = 0x24;
constexpr VirtualKey VK_LEFT = 0x25;
constexpr VirtualKey VK_UP = 0x26;
constexpr VirtualKey VK_RIGHT = 0x27;
constexpr VirtualKey VK_DOWN = 0x28;
constexpr VirtualKey VK_SNAPSHOT = 0x2C;  // Print Screen
constexpr VirtualKey VK_INSERT = 0x2D;
constexpr VirtualKey VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are the virtual keys of the digit and letter keys.
constexpr VirtualKey VK_0 = 0x30;
constexpr VirtualKey VK_A = 0x41;
constexpr VirtualKey VK_LWIN = 0x5B;
constexpr VirtualKey VK_RWIN = 0x5C;
constexpr VirtualKey VK_APPS = 0x5D;
constexpr VirtualKey VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
constexpr VirtualKey VK_MULTIPLY = 0x6A;
constexpr VirtualKey VK_ADD = 0x6B;
constexpr VirtualKey VK_SUBTRACT = 0x6D;
constexpr VirtualKey VK_DECIMAL = 0x6E;
constexpr VirtualKey VK_DIVIDE = 0x6F;
constexpr VirtualKey VK_F1 = 0x70;  // .. VK_F12 = 0x7B
constexpr VirtualKey VK_NUMLOCK = 0x90;
constexpr VirtualKey VK_SCROLL = 0x91;
// Punctuation keys of the US layout.
constexpr VirtualKey VK_OEM_1 = 0xBA;       // ;:
constexpr VirtualKey VK_OEM_PLUS = 0xBB;    // =+
constexpr VirtualKey VK_OEM_COMMA = 0xBC;   // ,<
constexpr VirtualKey VK_OEM_MINUS = 0xBD;   // -_
constexpr VirtualKey VK_OEM_PERIOD = 0xBE;  // .>
constexpr VirtualKey VK_OEM_2 = 0xBF;       // /?
constexpr VirtualKey VK_OEM_3 = 0xC0;       // `~
constexpr VirtualKey VK_OEM_4 = 0xDB;       // [{
constexpr VirtualKey VK_OEM_5 = 0xDC;       // \|
constexpr VirtualKey VK_OEM_6 = 0xDD;       // ]}
constexpr VirtualKey VK_OEM_7 = 0xDE;       // '"

// Shift state bits of a character's key, as VkKeyScanW reports them.
constexpr int kShiftState = 1;
constexpr int kControlState = 2;
constexpr int kAltState = 4;

// The key that types a character on the active layout.
struct KeyMapping {
  VirtualKey key = 0;
  int shiftState = 0;  // kShiftState | kControlState | kAltState
  friend bool operator==(const KeyMapping&, const KeyMapping&) = default;
};

}  // namespace quillock::platform
