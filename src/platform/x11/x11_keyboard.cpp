#include "platform/x11/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/x11/x11_util.h"

#ifdef QUILLOCK_HAVE_XKBCOMMON
#include <xkbcommon/xkbcommon.h>
#endif

namespace quillock::platform {
namespace {

using Clock = std::chrono::steady_clock;

char32_t KeysymToCharacter(KeySym keysym) {
#ifdef QUILLOCK_HAVE_XKBCOMMON
  return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
#else
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return keysym;
  if (keysym >= 0x1000100 && keysym <= 0x110FFFF) return keysym - 0x1000000;
  return 0;
#endif
}

KeySym CharacterToKeysym(char32_t character) {
#ifdef QUILLOCK_HAVE_XKBCOMMON
  return xkb_utf32_to_keysym(character);
#else
  if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF))
    return character;
  return 0x1000000 + character;
#endif
}

bool IsKeypadKeysym(KeySym keysym) {
  return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

// The keysyms of the virtual keys: the first is the one pressed, the others
// count for IsKeyDown too.
std::vector<KeySym> KeysymsOf(VirtualKey key) {
  if (key >= VK_A && key < VK_A + 26) return {static_cast<KeySym>(XK_a + (key - VK_A))};
  if (key >= VK_0 && key < VK_0 + 10) return {static_cast<KeySym>(XK_0 + (key - VK_0))};
  if (key >= VK_NUMPAD0 && key < VK_NUMPAD0 + 10)
    return {static_cast<KeySym>(XK_KP_0 + (key - VK_NUMPAD0))};
  if (key >= VK_F1 && key < VK_F1 + 24) return {static_cast<KeySym>(XK_F1 + (key - VK_F1))};
  switch (key) {
    case VK_BACK:
      return {XK_BackSpace};
    case VK_TAB:
      return {XK_Tab};
    case VK_RETURN:
      return {XK_Return};
    case VK_SHIFT:
      return {XK_Shift_L, XK_Shift_R};
    case VK_CONTROL:
      return {XK_Control_L, XK_Control_R};
    case VK_MENU:
      return {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R};
    case VK_PAUSE:
      return {XK_Pause};
    case VK_CAPITAL:
      return {XK_Caps_Lock};
    case VK_ESCAPE:
      return {XK_Escape};
    case VK_SPACE:
      return {XK_space};
    case VK_PRIOR:
      return {XK_Prior};
    case VK_NEXT:
      return {XK_Next};
    case VK_END:
      return {XK_End};
    case VK_HOME:
      return {XK_Home};
    case VK_LEFT:
      return {XK_Left};
    case VK_UP:
      return {XK_Up};
    case VK_RIGHT:
      return {XK_Right};
    case VK_DOWN:
      return {XK_Down};
    case VK_SNAPSHOT:
      return {XK_Print};
    case VK_INSERT:
      return {XK_Insert};
    case VK_DELETE:
      return {XK_Delete};
    case VK_LWIN:
      return {XK_Super_L};
    case VK_RWIN:
      return {XK_Super_R};
    case VK_APPS:
      return {XK_Menu};
    case VK_MULTIPLY:
      return {XK_KP_Multiply};
    case VK_ADD:
      return {XK_KP_Add};
    case VK_SUBTRACT:
      return {XK_KP_Subtract};
    case VK_DECIMAL:
      return {XK_KP_Decimal};
    case VK_DIVIDE:
      return {XK_KP_Divide};
    case VK_NUMLOCK:
      return {XK_Num_Lock};
    case VK_SCROLL:
      return {XK_Scroll_Lock};
    case VK_OEM_1:
      return {XK_semicolon};
    case VK_OEM_PLUS:
      return {XK_equal};
    case VK_OEM_COMMA:
      return {XK_comma};
    case VK_OEM_MINUS:
      return {XK_minus};
    case VK_OEM_PERIOD:
      return {XK_period};
    case VK_OEM_2:
      return {XK_slash};
    case VK_OEM_3:
      return {XK_grave};
    case VK_OEM_4:
      return {XK_bracketleft};
    case VK_OEM_5:
      return {XK_backslash};
    case VK_OEM_6:
      return {XK_bracketright};
    case VK_OEM_7:
      return {XK_apostrophe};
    default:
      return {};
  }
}

// The virtual key whose key carries this keysym (the inverse of KeysymsOf
// for the keys that type characters).
VirtualKey VirtualKeyOf(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return VK_A + static_cast<int>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return VK_A + static_cast<int>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return VK_0 + static_cast<int>(keysym - XK_0);
  static const VirtualKey candidates[] = {VK_SPACE,     VK_OEM_1,      VK_OEM_PLUS, VK_OEM_COMMA,
                                          VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2,    VK_OEM_3,
                                          VK_OEM_4,     VK_OEM_5,      VK_OEM_6,    VK_OEM_7};
  for (VirtualKey key : candidates) {
    if (KeysymsOf(key).front() == keysym) return key;
  }
  return 0;
}

}  // namespace

