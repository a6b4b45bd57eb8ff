/*
 * Turns a key-sequence text into a flat list of KeyStruct events once, at construction, and plays
 * that list into the keyboard on each Run. The Parser walks the text, looks up named keys,
 * prefixes, locks and toggles in static tables, and appends events. The modifiers a prefix holds
 * wait in a pending list until the next key releases them. Play walks the list and expands REPEAT
 * blocks by recursion. Send turns each event into keyboard calls, while a RunState shared through
 * the run tracks held locks, an event budget and the stop check. The noise functions use one
 * engine per character to type random characters into a password field.
 */
#include "autofill/keystroke_engine.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>

#include "framework/number_text.h"

namespace quillock {

using platform::Keyboard;
using platform::KeyMapping;
using namespace platform;  // the VK_ names

namespace {

using KeyStruct = CKeystrokeEngine::KeyStruct;

// Index i matches bit i of a layout mapping's shiftState, so bit 0 is Shift, bit 1 Control and bit
// 2 Alt; TypeCharacter presses in this order and releases in reverse.
constexpr int kModifierOrder[] = {VK_SHIFT, VK_CONTROL, VK_MENU};  // pressing
// ReleasePending walks this fixed order rather than the pending list, so a prefix's modifiers come
// up Alt first, then Control, then Shift, whatever order they went down in.
constexpr int kReleaseOrder[] = {VK_MENU, VK_CONTROL, VK_SHIFT};   // releasing

// Built once on first use; the map's keys are string_views, so every string they point to must
// outlive the map.
const std::map<std::u16string_view, VirtualKey>& NamedKeys() {
  static const std::map<std::u16string_view, VirtualKey> keys = [] {
    std::map<std::u16string_view, VirtualKey> k = {
        {u"ENTER", VK_RETURN},    {u"BACK", VK_BACK},
        {u"TAB", VK_TAB},         {u"PAUSE", VK_PAUSE},
        {u"ESC", VK_ESCAPE},      {u"PAGEUP", VK_PRIOR},
        {u"PAGEDOWN", VK_NEXT},   {u"END", VK_END},
        {u"HOME", VK_HOME},       {u"LEFT", VK_LEFT},
        {u"UP", VK_UP},           {u"RIGHT", VK_RIGHT},
        {u"DOWN", VK_DOWN},       {u"PRINTSCRN", VK_SNAPSHOT},
        {u"INSERT", VK_INSERT},   {u"DELETE", VK_DELETE},
        {u"LWIN", VK_LWIN},       {u"RWIN", VK_RWIN},
        {u"APPS", VK_APPS},       {u"CAPSLOCK", VK_CAPITAL},
        {u"NUMLOCK", VK_NUMLOCK}, {u"SCROLLLOCK", VK_SCROLL},
    };
    // Static, not local: the NUMPAD and F names enter the map as views into these strings, which
    // would dangle once the lambda returned if they were locals.
    static const std::array<std::u16string, 10> numpad = {
        u"NUMPAD0", u"NUMPAD1", u"NUMPAD2", u"NUMPAD3", u"NUMPAD4",
        u"NUMPAD5", u"NUMPAD6", u"NUMPAD7", u"NUMPAD8", u"NUMPAD9"};
    static const std::array<std::u16string, 12> functions = {
        u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12"};
    // Relies on the virtual key codes of NUMPAD0..9 and F1..F12 being consecutive, so NUMPAD7 maps
    // to VK_NUMPAD0 + 7.
    for (int i = 0; i < 10; ++i) k[numpad[i]] = VK_NUMPAD0 + i;
    for (int i = 0; i < 12; ++i) k[functions[i]] = VK_F1 + i;
    return k;
  }();
  return keys;
}

// Prefix names and the modifiers they press, in pressing order.
const std::map<std::u16string_view, std::vector<VirtualKey>>& Prefixes() {
  // Each vector gives the order of the key-down events; the release order comes from kReleaseOrder
  // instead.
  static const std::map<std::u16string_view, std::vector<VirtualKey>> prefixes = {
      {u"SHIFT", {VK_SHIFT}},
      {u"CTRL", {VK_CONTROL}},
      {u"ALT", {VK_MENU}},
      {u"CTRL+ALT", {VK_CONTROL, VK_MENU}},
      {u"CTRL+SHIFT", {VK_CONTROL, VK_SHIFT}},
      {u"ALT+SHIFT", {VK_SHIFT, VK_MENU}},
      {u"CTRL+ALT+SHIFT", {VK_CONTROL, VK_SHIFT, VK_MENU}},
  };
  return prefixes;
}

// A lock name's modifier, the KeyStruct kind that makes Send set or clear its lock flag, and
// whether the event presses (lock) or releases (unlock) the key.
struct LockName {
  VirtualKey key;
  int kind;
  int event;
};
const std::map<std::u16string_view, LockName>& Locks() {
  static const std::map<std::u16string_view, LockName> locks = {
      {u"SHIFT_LOCK", {VK_SHIFT, KeyStruct::kShiftLock, KeyStruct::kKeyDown}},
      {u"SHIFT_UNLOCK", {VK_SHIFT, KeyStruct::kShiftUnlock, KeyStruct::kKeyUp}},
      {u"CTRL_LOCK", {VK_CONTROL, KeyStruct::kControlLock, KeyStruct::kKeyDown}},
      {u"CTRL_UNLOCK", {VK_CONTROL, KeyStruct::kControlUnlock, KeyStruct::kKeyUp}},
      {u"ALT_LOCK", {VK_MENU, KeyStruct::kAltLock, KeyStruct::kKeyDown}},
      {u"ALT_UNLOCK", {VK_MENU, KeyStruct::kAltUnlock, KeyStruct::kKeyUp}},
  };
  return locks;
}

// A toggle name's key and the state it asks for; the key is pressed only when the tracked state
// differs.
struct ToggleName {
  VirtualKey key;
  bool on;
};
const std::map<std::u16string_view, ToggleName>& Toggles() {
  static const std::map<std::u16string_view, ToggleName> toggles = {
      {u"CAPSLOCK_ON", {VK_CAPITAL, true}},  {u"CAPSLOCK_OFF", {VK_CAPITAL, false}},
      {u"NUMLOCK_ON", {VK_NUMLOCK, true}},   {u"NUMLOCK_OFF", {VK_NUMLOCK, false}},
      {u"SCROLLLOCK_ON", {VK_SCROLL, true}}, {u"SCROLLLOCK_OFF", {VK_SCROLL, false}},
  };
  return toggles;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// A whole decimal number (digits only, no sign), limited to max.
std::optional<long> ParseNumber(std::u16string_view text, long max) {
  // Empty text is not a number, so "{U:}" and "{S:}" are rejected.
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char16_t c : text) {
    if (!IsDigit(c)) return std::nullopt;
    // Clamping at every step keeps value from overflowing: with max 0x110000, "9999999999" stops
    // at 0x110000, which IsValidCodePoint then rejects, just as the S: check rejects a clamped
    // 0x10000.
    value = std::min(max, value * 10 + (c - u'0'));
  }
  return value;
}

bool HasDigits(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), IsDigit);
}

// Only these characters are looked up on the layout; everything else goes out as a Unicode
// character event.
bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

// Excludes zero, values past U+10FFFF and the surrogate range D800-DFFF, which are not characters
// on their own.
bool IsValidCodePoint(long c) {
  return c > 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

// --- parsing -------------------------------------------------------------------

class CKeystrokeEngine::Parser {
 public:
  // Appends to the engine's vector by reference; the parser lives only for the constructor call.
  Parser(Keyboard& keyboard, std::vector<KeyStruct>& keys) : m_keyboard(keyboard), m_keys(keys) {}

  void Parse(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != u'{') {
        char32_t c = text[i];
        std::size_t length = 1;
        // A high surrogate followed by a low one is joined into one code point, e.g. D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; an unpaired surrogate is typed as it is.
        if ((c & 0xFC00) == 0xD800 && i + 1 < text.size() && (text[i + 1] & 0xFC00) == 0xDC00) {
          c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
          length = 2;
        }
        TypeCharacter(c);
        i += length;
        continue;
      }
      std::u16string_view rest = text.substr(i);
      // Checked before named items, since "{{}" would otherwise be read as the unknown name "{"
      // and type all three characters.
      if (rest.starts_with(u"{{}") || rest.starts_with(u"{}}")) {
        TypeCharacter(rest[1]);
        i += 3;
        continue;
      }
      std::size_t used = NamedItem(rest);
      // An unrecognised item costs one character: only the "{" is typed and the rest is read again
      // as ordinary text, so "{FOO}" types "{FOO}".
      if (used == 0) {
        TypeCharacter(U'{');
        ++i;
      } else {
        i += used;
      }
    }
  }

