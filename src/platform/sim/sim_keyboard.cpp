/*
 * Simulates a keyboard with a US layout. The constructor fills two tables: m_layout maps a
 * character to a key and shift state for MapChar, and m_keyChars maps a key and shift state to the
 * character KeyDown produces. Every input call appends an event to m_events, which Transcript
 * turns into text. KeyDown and SendChar also produce characters into m_typed and, when a desktop
 * is attached, into its focused window, while scan codes and delays are only recorded.
 */
#include "platform/sim/sim_keyboard.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdio>

#include "platform/sim/sim_desktop.h"

namespace quillock::platform {
namespace {

// Encodes one code point with ICU into a local buffer sized for the longest sequence, then appends
// only the units written.
void AppendUtf8(std::string& out, char32_t c) {
  char units[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(units, length, static_cast<UChar32>(c));
  out.append(units, static_cast<size_t>(length));
}

void AppendUtf16(std::u16string& out, char32_t c) {
  char16_t units[U16_MAX_LENGTH];
  int32_t length = 0;
  U16_APPEND_UNSAFE(units, length, static_cast<UChar32>(c));
  out.append(units, static_cast<size_t>(length));
}

// The US layout's punctuation: unshifted and shifted character of each key.
struct PunctuationKey {
  VirtualKey key;
  char32_t plain;
  char32_t shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {VK_OEM_1, U';', U':'},     {VK_OEM_PLUS, U'=', U'+'},   {VK_OEM_COMMA, U',', U'<'},
    {VK_OEM_MINUS, U'-', U'_'}, {VK_OEM_PERIOD, U'.', U'>'}, {VK_OEM_2, U'/', U'?'},
    {VK_OEM_3, U'`', U'~'},     {VK_OEM_4, U'[', U'{'},      {VK_OEM_5, U'\\', U'|'},
    {VK_OEM_6, U']', U'}'},     {VK_OEM_7, U'\'', U'"'},     {VK_SPACE, U' ', U' '},
};
// Indexed by digit: index 1 is '!' on the 1 key and index 0 is ')' on the 0 key. The string's
// terminator is not used.
constexpr char32_t kShiftedDigits[] = U")!@#$%^&*(";

// Windows scan codes (set 1) of the keys the tests use.
std::uint16_t UsScanCode(VirtualKey key) {
  // Keys not in this table, punctuation among them, give scan code 0.
  static const std::map<VirtualKey, std::uint16_t> codes = {
      {VK_BACK, 0x0E}, {VK_TAB, 0x0F},     {VK_RETURN, 0x1C}, {VK_SHIFT, 0x2A}, {VK_CONTROL, 0x1D},
      {VK_MENU, 0x38}, {VK_CAPITAL, 0x3A}, {VK_ESCAPE, 0x01}, {VK_SPACE, 0x39}, {'A', 0x1E},
      {'B', 0x30},     {'C', 0x2E},        {'D', 0x20},       {'E', 0x12},      {'F', 0x21},
      {'G', 0x22},     {'H', 0x23},        {'I', 0x17},       {'J', 0x24},      {'K', 0x25},
      {'L', 0x26},     {'M', 0x32},        {'N', 0x31},       {'O', 0x18},      {'P', 0x19},
      {'Q', 0x10},     {'R', 0x13},        {'S', 0x1F},       {'T', 0x14},      {'U', 0x16},
      {'V', 0x2F},     {'W', 0x11},        {'X', 0x2D},       {'Y', 0x15},      {'Z', 0x2C},
      {'1', 0x02},     {'2', 0x03},        {'3', 0x04},       {'4', 0x05},      {'5', 0x06},
      {'6', 0x07},     {'7', 0x08},        {'8', 0x09},       {'9', 0x0A},      {'0', 0x0B},
  };
  auto it = codes.find(key);
  return it == codes.end() ? 0 : it->second;
}

}  // namespace

SimKeyboard::SimKeyboard(SimDesktop* desktop) : m_desktop(desktop) {
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    VirtualKey key = VK_A + static_cast<int>(c - U'a');
    // A lowercase letter needs no shift, and its uppercase form needs Shift on the same key.
    m_layout[c] = KeyMapping{key, 0};
    m_layout[c - U'a' + U'A'] = KeyMapping{key, kShiftState};
    m_keyChars[{key, false}] = c;
    m_keyChars[{key, true}] = c - U'a' + U'A';
  }
  for (int d = 0; d < 10; ++d) {
    VirtualKey key = VK_0 + d;
    m_layout[U'0' + d] = KeyMapping{key, 0};
    m_layout[kShiftedDigits[d]] = KeyMapping{key, kShiftState};
    m_keyChars[{key, false}] = U'0' + d;
    m_keyChars[{key, true}] = kShiftedDigits[d];
    // Numpad digits type the digit whether or not Shift is held. The layout maps digit characters
    // only to the keys of the main row.
    m_keyChars[{VK_NUMPAD0 + d, false}] = U'0' + d;
    m_keyChars[{VK_NUMPAD0 + d, true}] = U'0' + d;
  }
  for (const PunctuationKey& p : kPunctuation) {
    // The shifted character is stored first so that, where both characters are the same as on the
    // space key, the unshifted mapping wins.
    m_layout[p.shifted] = KeyMapping{p.key, kShiftState};
    m_layout[p.plain] = KeyMapping{p.key, 0};
    m_keyChars[{p.key, false}] = p.plain;
    m_keyChars[{p.key, true}] = p.shifted;
  }
}

void SimKeyboard::SetToggled(VirtualKey key, bool on) {
  if (on) {
    m_toggled.insert(key);
  } else {
    m_toggled.erase(key);
  }
}

void SimKeyboard::SetMapping(char32_t character, std::optional<KeyMapping> mapping) {
  // A nullopt mapping is stored as an entry, so MapChar reports the character as untypeable, just
  // as it does for a character with no entry.
  m_layout[character] = mapping;
}

std::string SimKeyboard::KeyName(VirtualKey key) {
  static const std::map<VirtualKey, const char*> names = {
      {VK_BACK, "Back"},
      {VK_TAB, "Tab"},
      {VK_RETURN, "Enter"},
      {VK_SHIFT, "Shift"},
      {VK_CONTROL, "Ctrl"},
      {VK_MENU, "Alt"},
      {VK_PAUSE, "Pause"},
      {VK_CAPITAL, "CapsLock"},
      {VK_ESCAPE, "Esc"},
      {VK_SPACE, "Space"},
      {VK_PRIOR, "PageUp"},
      {VK_NEXT, "PageDown"},
      {VK_END, "End"},
      {VK_HOME, "Home"},
      {VK_LEFT, "Left"},
      {VK_UP, "Up"},
      {VK_RIGHT, "Right"},
      {VK_DOWN, "Down"},
      {VK_SNAPSHOT, "PrintScrn"},
      {VK_INSERT, "Insert"},
      {VK_DELETE, "Delete"},
      {VK_LWIN, "LWin"},
      {VK_RWIN, "RWin"},
      {VK_APPS, "Apps"},
      {VK_NUMLOCK, "NumLock"},
      {VK_SCROLL, "ScrollLock"},
  };
  if (auto it = names.find(key); it != names.end()) return it->second;
  // Letters and digits name themselves and numpad keys read "Num0" to "Num9". F keys run from F1
  // to F24, and any other key prints as its hex code, such as "0x05".
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num" + std::to_string(key - VK_NUMPAD0);
  if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + std::to_string(key - VK_F1 + 1);
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(key));
  return buffer;
}