struct X11Keyboard::Keymap {
  XkbDescPtr xkb = nullptr;
  int group = 0;
  unsigned lockedMods = 0;
  bool lockedModsKnown = false;
  std::unordered_map<char32_t, std::pair<unsigned, int>> characters;  // -> keycode, level
  std::unordered_map<KeySym, unsigned> keycodes;                      // keysym -> keycode
  std::vector<unsigned> spares;                                       // no symbols, highest first

  ~Keymap() {
    if (xkb != nullptr) XkbFreeKeyboard(xkb, XkbAllComponentsMask, True);
  }

  int GroupOf(unsigned keycode) const {
    int groups = XkbKeyNumGroups(xkb, keycode);
    return groups == 0 ? 0 : group % groups;
  }

  // The level a key gives with these modifiers.
  int Level(unsigned keycode, unsigned mods) const {
    XkbKeyTypePtr type = XkbKeyKeyType(xkb, keycode, GroupOf(keycode));
    unsigned relevant = mods & type->mods.mask;
    for (int i = 0; i < type->map_count; ++i) {
      const XkbKTMapEntryRec& entry = type->map[i];
      if (entry.active && entry.mods.mask == relevant) return entry.level;
    }
    return 0;
  }

  KeySym Symbol(unsigned keycode, int level) const {
    return XkbKeySymEntry(xkb, keycode, level, GroupOf(keycode));
  }
};

X11Keyboard::X11Keyboard(_XDisplay* display) : m_display(display) {
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    throw std::runtime_error("The X server has no XTest extension");
  }
  int opcode;
  major = XkbMajorVersion;
  minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) {
    throw std::runtime_error("The X server has no XKB extension");
  }
}

X11Keyboard::~X11Keyboard() {
  for (auto [key, keycode] : m_pressed) Fake(keycode, false);
  m_pressed.clear();
  RestoreKeymap();
}

X11Keyboard::Keymap& X11Keyboard::CurrentKeymap() {
  if (m_keymap) return *m_keymap;
  auto keymap = std::make_unique<Keymap>();
  keymap->xkb = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  if (keymap->xkb == nullptr) {
    // Without a keymap no key can be found: every key is then ignored (this
    // runs in destructors too, which must not throw).
    m_keymap = std::move(keymap);
    return *m_keymap;
  }
  XkbStateRec state{};
  if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success) {
    keymap->group = state.group;
    keymap->lockedMods = state.locked_mods;
    keymap->lockedModsKnown = true;
  }
  XkbDescPtr xkb = keymap->xkb;
  for (unsigned keycode = xkb->max_key_code; keycode >= xkb->min_key_code && keycode > 0;
       --keycode) {
    // Keycodes bound by us stay in the pool, so that it does not wander.
    if (XkbKeyNumSyms(xkb, keycode) == 0 || m_bound.count(keycode) != 0) {
      if (keycode >= 8) keymap->spares.push_back(keycode);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (unsigned keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
      int groups = XkbKeyNumGroups(xkb, keycode);
      for (int g = 0; g < groups; ++g) {
        bool current = g == keymap->GroupOf(keycode);
        if (current != (pass == 0)) continue;
        int width = XkbKeyGroupWidth(xkb, keycode, g);
        for (int level = 0; level < width; ++level) {
          KeySym keysym = XkbKeySymEntry(xkb, keycode, level, g);
          if (keysym == NoSymbol) continue;
          keymap->keycodes.emplace(keysym, keycode);
          if (!current || IsKeypadKeysym(keysym)) continue;
          char32_t character = KeysymToCharacter(keysym);
          if (character == 0) continue;
          auto [it, inserted] =
              keymap->characters.emplace(character, std::make_pair(keycode, level));
          if (!inserted && it->second.second > level) it->second = {keycode, level};
        }
      }
    }
  }
  m_keymap = std::move(keymap);
  return *m_keymap;
}

void X11Keyboard::Fake(unsigned keycode, bool press) {
  XTestFakeKeyEvent(m_display, keycode, press ? True : False, CurrentTime);
}