 private:
  // Handles "{NAME}" or "{NAME argument}" at the start of the text; returns
  // the number of characters it took, 0 when it is not a known name.
  std::size_t NamedItem(std::u16string_view text) {
    // The name runs from after "{" to the first space or "}"; for "{DELAY 50}x", nameEnd is 6,
    // name is "DELAY", close is 9, the argument is "50" and 10 characters are used.
    std::size_t nameEnd = text.find_first_of(u" }", 1);
    if (nameEnd == std::u16string_view::npos) return 0;
    std::u16string_view name = text.substr(1, nameEnd - 1);
    if (name.size() > static_cast<std::size_t>(kMaxNameLength)) return 0;
    std::u16string_view argument;
    std::size_t close = nameEnd;
    // Only a space opens an argument; the argument runs to the next "}" and may itself contain
    // spaces.
    if (text[nameEnd] == u' ') {
      close = text.find(u'}', nameEnd);
      if (close == std::u16string_view::npos) return 0;
      argument = text.substr(nameEnd + 1, close - nameEnd - 1);
    }
    return Name(name, argument) ? close + 1 : 0;
  }

  // Returns false only for an unknown name or a U: or S: code that fails its check; every case
  // that returns true has appended its events.
  bool Name(std::u16string_view name, std::u16string_view argument) {
    if (auto it = NamedKeys().find(name); it != NamedKeys().end()) {
      // A named key is pressed and released at once, then any prefix modifiers are let go, so
      // "{CTRL}{HOME}" holds Control only around Home; FlipToggle keeps the tracked state right
      // when the key is Caps, Num or Scroll Lock.
      PressKey(it->second);
      FlipToggle(it->second);
      ReleasePending();
      return true;
    }
    if (auto it = Prefixes().find(name); it != Prefixes().end()) {
      // A prefix that follows another replaces it: the earlier modifiers are released before the
      // new ones go down and join m_pending.
      ReleasePending();
      for (VirtualKey key : it->second) {
        Add(KeyEvent(key, KeyStruct::kKeyDown));
        m_pending.push_back(key);
      }
      return true;
    }
    if (auto it = Locks().find(name); it != Locks().end()) {
      ReleasePending();
      // Lock and unlock events carry a non-ordinary kind, which Send uses to set or clear its lock
      // flag and which exempts them from the key-up suppression.
      KeyStruct key = KeyEvent(it->second.key, it->second.event);
      key.kind = it->second.kind;
      Add(key);
      return true;
    }
    if (auto it = Toggles().find(name); it != Toggles().end()) {
      ReleasePending();
      // ToggleState asks the keyboard once per key and then follows the sequence's own presses, so
      // "{CAPSLOCK_ON}{CAPSLOCK_ON}" presses at most once.
      if (ToggleState(it->second.key) != it->second.on) {
        PressKey(it->second.key);
        FlipToggle(it->second.key);
      }
      return true;
    }
    if (name == u"DELAY") {
      // An empty argument adds no event, but the item still counts as read.
      if (!argument.empty()) {
        KeyStruct delay;
        delay.event = KeyStruct::kKeyDownUp;
        delay.kind = KeyStruct::kDelay;
        // A value of 0 or less is skipped in Send.
        delay.value = static_cast<int>(ParseLeadingInteger(argument, 0x7FFFFFFF));
        Add(delay);
      }
      return true;
    }
    if (name == u"REPEAT") {
      KeyStruct repeat;
      repeat.kind = KeyStruct::kRepeatStart;
      // Without any digit in the argument the block plays once; with digits the count is capped at
      // kMaxRepeat.
      repeat.value =
          HasDigits(argument) ? static_cast<int>(ParseLeadingInteger(argument, kMaxRepeat)) : 1;
      Add(repeat);
      return true;
    }
    if (name == u"END_REPEAT") {
      KeyStruct end;
      // The end marker carries no event; Play uses it only to close the innermost open block.
      end.kind = KeyStruct::kRepeatEnd;
      Add(end);
      return true;
    }
    if (name.starts_with(u"U:")) {
      auto code = ParseNumber(name.substr(2), 0x110000);
      if (!code || !IsValidCodePoint(*code)) return false;
      // {U:n} always becomes a Unicode character event, even for a letter or digit the layout
      // could type.
      AddCharacter(static_cast<char32_t>(*code));
      return true;
    }
    if (name.starts_with(u"S:")) {
      auto code = ParseNumber(name.substr(2), 0x10000);
      // Zero is rejected, and the clamp at 0x10000 makes any larger number fail the 0xFFFF check.
      if (!code || *code == 0 || *code > 0xFFFF) return false;
      KeyStruct scan;
      // virtualKey stays 0 for a scan-code event; Send uses only the code.
      scan.code = static_cast<int>(*code);
      scan.event = KeyStruct::kScanCode;
      Add(scan);
      return true;
    }
    return false;
  }