std::string SimKeyboard::Transcript() const {
  std::string out;
  // Key presses read as +Name and releases as -Name, and characters are quoted in UTF-8, so Shift
  // held around A gives "+Shift +A -A -Shift".
  for (const SimKeyEvent& e : m_events) {
    if (!out.empty()) out += ' ';
    switch (e.type) {
      case SimKeyEvent::Type::kDown:
        out += '+' + KeyName(e.key);
        break;
      case SimKeyEvent::Type::kUp:
        out += '-' + KeyName(e.key);
        break;
      case SimKeyEvent::Type::kChar:
        out += '\'';
        AppendUtf8(out, e.character);
        out += '\'';
        break;
      case SimKeyEvent::Type::kScanCode:
        out += "scan:" + std::to_string(e.scanCode);
        break;
      case SimKeyEvent::Type::kDelay:
        out += "delay:" + std::to_string(e.milliseconds);
        break;
    }
  }
  return out;
}

void SimKeyboard::Produce(char32_t character) {
  // m_typed keeps every produced character as UTF-16, even when no desktop is attached.
  AppendUtf16(m_typed, character);
  if (m_desktop != nullptr) m_desktop->TypeCharacter(character);
}

void SimKeyboard::KeyDown(VirtualKey key) {
  m_events.push_back({SimKeyEvent::Type::kDown, key});
  m_pressed.insert(key);
  // Lock keys toggle on each press, not on release, and type nothing. This check comes before the
  // Control and Alt test, so Ctrl+CapsLock still toggles.
  if (key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL) {
    SetToggled(key, !IsToggled(key));
    return;
  }
  // Shortcuts with Control or Alt type nothing.
  if (m_pressed.count(VK_CONTROL) || m_pressed.count(VK_MENU)) return;
  // Tab, Enter and Backspace edit m_typed directly (adding '\t' or '\n', or removing one unit) and
  // hand the key to the desktop instead of looking it up in the key table.
  switch (key) {
    case VK_TAB:
      m_typed += u'\t';
      if (m_desktop != nullptr) m_desktop->TypeTab();
      return;
    case VK_RETURN:
      m_typed += u'\n';
      if (m_desktop != nullptr) m_desktop->TypeEnter();
      return;
    case VK_BACK:
      if (!m_typed.empty()) m_typed.pop_back();
      if (m_desktop != nullptr) m_desktop->TypeBackspace();
      return;
    default:
      break;
  }
  bool shift = m_pressed.count(VK_SHIFT) != 0;
  // Caps Lock inverts Shift for letters only: with Caps Lock on, Shift+A types 'a' while Shift+1
  // still types '!'.
  if (key >= VK_A && key < VK_A + 26 && IsToggled(VK_CAPITAL)) shift = !shift;
  auto it = m_keyChars.find({key, shift});
  // Keys with no entry, such as the arrows, are recorded but produce nothing.
  if (it != m_keyChars.end()) Produce(it->second);
}