bool X11Keyboard::ShiftHeld() const {
  return m_pressed.count(VK_SHIFT) != 0;
}

bool X11Keyboard::IsHeld(unsigned keycode) const {
  return std::any_of(m_pressed.begin(), m_pressed.end(),
                     [&](const auto& item) { return item.second == keycode; });
}

void X11Keyboard::NoteUse(unsigned keycode) {
  if (m_bound.count(keycode) != 0) m_boundUse[keycode] = Clock::now();
}

unsigned X11Keyboard::BindSpare(unsigned long keysym) {
  for (auto& [keycode, bound] : m_bound) {
    if (bound == keysym) {
      NoteUse(keycode);
      return keycode;
    }
  }
  Keymap& keymap = CurrentKeymap();
  if (keymap.spares.empty()) return 0;
  // A few spare keycodes in turn: a free one, else the one whose binding was
  // used longest ago, once its time is up.
  constexpr std::size_t kRotation = 8;
  std::size_t pool = std::min(kRotation, keymap.spares.size());
  unsigned keycode = 0;
  for (std::size_t i = 0; i < pool && keycode == 0; ++i) {
    if (m_bound.count(keymap.spares[i]) == 0) keycode = keymap.spares[i];
  }
  if (keycode == 0) {
    for (std::size_t i = 0; i < pool; ++i) {
      unsigned candidate = keymap.spares[i];
      if (IsHeld(candidate)) continue;
      if (keycode == 0 || m_boundUse[candidate] < m_boundUse[keycode]) keycode = candidate;
    }
    if (keycode == 0) return 0;
    XSync(m_display, False);
    std::this_thread::sleep_until(m_boundUse[keycode] + kBindingLifetime);
  }
  KeySym symbols[2] = {keysym, keysym};
  XChangeKeyboardMapping(m_display, static_cast<int>(keycode), 2, symbols, 1);
  m_bound[keycode] = keysym;
  m_boundUse[keycode] = Clock::now();
  return keycode;
}

unsigned X11Keyboard::KeycodeOf(VirtualKey key) {
  std::vector<KeySym> keysyms = KeysymsOf(key);
  if (keysyms.empty()) return 0;
  Keymap& keymap = CurrentKeymap();
  for (KeySym keysym : keysyms) {
    if (auto it = keymap.keycodes.find(keysym); it != keymap.keycodes.end()) {
      NoteUse(it->second);
      return it->second;
    }
  }
  return BindSpare(keysyms.front());
}

void X11Keyboard::KeyDown(VirtualKey key) {
  unsigned keycode = KeycodeOf(key);
  if (keycode == 0) return;
  m_pressed[key] = keycode;
  Fake(keycode, true);
  if ((key == VK_CAPITAL || key == VK_NUMLOCK) && m_keymap) m_keymap->lockedModsKnown = false;
}

void X11Keyboard::KeyUp(VirtualKey key) {
  unsigned keycode = 0;
  if (auto it = m_pressed.find(key); it != m_pressed.end()) {
    keycode = it->second;
    m_pressed.erase(it);
  } else {
    // Not pressed by us: release the key that carries its symbol (the server
    // ignores the release of a key that is up).
    std::vector<KeySym> keysyms = KeysymsOf(key);
    if (keysyms.empty()) return;
    Keymap& keymap = CurrentKeymap();
    for (KeySym keysym : keysyms) {
      if (auto it = keymap.keycodes.find(keysym); it != keymap.keycodes.end())
        Fake(it->second, false);
    }
    return;
  }
  Fake(keycode, false);
}

void X11Keyboard::SendChar(char32_t character) {
  Keymap& keymap = CurrentKeymap();
  if (auto it = keymap.characters.find(character); it != keymap.characters.end()) {
    auto [keycode, level] = it->second;
    if (!keymap.lockedModsKnown) {
      XkbStateRec state{};
      if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success)
        keymap.lockedMods = state.locked_mods;
      keymap.lockedModsKnown = true;
    }
    // Shift or no Shift, whichever gives the character's level with the
    // locks (Caps Lock, Num Lock) as they are.
    for (bool shift : {false, true}) {
      unsigned mods = keymap.lockedMods | (shift ? ShiftMask : 0);
      if (keymap.Level(keycode, mods) != level) continue;
      unsigned shiftKey = KeycodeOf(VK_SHIFT);
      bool held = ShiftHeld();
      if (shift != held && shiftKey != 0) Fake(shiftKey, shift);
      NoteUse(keycode);
      Fake(keycode, true);
      Fake(keycode, false);
      if (shift != held && shiftKey != 0) Fake(shiftKey, held);
      return;
    }
  }
  // Not on the layout (or not without other modifiers): bind it to a spare key.
  unsigned keycode = BindSpare(CharacterToKeysym(character));
  if (keycode == 0) return;
  Fake(keycode, true);
  Fake(keycode, false);
}