  void TypeCharacter(char32_t c) {
    std::optional<KeyMapping> mapping;
    if (IsAsciiLetterOrDigit(c)) mapping = m_keyboard.MapChar(c);
    // A layout with no key reports no mapping or key 0, and the character then goes out as Unicode
    // instead.
    if (!mapping || mapping->key == 0) {
      AddCharacter(c);
      return;
    }
    // e.g. a shiftState of 1 wraps the key in Shift down and Shift up; bits are pressed low to
    // high and released high to low.
    for (int i = 0; i < 3; ++i) {
      if (mapping->shiftState & (1 << i)) Add(KeyEvent(kModifierOrder[i], KeyStruct::kKeyDown));
    }
    PressKey(mapping->key);
    for (int i = 2; i >= 0; --i) {
      if (mapping->shiftState & (1 << i)) Add(KeyEvent(kModifierOrder[i], KeyStruct::kKeyUp));
    }
    // A character typed through a key also ends a pending prefix; one typed as Unicode leaves the
    // prefix held.
    ReleasePending();
  }

  void AddCharacter(char32_t c) {
    KeyStruct key;
    key.code = static_cast<int>(c);
    key.event = KeyStruct::kUnicode;
    Add(key);
  }

  void PressKey(VirtualKey key) { Add(KeyEvent(key, KeyStruct::kKeyDownUp)); }

