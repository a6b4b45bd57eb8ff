#pragma once
// The keystroke engine: turns a key-sequence text into key events and plays
// them into the input stream, where they reach the window with the focus.
//
// The syntax, read character by character:
//   - "{{}" and "{}}" type "{" and "}".
//   - Letters A-Z, a-z and digits 0-9 are typed through their key on the
//     active layout (with Shift, Control, Alt as the layout needs); a letter
//     or digit the layout has no key for is typed as a character. Every other
//     character is typed as a Unicode character.
//   - "{NAME}" or "{NAME argument}" is a named key or command (names in upper
//     case, at most 19 characters). An unknown name, a name without "}" or a
//     longer one types the "{" as a character and reading goes on after it.
//     Only DELAY and REPEAT use their argument.
//   - Prefixes ({SHIFT}, {CTRL}, {ALT}, {CTRL+ALT}, {CTRL+SHIFT}, {ALT+SHIFT},
//     {CTRL+ALT+SHIFT}) hold their modifiers until the next key typed through
//     a key (a letter, digit or named key); a new prefix, lock or toggle name
//     releases them first.
//   - {SHIFT_LOCK}..{SHIFT_UNLOCK} (and CTRL_, ALT_) hold a modifier; the
//     automatic releases of that modifier are not sent meanwhile.
//   - {CAPSLOCK_ON}, {CAPSLOCK_OFF}, {NUMLOCK_ON/OFF}, {SCROLLLOCK_ON/OFF}
//     press the toggle key only when its state differs from the one named.
//     The state is taken from the keyboard when the text is parsed and
//     followed through the presses the sequence itself makes.
//   - {DELAY n} waits n milliseconds; {U:n} types the character with code n;
//     {S:n} sends the hardware scan code n.
//   - {REPEAT n} ... {END_REPEAT} plays the enclosed events n times in all
//     (0 skips them; blocks nest; an END_REPEAT is implied at the end of the
//     text; without a usable count the block is played once). Counts above
//     kMaxRepeat are taken as kMaxRepeat, and one run sends at most
//     kMaxEventsPerRun events, so that no sequence can hold the keyboard for
//     hours.
// Whatever happened, the engine releases Control, Alt and Shift when it is
// destroyed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace quillock {

class CKeystrokeEngine {
 public:
  struct KeyStruct {
    enum Event { kKeyDown = 0, kKeyUp = 1, kKeyDownUp = 2, kUnicode = 3, kScanCode = 4 };
    enum Kind {
      kOrdinary = 0,
      kShiftLock = 1,
      kShiftUnlock = 2,
      kControlLock = 3,
      kControlUnlock = 4,
      kAltLock = 5,
      kAltUnlock = 6,
      kDelay = 7,
      kRepeatStart = 8,
      kRepeatEnd = 9,
    };
    int virtualKey = 0;  // Windows virtual key; 0 for character and scan-code events
    int code = 0;        // the character, the scan code, or the key's scan code
    int event = kKeyDownUp;
    int kind = kOrdinary;
    int value = 0;  // milliseconds of a delay, count of a repeat
    friend bool operator==(const KeyStruct&, const KeyStruct&) = default;
  };

  static constexpr int kMaxNameLength = 19;
  static constexpr int kMaxRepeat = 1000;
  static constexpr long kMaxEventsPerRun = 100000;

  // Parses the text at once; the keyboard is asked for the layout and the
  // toggle states now.
  CKeystrokeEngine(platform::Keyboard& keyboard, std::u16string_view text);
  // Releases Control, Alt and Shift and lets the keyboard finish.
  ~CKeystrokeEngine();
  CKeystrokeEngine(const CKeystrokeEngine&) = delete;
  CKeystrokeEngine& operator=(const CKeystrokeEngine&) = delete;

  // Asked before every event: false stops the run at once (the window the
  // keys were meant for is no longer the active one).
  using KeepGoing = std::function<bool()>;

  // Plays the events. Sending reports no failure, so this returns true
  // unless keepGoing stopped it; nothing more is sent then (the destructor
  // still releases the modifiers).
  bool Run(const KeepGoing& keepGoing = {});

  const std::u16string& GetText() const { return m_text; }
  const std::vector<KeyStruct>& GetKeys() const { return m_keys; }

 private:
  class Parser;
  struct RunState;
  void Play(std::size_t begin, std::size_t end, RunState& state);
  void Send(const KeyStruct& key, RunState& state);

  platform::Keyboard& m_keyboard;
  std::u16string m_text;
  std::vector<KeyStruct> m_keys;
};

// --- key logger protection ---------------------------------------------------

// Random integers from 0 to 32767.
using RandomSource = std::function<int()>;
// Draws from the operating system's random source: a predictable sequence
// would let a key logger tell the noise from the real keys.
RandomSource SystemRandomSource();
// An integer from 0 to n: MulDiv(random, n, 32767), rounded to nearest.
int RandomUpTo(const RandomSource& random, int n);
// Whether the field's 200 ms timer types noise this time (about one in two).
bool NoiseTimerFires(const RandomSource& random);
// One noise character: a lower-case letter, an upper-case letter, a digit or
// a character from 32 on, drawn as the protection does.
char32_t DrawNoiseCharacter(const RandomSource& random);

// What a password field offers to the noise typing.
class CKeyNoiseTarget {
 public:
  virtual ~CKeyNoiseTarget();
  // The field is visible and has the focus, its dialog is the foreground
  // window and the virtual keyboard is closed.
  virtual bool CanReceiveNoise() = 0;
  // While set, the field discards the characters that reach it.
  virtual bool IsReceivingNoise() const = 0;
  virtual void SetReceivingNoise(bool receiving) = 0;
  // The next character typed as noise, told before it is sent, so that a
  // field whose input arrives later (through the display server) can still
  // tell it from the user's keys.
  virtual void ExpectNoise(char32_t character) { (void)character; }
  // Handles the keyboard input waiting for the field.
  virtual void ProcessPendingInput() = 0;
};

// Types one to three noise characters into the field, each with a keystroke
// engine of its own; stops early when Alt, Control or Shift is held or the
// field can no longer receive. Returns how many were typed.
int TypeKeyNoise(platform::Keyboard& keyboard, CKeyNoiseTarget& target, const RandomSource& random);

}  // namespace quillock