void X11Keyboard::SendScanCode(std::uint16_t scanCode) {
  // X keycodes of the evdev and standard PC keymaps are scan code plus 8.
  unsigned keycode = scanCode + 8u;
  if (keycode > 255) return;
  Fake(keycode, true);
  Fake(keycode, false);
}

bool X11Keyboard::IsToggled(VirtualKey key) {
  XkbStateRec state{};
  if (key == VK_CAPITAL || key == VK_NUMLOCK) {
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success) return false;
    unsigned mask = key == VK_CAPITAL ? LockMask : XkbKeysymToModifiers(m_display, XK_Num_Lock);
    return mask != 0 && (state.locked_mods & mask) != 0;
  }
  if (key == VK_SCROLL) {
    Atom name = XInternAtom(m_display, "Scroll Lock", False);
    Bool on = False;
    if (XkbGetNamedIndicator(m_display, name, nullptr, &on, nullptr, nullptr)) return on;
  }
  return false;
}

bool X11Keyboard::IsKeyDown(VirtualKey key) {
  char keys[32] = {};
  XQueryKeymap(m_display, keys);
  Keymap& keymap = CurrentKeymap();
  for (KeySym keysym : KeysymsOf(key)) {
    auto it = keymap.keycodes.find(keysym);
    if (it == keymap.keycodes.end()) continue;
    unsigned keycode = it->second;
    if (keys[keycode / 8] & (1 << (keycode % 8))) return true;
  }
  return false;
}

std::optional<KeyMapping> X11Keyboard::MapChar(char32_t character) {
  Keymap& keymap = CurrentKeymap();
  auto it = keymap.characters.find(character);
  if (it == keymap.characters.end()) return std::nullopt;
  auto [keycode, level] = it->second;
  // As on Windows, the layout is asked without regard to the locks.
  for (bool shift : {false, true}) {
    if (keymap.Level(keycode, shift ? ShiftMask : 0) != level) continue;
    VirtualKey key = VirtualKeyOf(keymap.Symbol(keycode, 0));
    if (key == 0) return std::nullopt;
    // Pressing the virtual key must press this keycode.
    auto found = keymap.keycodes.find(KeysymsOf(key).front());
    if (found == keymap.keycodes.end() || found->second != keycode) return std::nullopt;
    return KeyMapping{key, shift ? kShiftState : 0};
  }
  return std::nullopt;
}

std::uint16_t X11Keyboard::ScanCodeOf(VirtualKey key) {
  Keymap& keymap = CurrentKeymap();
  for (KeySym keysym : KeysymsOf(key)) {
    auto it = keymap.keycodes.find(keysym);
    if (it != keymap.keycodes.end() && it->second >= 8)
      return static_cast<std::uint16_t>(it->second - 8);
  }
  return 0;
}

void X11Keyboard::Delay(int milliseconds) {
  XFlush(m_display);
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void X11Keyboard::Unbind(Clock::time_point usedBefore) {
  bool changed = false;
  for (auto it = m_bound.begin(); it != m_bound.end();) {
    unsigned keycode = it->first;
    if (IsHeld(keycode) || m_boundUse[keycode] >= usedBefore) {
      ++it;
      continue;
    }
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(m_display, static_cast<int>(keycode), 1, &none, 1);
    m_boundUse.erase(keycode);
    it = m_bound.erase(it);
    changed = true;
  }
  if (changed) XSync(m_display, False);
}

void X11Keyboard::Finish() {
  XSync(m_display, False);
  Unbind(Clock::now() - kBindingLifetime);
  // The layout may change between sequences: read it again next time.
  m_keymap.reset();
}

void X11Keyboard::RestoreKeymap() {
  XSync(m_display, False);
  Clock::time_point last{};
  for (auto& [keycode, used] : m_boundUse) last = std::max(last, used);
  if (!m_bound.empty()) std::this_thread::sleep_until(last + kBindingLifetime);
  Unbind(Clock::time_point::max());
  m_keymap.reset();
}

}  // namespace quillock::platform