  // The scan code is looked up at parse time, so a layout change after construction does not alter
  // the events.
  KeyStruct KeyEvent(VirtualKey virtualKey, int event) {
    KeyStruct key;
    key.virtualKey = virtualKey;
    key.code = m_keyboard.ScanCodeOf(virtualKey);
    key.event = event;
    return key;
  }

  // Releases only the modifiers present in m_pending; an empty list adds nothing.
  void ReleasePending() {
    for (VirtualKey key : kReleaseOrder) {
      if (std::find(m_pending.begin(), m_pending.end(), key) != m_pending.end()) {
        Add(KeyEvent(key, KeyStruct::kKeyUp));
      }
    }
    m_pending.clear();
  }

  // The first query for a key reads the keyboard's state and caches it; later queries see the
  // state as changed by FlipToggle.
  bool ToggleState(VirtualKey key) {
    auto it = m_toggles.find(key);
    if (it == m_toggles.end()) it = m_toggles.emplace(key, m_keyboard.IsToggled(key)).first;
    return it->second;
  }

  // Only the three toggle keys are tracked; any other key leaves the map alone.
  void FlipToggle(VirtualKey key) {
    if (key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL)
      m_toggles[key] = !ToggleState(key);
  }

  void Add(const KeyStruct& key) { m_keys.push_back(key); }

  Keyboard& m_keyboard;
  std::vector<KeyStruct>& m_keys;
  std::vector<VirtualKey> m_pending;  // modifiers of a prefix, in pressing order
  std::map<VirtualKey, bool> m_toggles;
};

// The whole text is parsed here; m_keys is fixed from then on and each Run replays it.
CKeystrokeEngine::CKeystrokeEngine(Keyboard& keyboard, std::u16string_view text)
    : m_keyboard(keyboard), m_text(text) {
  Parser(keyboard, m_keys).Parse(text);
}

