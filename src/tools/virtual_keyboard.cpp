/*
 * Press maps a slot to its content. Toggle keys flip bits of m_states, the caret, Enter and
 * Backspace keys act on the target, Tab is handed back to the window, and characters go through
 * Type, which holds a dead key in m_pending until the next character. Each character press ends by
 * clearing Shift, AltGr and accented while leaving Caps Lock on.
 */
#include "tools/virtual_keyboard.h"

#include "tools/keyboard_keys.h"

namespace quillock {

char16_t CVirtualKeyboard::CharacterOf(int scanCode) const {
  if (scanCode < 0 || scanCode > CKeyboardLayout::kMaxScanCode) return 0;
  // Caps Lock counts as Shift for every key, digits included, and the accented state takes
  // precedence over AltGr.
  const bool shifted = IsOn(kShift) || IsOn(kCapsLock);
  if (IsOn(kAccented)) return AccentedCharacter(SlotOfScanCode(scanCode), shifted);
  const CKey& key = m_layout.Key(scanCode);
  if (IsOn(kAltGr)) return key.altGr;
  return shifted ? key.shifted : key.normal;
}

char16_t CVirtualKeyboard::LabelOf(int slot) const {
  const int content = SlotContent(slot);
  if (content <= 0) return 0;
  const char16_t c = CharacterOf(content);
  // While a dead key is pending, a key whose character does not compose with it shows nothing.
  if (m_pending == 0 || c == 0) return c;
  const CDeadKey* dead = m_layout.FindDeadKey(m_pending);
  return dead ? dead->Compose(c) : 0;
}

CVirtualKeyboard::Outcome CVirtualKeyboard::Press(int slot, bool byPhysicalShift) {
  if (slot < 0 || slot >= kKeyboardSlots) return Outcome::kDone;
  // Shift is set before the switch, so a character key below is read shifted.
  if (byPhysicalShift) m_states |= kShift;
  const int content = SlotContent(slot);
  char16_t c = 0;
  switch (content) {
    case kKeyAccented:
      m_states ^= kAccented;
      return Outcome::kDone;
    case kKeyAltGr:
      m_states ^= kAltGr;
      return Outcome::kDone;
    case kKeyCapsLock:
      m_states ^= kCapsLock;
      return Outcome::kDone;
    case kKeyShift:
      m_states ^= kShift;
      return Outcome::kDone;
    case kKeyLeft:
    case kKeyRight:
      if (m_target) m_target->MoveCaret(content == kKeyRight);
      ClearOneShotStates();
      return Outcome::kDone;
    // Enter leaves the one-shot states as they are.
    case kKeyEnter:
      if (m_target) m_target->Enter();
      return Outcome::kDone;
    case kKeyTab: {
      // Shift applies to this one press, as it does to a character.
      const Outcome outcome = IsOn(kShift) ? Outcome::kTabBackward : Outcome::kTab;
      ClearOneShotStates();
      return outcome;
    }
    case kKeyBackspace:
      if (m_target && m_target->IsEnabled()) m_target->DeleteBackward();
      ClearOneShotStates();
      return Outcome::kDone;
    // Space goes through Type so that it completes a pending dead key. Unless the layout composes
    // the two, the dead character is inserted alone.
    case kKeySpace:
      c = u' ';
      break;
    case kKeyNothing:
      ClearOneShotStates();
      return Outcome::kDone;
    default:
      c = CharacterOf(content);
      if (c == 0) {
        ClearOneShotStates();
        return Outcome::kDone;
      }
      break;
  }
  Type(c);
  return Outcome::kDone;
}

void CVirtualKeyboard::Type(char16_t c) {
  if (m_pending != 0) {
    const CDeadKey* dead = m_layout.FindDeadKey(m_pending);
    const char16_t composed = dead ? dead->Compose(c) : 0;
    if (composed != 0) {
      Insert(composed);
    } else {
      // With no composition both characters go in, so a pending '^' then 'x' gives "^x"; a space
      // adds nothing after the dead character.
      Insert(m_pending);
      if (c != u' ') Insert(c);
    }
    m_pending = 0;
  } else if (m_layout.FindDeadKey(c)) {
    m_pending = c;
  } else {
    Insert(c);
  }
  ClearOneShotStates();
}

void CVirtualKeyboard::Insert(char16_t character) {
  // With no target, or a disabled one, the character is dropped, though Type still clears the
  // pending key.
  if (m_target && m_target->IsEnabled()) m_target->Insert(character);
}

}  // namespace quillock
