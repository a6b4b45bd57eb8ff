#pragma once
// CVirtualKeyboard: the keyboard control without its window. It holds the
// layout, the states of the toggle keys and the pending dead key, and turns
// a press on a slot into operations on the field it types into. Characters go
// to the field's own text; nothing passes through the system's keyboard input.
#include <cstdint>

#include "tools/keyboard_layout.h"

namespace quillock {

// The protected field the keyboard types into.
class IKeyboardTarget {
 public:
  virtual ~IKeyboardTarget() = default;
  virtual bool IsEnabled() const = 0;
  // Replaces the selection by the character; the caret goes after it.
  virtual void Insert(char16_t character) = 0;
  // Deletes the selection, or the character before the caret.
  virtual void DeleteBackward() = 0;
  // A selection collapses to its start (left) or end (right); a caret moves
  // one character.
  virtual void MoveCaret(bool right) = 0;
  // Sends the OK command to the field's dialog.
  virtual void Enter() = 0;
};

class CVirtualKeyboard {
 public:
  // State bits.
  enum State : uint32_t {
    kShift = 1,
    kCapsLock = 2,
    kAltGr = 4,
    kAccented = 8,
  };
  // What a press asks of the keyboard's window.
  enum class Outcome { kDone, kTab, kTabBackward };

  CKeyboardLayout& Layout() { return m_layout; }
  const CKeyboardLayout& Layout() const { return m_layout; }
  void SetTarget(IKeyboardTarget* target) { m_target = target; }
  IKeyboardTarget* Target() const { return m_target; }

  uint32_t States() const { return m_states; }
  bool IsOn(State state) const { return (m_states & state) != 0; }
  char16_t PendingDeadKey() const { return m_pending; }

  // The character of a scan code in the current states (0: none).
  char16_t CharacterOf(int scanCode) const;
  // What the slot shows: its character, or while a dead key is pending the
  // composition with it (0: nothing).
  char16_t LabelOf(int slot) const;

  // Presses the key of a slot (-1: none). byPhysicalShift: the physical
  // Shift key pressed it, which switches the Shift state on first.
  Outcome Press(int slot, bool byPhysicalShift = false);
  // Shift, AltGr and accented characters off; Caps Lock stays.
  void ClearOneShotStates() { m_states &= kCapsLock; }
  // A new layout drops a pending dead key.
  void ResetPending() { m_pending = 0; }

 private:
  void Type(char16_t character);
  void Insert(char16_t character);

  CKeyboardLayout m_layout;
  IKeyboardTarget* m_target = nullptr;
  uint32_t m_states = 0;
  char16_t m_pending = 0;
};

}  // namespace quillock