// Released unconditionally, so neither a lock never unlocked, nor a run stopped mid-prefix, nor a
// Run never called leaves a modifier held.
CKeystrokeEngine::~CKeystrokeEngine() {
  m_keyboard.KeyUp(VK_CONTROL);
  m_keyboard.KeyUp(VK_MENU);
  m_keyboard.KeyUp(VK_SHIFT);
  m_keyboard.Finish();
}

// --- running ---------------------------------------------------------------------

struct CKeystrokeEngine::RunState {
  // Lock flags start false at each Run, so a lock from an earlier run does not carry over.
  bool shiftLocked = false;
  bool controlLocked = false;
  bool altLocked = false;
  // Counts down by one for every event sent, across all repeat rounds; reaching 0 ends the run,
  // and -1 marks a stop by keepGoing.
  long budget = kMaxEventsPerRun;
  const KeepGoing* keepGoing = nullptr;
};

bool CKeystrokeEngine::Run(const KeepGoing& keepGoing) {
  RunState state;
  // An empty function leaves the pointer null, so Send skips the check.
  if (keepGoing) state.keepGoing = &keepGoing;
  Play(0, m_keys.size(), state);
  // A stopped run used up its budget on the spot.
  return state.budget >= 0;
}

void CKeystrokeEngine::Play(std::size_t begin, std::size_t end, RunState& state) {
  // The budget is checked before each event, so nested repeats with kMaxRepeat counts still stop
  // after kMaxEventsPerRun events.
  for (std::size_t i = begin; i < end && state.budget > 0; ++i) {
    const KeyStruct& key = m_keys[i];
    if (key.kind == KeyStruct::kRepeatEnd) continue;  // one without its start
    if (key.kind != KeyStruct::kRepeatStart) {
      Send(key, state);
      continue;
    }
    // Finds the matching END_REPEAT by depth; if there is none, blockEnd reaches end and the block
    // runs to the end of the range.
    std::size_t blockEnd = i + 1;
    for (int depth = 1; blockEnd < end; ++blockEnd) {
      if (m_keys[blockEnd].kind == KeyStruct::kRepeatStart) ++depth;
      if (m_keys[blockEnd].kind == KeyStruct::kRepeatEnd && --depth == 0) break;
    }
    // A count of 0 plays nothing; e.g. {REPEAT 3}a{END_REPEAT} plays the events of "a" three
    // times.
    for (int round = 0; round < key.value && state.budget > 0; ++round)
      Play(i + 1, blockEnd, state);
    // Together with the loop's ++i, this steps past the END_REPEAT marker.
    i = blockEnd;
  }
}

void CKeystrokeEngine::Send(const KeyStruct& key, RunState& state) {
  // Checked before every event, delays included, so a stop takes effect at the next event.
  if (state.keepGoing != nullptr && !(*state.keepGoing)()) {
    state.budget = -1;  // ends every loop of Play
    return;
  }
  --state.budget;
  switch (key.kind) {
    case KeyStruct::kShiftLock:
      state.shiftLocked = true;
      break;
    case KeyStruct::kShiftUnlock:
      state.shiftLocked = false;
      break;
    case KeyStruct::kControlLock:
      state.controlLocked = true;
      break;
    case KeyStruct::kControlUnlock:
      state.controlLocked = false;
      break;
    case KeyStruct::kAltLock:
      state.altLocked = true;
      break;
    case KeyStruct::kAltUnlock:
      state.altLocked = false;
      break;
    // A delay is only a wait; it returns before the event switch, so no key is sent for it.
    case KeyStruct::kDelay:
      if (key.value > 0) m_keyboard.Delay(key.value);
      return;
    default:
      break;
  }
  // Suppresses only the key-ups of ordinary events while the matching lock is on; e.g. after
  // {SHIFT_LOCK}, a letter the layout types with Shift sends Shift down and the key but no Shift
  // up, while the unlock event's key-up still goes out.
  auto upAllowed = [&](int virtualKey) {
    if (key.kind != KeyStruct::kOrdinary) return true;
    return !((virtualKey == VK_CONTROL && state.controlLocked) ||
             (virtualKey == VK_MENU && state.altLocked) ||
             (virtualKey == VK_SHIFT && state.shiftLocked));
  };
  switch (key.event) {
    case KeyStruct::kKeyDown:
      m_keyboard.KeyDown(key.virtualKey);
      break;
    case KeyStruct::kKeyUp:
      if (upAllowed(key.virtualKey)) m_keyboard.KeyUp(key.virtualKey);
      break;
    case KeyStruct::kKeyDownUp:
      m_keyboard.KeyDown(key.virtualKey);
      if (upAllowed(key.virtualKey)) m_keyboard.KeyUp(key.virtualKey);
      break;
    case KeyStruct::kUnicode:
      m_keyboard.SendChar(static_cast<char32_t>(key.code));
      break;
    case KeyStruct::kScanCode:
      m_keyboard.SendScanCode(static_cast<std::uint16_t>(key.code));
      break;
    default:
      break;
  }
}