void SimKeyboard::KeyUp(VirtualKey key) {
  m_events.push_back({SimKeyEvent::Type::kUp, key});
  m_pressed.erase(key);
}

void SimKeyboard::SendChar(char32_t character) {
  // The character is produced directly, bypassing the layout, the pressed keys and the toggles.
  SimKeyEvent event{SimKeyEvent::Type::kChar};
  event.character = character;
  m_events.push_back(event);
  Produce(character);
}

void SimKeyboard::SendScanCode(std::uint16_t scanCode) {
  SimKeyEvent event{SimKeyEvent::Type::kScanCode};
  event.scanCode = scanCode;
  m_events.push_back(event);
}

bool SimKeyboard::IsToggled(VirtualKey key) {
  return m_toggled.count(key) != 0;
}

bool SimKeyboard::IsKeyDown(VirtualKey key) {
  return m_pressed.count(key) != 0;
}

std::optional<KeyMapping> SimKeyboard::MapChar(char32_t character) {
  auto it = m_layout.find(character);
  return it == m_layout.end() ? std::nullopt : it->second;
}

std::uint16_t SimKeyboard::ScanCodeOf(VirtualKey key) {
  return UsScanCode(key);
}

void SimKeyboard::Delay(int milliseconds) {
  SimKeyEvent event{SimKeyEvent::Type::kDelay};
  event.milliseconds = milliseconds;
  m_events.push_back(event);
}

}  // namespace quillock::platform
