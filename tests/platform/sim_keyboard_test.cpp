/*
 * Tests of the simulated keyboard. Every key event, sent character, scan code and delay lands in a
 * textual transcript, and key presses that make characters build the typed text. MapChar gives
 * US-layout characters their key and shift state. Caps Lock flips on key-down, and Shift reverses
 * it for letters only.
 */
#include "platform/sim/sim_keyboard.h"

#include <gtest/gtest.h>

namespace quillock::platform {
namespace {

// A full press, down then up, so the key is no longer held afterwards.
void Press(SimKeyboard& keyboard, VirtualKey key) {
  keyboard.KeyDown(key);
  keyboard.KeyUp(key);
}

TEST(SimKeyboard, RecordsEveryEvent) {
  SimKeyboard keyboard;
  keyboard.KeyDown(VK_SHIFT);
  Press(keyboard, 'A');
  keyboard.KeyUp(VK_SHIFT);
  keyboard.SendChar(U'\u20AC');
  keyboard.SendScanCode(30);
  keyboard.Delay(500);
  // SendChar types the euro sign directly, so it shows UTF-8 quoted in the transcript and in
  // TypedText although no key maps to it.
  EXPECT_EQ(keyboard.Transcript(), "+Shift +A -A -Shift '\xE2\x82\xAC' scan:30 delay:500");
  EXPECT_EQ(keyboard.TypedText(), u"A\u20AC");
  EXPECT_TRUE(keyboard.PressedKeys().empty());
}

TEST(SimKeyboard, MapsCharactersOfTheUsLayout) {
  SimKeyboard keyboard;
  struct Case {
    char32_t character;
    KeyMapping mapping;
  };
  for (const Case& c : {Case{U'a', {VK_A, 0}}, Case{U'Z', {'Z', kShiftState}}, Case{U'7', {'7', 0}},
                        Case{U'&', {'7', kShiftState}}, Case{U':', {VK_OEM_1, kShiftState}}}) {
    EXPECT_EQ(keyboard.MapChar(c.character), c.mapping) << static_cast<int>(c.character);
  }
  EXPECT_EQ(keyboard.MapChar(U'\u20AC'), std::nullopt);
  // Clearing a mapping removes even a letter the layout has.
  keyboard.SetMapping(U'q', std::nullopt);
  EXPECT_EQ(keyboard.MapChar(U'q'), std::nullopt);
}

TEST(SimKeyboard, ToggleKeysSwitchOnKeyDown) {
  SimKeyboard keyboard;
  EXPECT_FALSE(keyboard.IsToggled(VK_CAPITAL));
  Press(keyboard, VK_CAPITAL);
  EXPECT_TRUE(keyboard.IsToggled(VK_CAPITAL));
  Press(keyboard, 'A');  // Caps Lock turns the letter to upper case
  keyboard.KeyDown(VK_SHIFT);
  Press(keyboard, 'B');  // and Shift back to lower case
  Press(keyboard, '1');  // digits stay what they are
  keyboard.KeyUp(VK_SHIFT);
  EXPECT_EQ(keyboard.TypedText(), u"Ab!");
  Press(keyboard, VK_CAPITAL);
  EXPECT_FALSE(keyboard.IsToggled(VK_CAPITAL));
}

TEST(SimKeyboard, ShortcutsTypeNothing) {
  SimKeyboard keyboard;
  keyboard.KeyDown(VK_CONTROL);
  Press(keyboard, 'V');
  EXPECT_TRUE(keyboard.IsKeyDown(VK_CONTROL));
  keyboard.KeyUp(VK_CONTROL);
  EXPECT_FALSE(keyboard.IsKeyDown(VK_CONTROL));
  Press(keyboard, 'V');
  // Only the press after Control is released types, in lower case.
  EXPECT_EQ(keyboard.TypedText(), u"v");
}

}  // namespace
}  // namespace quillock::platform