// --- key logger protection ----------------------------------------------------------

CKeyNoiseTarget::~CKeyNoiseTarget() = default;

// One random_device is shared by every source this returns; the mask keeps results in 0..32767.
RandomSource SystemRandomSource() {
  return [] {
    static std::random_device device;
    return static_cast<int>(device() & 0x7FFF);
  };
}

int RandomUpTo(const RandomSource& random, int n) {
  // Out-of-range draws are clamped; e.g. with n = 2, a draw of 16384 gives (65536 + 32767) / 65534
  // = 1 and 32767 gives 2, so results span 0..n inclusive.
  long long value = std::clamp(random(), 0, 32767);
  // MulDiv: value * n / 32767, rounded to the nearest integer.
  return static_cast<int>((2 * value * n + 32767) / (2 * 32767));
}

bool NoiseTimerFires(const RandomSource& random) {
  // 16383 of the 32768 possible values fire, just under one in two.
  return random() < 16383;
}

char32_t DrawNoiseCharacter(const RandomSource& random) {
  // c is 0..100: 0-34 gives lower case, 35-69 upper case, 70-89 a digit, and 90-100 a character
  // from space up.
  int c = RandomUpTo(random, 100);
  if (c <= 34) return U'a' + static_cast<char32_t>(RandomUpTo(random, 26));
  if (c <= 69) return U'A' + static_cast<char32_t>(RandomUpTo(random, 26));
  if (c <= 89) return U'0' + static_cast<char32_t>(RandomUpTo(random, 10));
  return U' ' + static_cast<char32_t>(RandomUpTo(random, 100));
}

int TypeKeyNoise(Keyboard& keyboard, CKeyNoiseTarget& target, const RandomSource& random) {
  // The receiving flag also turns away a nested call made while noise is being typed.
  if (target.IsReceivingNoise() || !target.CanReceiveNoise()) return 0;
  target.SetReceivingNoise(true);
  // One to three characters, since RandomUpTo(random, 2) gives 0..2.
  int count = 1 + RandomUpTo(random, 2);
  int typed = 0;
  for (; typed < count; ++typed) {
    // Re-checked before each character: a held modifier or a field that can no longer receive ends
    // the loop, and typed then counts only the characters already sent.
    if (keyboard.IsKeyDown(VK_MENU) || keyboard.IsKeyDown(VK_CONTROL) ||
        keyboard.IsKeyDown(VK_SHIFT) || !target.CanReceiveNoise()) {
      break;
    }
    char32_t c = DrawNoiseCharacter(random);
    std::u16string text;
    // A code point above U+FFFF is written as a surrogate pair, which the engine's parser joins
    // again.
    if (c >= 0x10000) {
      text = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
              static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    } else {
      text = {static_cast<char16_t>(c)};
    }
    // Announced before sending, so the field can tell the character apart when it arrives.
    target.ExpectNoise(c);
    {
      // The inner scope destroys the engine before ProcessPendingInput, so its modifier releases
      // and Finish happen before the field handles the input.
      CKeystrokeEngine engine(keyboard, text);
      engine.Run();
    }
    target.ProcessPendingInput();
  }
  // Cleared on every path that set it, the early break included.
  target.SetReceivingNoise(false);
  return typed;
}

}  // namespace quillock
