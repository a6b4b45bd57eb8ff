// The desktop's keyboard map: compiled by xkbcommon from the names the X
// server publishes, with dead keys composed through the locale's table.
#include "platform/x11/x11_keymap.h"

#include <gtest/gtest.h>

#include "platform/x11/x11_connection.h"

namespace quillock::platform {
namespace {

constexpr uint16_t kKeyE = 0x12;
constexpr uint16_t kKeyA = 0x1E;

// Builds the German pc105 keymap in group 0 and hands it the en_US.UTF-8 locale, whose compose
// table the dead-key test relies on.
std::unique_ptr<Keymap> German() {
  return MakeXkbKeymap({"evdev", "pc105", "de", "", ""}, 0, "en_US.UTF-8");
}

TEST(X11Keymap, LevelsOfAGermanMap) {
  const std::unique_ptr<Keymap> keymap = German();
  ASSERT_TRUE(keymap);
  const struct {
    uint16_t scanCode;
    KeyLevel level;
    char32_t character;
  } cases[] = {
      {0x15, KeyLevel::kNormal, U'z'},  {0x2C, KeyLevel::kNormal, U'y'},
      {0x2C, KeyLevel::kShift, U'Y'},   {0x10, KeyLevel::kAltGr, U'@'},
      {kKeyE, KeyLevel::kAltGr, U'€'},  {0x03, KeyLevel::kShift, U'"'},
      {0x0C, KeyLevel::kNormal, U'ß'},  {0x56, KeyLevel::kNormal, U'<'},
      {0x39, KeyLevel::kNormal, U' '},  {0x01, KeyLevel::kNormal, U'\x1b'},
      {0xF0, KeyLevel::kNormal, U'\0'},
  };
  // Each case is a scan code read at one level; the last one, 0xF0, carries no character, so
  // Translate is expected to give U'\0' there, and no case may come back as a dead key.
  for (const auto& c : cases) {
    const KeySymbol symbol = keymap->Translate(c.scanCode, c.level);
    // std::hex makes a failing case print its scan code in the same hex form as the table.
    EXPECT_EQ(symbol.character, c.character) << std::hex << c.scanCode;
    EXPECT_FALSE(symbol.dead);
  }
  EXPECT_TRUE(keymap->IsLetterKey(kKeyA));
  EXPECT_TRUE(keymap->IsLetterKey(0x2C));
  EXPECT_FALSE(keymap->IsLetterKey(0x02));
  // Umlauts such as ö count as characters but not as letter keys, so IsLetterKey is expected to be
  // false here.
  EXPECT_FALSE(keymap->IsLetterKey(0x27));  // ö
}

TEST(X11Keymap, DeadKeysShowTheirAccentAndCompose) {
  const std::unique_ptr<Keymap> keymap = German();
  ASSERT_TRUE(keymap);
  // On the German map this key at the normal level is a dead acute: it reports the accent itself
  // as its character.
  const KeySymbol acute = keymap->Translate(0x0D, KeyLevel::kNormal);
  ASSERT_TRUE(acute.dead);
  EXPECT_EQ(acute.character, U'\u00b4');
  EXPECT_EQ(keymap->Compose(acute, kKeyE, KeyLevel::kNormal), U'é');
  EXPECT_EQ(keymap->Compose(acute, kKeyE, KeyLevel::kShift), U'É');
  // An accent with no composed form for the key gives U'\0', not the plain letter.
  EXPECT_EQ(keymap->Compose(acute, 0x2D, KeyLevel::kNormal), U'\0');  // x
  const KeySymbol circumflex = keymap->Translate(0x29, KeyLevel::kNormal);
  ASSERT_TRUE(circumflex.dead);
  EXPECT_EQ(circumflex.character, U'^');
  EXPECT_EQ(keymap->Compose(circumflex, 0x18, KeyLevel::kNormal), U'ô');
  // Not a dead key: nothing composes.
  EXPECT_EQ(keymap->Compose(keymap->Translate(kKeyA, KeyLevel::kNormal), kKeyE, KeyLevel::kNormal),
            U'\0');
}

TEST(X11Keymap, GroupPicksTheLayoutOfAListAndUnknownLayoutsFail) {
  // The group indexes the comma list of layouts: group 1 is "de", where 0x15 types z, and group 0
  // is "us", where it types y.
  const std::unique_ptr<Keymap> second = MakeXkbKeymap({"evdev", "pc105", "us,de", "", ""}, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Translate(0x15, KeyLevel::kNormal).character, U'z');
  const std::unique_ptr<Keymap> first = MakeXkbKeymap({"evdev", "pc105", "us,de", "", ""}, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Translate(0x15, KeyLevel::kNormal).character, U'y');
  EXPECT_EQ(MakeXkbKeymap({"evdev", "pc105", "no-such-layout", "", ""}), nullptr);
}

TEST(X11Keymap, TheServersMapIsRead) {
  X11Connection connection;
  const std::optional<XkbNames> names = ReadXkbNames(connection.Display());
  ASSERT_TRUE(names);
  EXPECT_FALSE(names->rules.empty());
  const std::unique_ptr<Keymap> keymap = ReadDisplayKeymap();
  ASSERT_TRUE(keymap);
  // Whatever the layout, the space bar types a space.
  EXPECT_EQ(keymap->Translate(0x39, KeyLevel::kNormal).character, U' ');
  // A display name with no server behind it makes ReadDisplayKeymap return nullptr.
  EXPECT_EQ(ReadDisplayKeymap(":4711"), nullptr);
}

}  // namespace
}  // namespace quillock::platform
