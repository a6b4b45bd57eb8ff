// The virtual keyboard: its layouts (compiled in, read from layout source
// text, or taken from the desktop's keyboard map), its keys and what pressing
// them types.
#include "tools/virtual_keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "framework/resources.h"
#include "platform/keymap.h"
#include "tools/keyboard_keys.h"
#include "tools/keyboard_layout.h"

namespace quillock {
namespace {

// A protected field: its text and caret, the selection given as a range.
class FakeField : public IKeyboardTarget {
 public:
  // The keyboard asks this before typing; the last editing test shows a disabled field receives
  // nothing.
  bool IsEnabled() const override { return enabled; }
  // Replaces the range from selStart to caret with the character, which needs selStart <= caret,
  // then collapses the selection just after it: "abcdef" with selStart 1 and caret 4, typing x,
  // gives "axef" with the caret at 2.
  void Insert(char16_t c) override {
    text.replace(selStart, caret - selStart, 1, c);
    caret = selStart + 1;
    selStart = caret;
  }
  // Deletes the selection if there is one, otherwise the character before the caret; at position 0
  // with no selection nothing changes.
  void DeleteBackward() override {
    if (selStart != caret) {
      text.erase(selStart, caret - selStart);
    } else if (caret > 0) {
      text.erase(--caret, 1);
    }
    // Collapsing to the smaller end leaves the caret where a deleted selection began.
    caret = selStart = std::min(selStart, caret);
  }
  // With a selection, an arrow only collapses it to its right or left end; otherwise the caret
  // moves one step, but never past either end of the text.
  void MoveCaret(bool right) override {
    if (selStart != caret) {
      caret = selStart = right ? caret : selStart;
    } else if (right && caret < text.size()) {
      selStart = ++caret;
    } else if (!right && caret > 0) {
      selStart = --caret;
    }
  }
  // Enter is only counted, so the test can see that it reached the field.
  void Enter() override { ++enters; }

  std::u16string text;
  size_t selStart = 0;
  size_t caret = 0;
  bool enabled = true;
  int enters = 0;
};

// Fixture: one keyboard and the fake field it types into; tests call Load first, apart from the
// one that checks a keyboard with no layout.
class KeyboardTest : public testing::Test {
 protected:
  void Load(int id) {
    // An ASSERT inside a void helper only returns from Load, so the test goes on after a failed
    // load; the id is streamed to name the failure.
    ASSERT_TRUE(m_keyboard.Layout().LoadResource(id)) << id;
    m_keyboard.SetTarget(&m_field);
  }
  // Presses the key of a scan code or a special key (first slot holding it).
  CVirtualKeyboard::Outcome Press(int content, bool physicalShift = false) {
    // Scan codes and special key constants are compared in the same value space of SlotContent; if
    // two slots hold the same content, the lower one is pressed.
    for (int slot = 0; slot < kKeyboardSlots; ++slot) {
      if (SlotContent(slot) == content) return m_keyboard.Press(slot, physicalShift);
    }
    // ADD_FAILURE records the miss without stopping the test, and kDone is returned so the caller
    // still gets an outcome.
    ADD_FAILURE() << "no slot holds " << content;
    return CVirtualKeyboard::Outcome::kDone;
  }

  CVirtualKeyboard m_keyboard;
  FakeField m_field;
};

// The characters a scan code should give at each level; 0 means that level gives nothing.
struct KeyCase {
  int scanCode;
  char16_t normal;
  char16_t shifted;
  char16_t altGr;
};

struct LayoutCase {
  const char* name;
  int id;
  std::vector<KeyCase> keys;
  // dead key, base, composed
  std::vector<std::tuple<char16_t, char16_t, char16_t>> compositions;
  // The total number of dead keys in the layout, which can be larger than the number of
  // compositions checked.
  size_t deadKeys;
};

class CompiledLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(CompiledLayouts, ParseWithTheirCharactersAndDeadKeys) {
  const LayoutCase& c = GetParam();
  CKeyboardLayout layout;
  // The argument is the layout's resource id, and Id reports it back once loaded.
  ASSERT_TRUE(layout.LoadResource(c.id));
  EXPECT_EQ(layout.Id(), c.id);
  for (const KeyCase& key : c.keys) {
    const CKey& k = layout.Key(key.scanCode);
    EXPECT_EQ(k.normal, key.normal) << std::hex << key.scanCode;
    EXPECT_EQ(k.shifted, key.shifted) << std::hex << key.scanCode;
    EXPECT_EQ(k.altGr, key.altGr) << std::hex << key.scanCode;
    // Every parsed key must leave its unused field at zero.
    EXPECT_EQ(k.unused, 0);
  }
  EXPECT_EQ(layout.DeadKeys().size(), c.deadKeys);
  for (const auto& [dead, base, composed] : c.compositions) {
    const CDeadKey* key = layout.FindDeadKey(dead);
    ASSERT_TRUE(key) << int(dead);
    EXPECT_EQ(key->Compose(base), composed) << int(dead) << " " << int(base);
  }
  // Every letter and digit key of the main block gives something.
  for (int sc : {0x02, 0x0B, 0x10, 0x19, 0x1E, 0x26, 0x2C, 0x32})
    EXPECT_NE(layout.Key(sc).normal, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, CompiledLayouts,
    testing::Values(
        LayoutCase{"English",
                   243,
                   {{0x02, u'1', u'!', 0},
                    {0x10, u'q', u'Q', 0},
                    {0x29, u'`', u'~', 0},
                    {0x2B, u'\\', u'|', 0},
                    {0x35, u'/', u'?', 0},
                    {0x39, u' ', u' ', 0}},
                   {},
                   0},
        LayoutCase{"German",
                   245,
                   {{0x15, u'z', u'Z', 0},
                    {0x2C, u'y', u'Y', 0},
                    {0x10, u'q', u'Q', u'@'},
                    {0x12, u'e', u'E', u'\u20ac'},
                    {0x0C, u'\u00df', u'?', u'\\'},
                    {0x0D, u'\u00b4', u'`', 0},
                    {0x29, u'^', u'\u00b0', 0},
                    {0x56, u'<', u'>', u'|'}},
                   {{u'\u00b4', u'e', u'\u00e9'},
                    {u'\u00b4', u'Y', u'\u00dd'},
                    {u'`', u'a', u'\u00e0'},
                    {u'^', u'U', u'\u00db'},
                    {u'\u00b4', u' ', u'\u00b4'}},
                   3},
        LayoutCase{"French",
                   247,
                   {{0x10, u'a', u'A', 0},
                    {0x02, u'&', u'1', 0},
                    {0x03, u'\u00e9', u'2', u'~'},
                    {0x0B, u'\u00e0', u'0', u'@'},
                    {0x1A, u'^', u'\u00a8', 0},
                    {0x29, u'\u00b2', 0, 0}},
                   {{u'^', u'o', u'\u00f4'}, {u'\u00a8', u'y', u'\u00ff'}, {u'~', u'n', u'\u00f1'}},
                   4},
        LayoutCase{"Italian",
                   250,
                   {{0x0D, u'\u00ec', u'^', 0},
                    {0x1A, u'\u00e8', u'\u00e9', u'['},
                    {0x27, u'\u00f2', u'\u00e7', u'@'},
                    {0x29, u'\\', u'|', 0}},
                   {},
                   0},
        LayoutCase{
            "Spanish",
            248,
            {{0x27, u'\u00f1', u'\u00d1', 0},
             {0x28, u'\u00b4', u'\u00a8', u'{'},
             {0x0D, u'\u00a1', u'\u00bf', 0},
             {0x03, u'2', u'"', u'@'}},
            {{u'\u00b4', u'a', u'\u00e1'}, {u'`', u'E', u'\u00c8'}, {u'\u00a8', u'u', u'\u00fc'}},
            4},
        // Stored, though the menu does not offer it.
        LayoutCase{"Russian",
                   252,
                   {{0x10, u'\u0439', u'\u0419', 0},
                    {0x29, u'\u0451', u'\u0401', 0},
                    {0x04, u'3', u'\u2116', 0},
                    {0x35, u'.', u',', 0}},
                   {},
                   0}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(KeyboardLayouts, FilesAreUtf16WithByteOrderMarkAndOfferedInMenuOrder) {
  // Each file under keyboard/ must begin with the UTF-16 little-endian byte order mark and have an
  // even byte count.
  for (std::string_view path : ListResources()) {
    if (!path.starts_with("keyboard/")) continue;
    const std::string_view bytes = *FindResource(path);
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE")) << path;
    EXPECT_EQ(bytes.size() % 2, 0u) << path;
  }
  std::vector<int> ids;
  for (const OfferedLayout& layout : CKeyboardLayout::Offered()) ids.push_back(layout.id);
  // The menu starts with 0 and leaves out 252, which still loads as a compiled layout.
  EXPECT_EQ(ids, (std::vector<int>{0, 243, 245, 247, 250, 248}));
  EXPECT_EQ(CKeyboardLayout::FindOffered(252), nullptr);

  CKeyboardLayout layout;
  ASSERT_TRUE(layout.LoadResource(245));
  // Loading an unknown id fails and clears the layout: even after 245 loaded, the id goes back to
  // kNoLayout, keys are blank and there are no dead keys.
  EXPECT_FALSE(layout.LoadResource(249));
  EXPECT_EQ(layout.Id(), CKeyboardLayout::kNoLayout);
  EXPECT_EQ(layout.Key(0x10).normal, 0);
  EXPECT_TRUE(layout.DeadKeys().empty());
}

TEST(KeyboardLayouts, ReaderSkipsWhatItCannotUse) {
  CKeyboardLayout layout;
  // The second argument is the id the layout reports; the text mixes rows the reader can use with
  // rows it has to skip.
  layout.LoadText(
      u"KBD\tx\t\"y\"\r\n"
      u"SHIFTSTATE\r\n"
      u"0 //Column 4\r\n"
      u"1\r\n"
      u"3\t;a state that only takes up a column\r\n"
      u"6\r\n"
      u"layout\t\t;lower case works too\r\n"
      u"10\tQ\t\t1\t0071\t0051\t-1\t0040\r\n"
      u"11\tW\t1\tw\tW\t%%\r\n"              // one field short of the AltGr column: skipped
      u"12\tE\t1\tabc\t0045@\t-1\t00e9\r\n"  // 3 characters give nothing
      u"100\tX\t0\t0078\t0058\t-1\t-1\r\n"   // beyond 255
      u"zz\tnot a number\r\n"
      u"DEADKEY\t005e\r\n"
      u"0061\t00e2\r\n"
      u"0065\r\n"
      u"0020\t005e\r\n"
      u"KEYNAME_DEAD\r\n"
      u"005e\t\"CIRCUMFLEX\"\r\n"
      u"DEADKEY 0000\r\n"
      u"0061\t0062\r\n",
      77);
  EXPECT_EQ(layout.Id(), 77);
  // Row 10 is read in hex and lands on scan code 0x10; its normal, shifted and AltGr characters
  // come from 0071, 0051 and 0040, and the -1 between them is passed over.
  EXPECT_EQ(layout.Key(0x10).normal, u'q');
  EXPECT_EQ(layout.Key(0x10).shifted, u'Q');
  EXPECT_EQ(layout.Key(0x10).altGr, u'@');
  // Row 11 is dropped as a whole.
  EXPECT_EQ(layout.Key(0x11).normal, 0);
  // In row 12 only the bad field "abc" gives 0; the row's other fields are still taken, "0045@" as
  // its leading hex.
  EXPECT_EQ(layout.Key(0x12).normal, 0);
  EXPECT_EQ(layout.Key(0x12).shifted, u'E');
  EXPECT_EQ(layout.Key(0x12).altGr, u'\u00e9');
  // Only one dead key survives: the second DEADKEY block adds none, and the one-field line "0065"
  // adds no composition.
  ASSERT_EQ(layout.DeadKeys().size(), 1u);
  const CDeadKey& dead = layout.DeadKeys()[0];
  EXPECT_EQ(dead.character, u'^');
  EXPECT_EQ(dead.compositions,
            (std::vector<std::pair<char16_t, char16_t>>{{u'a', u'\u00e2'}, {u' ', u'^'}}));
}

// A keyboard map of two keys: A (dead acute at AltGr... not taken) and a
// dead circumflex on the key of scan 1Ah.
class FakeKeymap : public platform::Keymap {
 public:
  // Scan 1E gives a, A and æ; 1A gives a dead ^ (symbol 1) at normal and a dead ~ (symbol 2) at
  // AltGr; 1B gives a character beyond 16 bits; anything else gives an empty symbol.
  platform::KeySymbol Translate(uint16_t sc, platform::KeyLevel level) const override {
    using platform::KeyLevel;
    if (sc == 0x1E) {
      if (level == KeyLevel::kAltGr) return {U'\u00e6', false, 0};
      return {level == KeyLevel::kShift ? U'A' : U'a', false, 0};
    }
    if (sc == 0x1A && level == KeyLevel::kNormal) return {U'^', true, 1};
    if (sc == 0x1A && level == KeyLevel::kAltGr) return {U'~', true, 2};
    if (sc == 0x1B && level == KeyLevel::kNormal) return {U'\U0001F600', false, 0};
    return {};
  }
  bool IsLetterKey(uint16_t sc) const override { return sc == 0x1E; }
  char32_t Compose(const platform::KeySymbol& dead, uint16_t sc,
                   platform::KeyLevel level) const override {
    // Only dead symbol 1 on key 1E composes, giving â or, with Shift, Â.
    if (dead.symbol != 1 || sc != 0x1E) return 0;
    return level == platform::KeyLevel::kShift ? U'\u00c2' : U'\u00e2';
  }
};

TEST(KeyboardLayouts, SystemLayoutComesFromTheKeymap) {
  CKeyboardLayout layout;
  FakeKeymap keymap;
  // For kSystemLayout the keys are built by asking the given keymap for each scan code and level.
  ASSERT_TRUE(layout.Load(CKeyboardLayout::kSystemLayout, &keymap));
  EXPECT_EQ(layout.Id(), CKeyboardLayout::kSystemLayout);
  EXPECT_EQ(layout.Key(0x1E).normal, u'a');
  EXPECT_EQ(layout.Key(0x1E).shifted, u'A');
  EXPECT_EQ(layout.Key(0x1E).altGr, u'\u00e6');
  EXPECT_EQ(layout.Key(0x1A).normal, u'^');
  EXPECT_EQ(layout.Key(0x1A).altGr, 0);   // dead keys at AltGr are not taken
  EXPECT_EQ(layout.Key(0x1B).normal, 0);  // beyond the 16-bit characters
  ASSERT_EQ(layout.DeadKeys().size(), 1u);
  // The compositions come from Compose on the letter key at normal and then shifted level; the
  // dead ~ at AltGr is not taken, so there is no second dead key.
  EXPECT_EQ(layout.DeadKeys()[0].compositions,
            (std::vector<std::pair<char16_t, char16_t>>{{u'a', u'\u00e2'}, {u'A', u'\u00c2'}}));
  // Without a keymap the system layout is blank.
  ASSERT_TRUE(layout.Load(CKeyboardLayout::kSystemLayout, nullptr));
  EXPECT_EQ(layout.Key(0x1E).normal, 0);
}

// Slots are numbered 15 to a row, so row r begins at slot 15 × r, as in 4 * 15 + 3 below.
TEST(KeyboardKeys, SlotsAndTheirRectangles) {
  // Row 0: 13 slots of 16 pixels from x = 1, then Backspace 29 wide.
  EXPECT_EQ(SlotContent(0), 0x29);
  EXPECT_EQ(SlotContent(13), kKeyBackspace);
  // Backspace starts at 1 + 13 × 16 = 209; its right edge 237 is 209 + 29 less one pixel of gap,
  // just as each 16-pixel slot spans 1 to 16 with its right edge left out.
  const KeyRect backspace = *SlotRect(13);
  EXPECT_EQ(backspace.left, 209);
  EXPECT_EQ(backspace.right, 237);
  EXPECT_EQ(backspace.top, 1);
  EXPECT_EQ(backspace.bottom, 16);
  // Row 0 has nothing after Backspace, so slot 14 has no rectangle.
  EXPECT_FALSE(SlotRect(14).has_value());
  // Row 4: Space is 117 wide after three slots of 20.
  const KeyRect space = *SlotRect(4 * 15 + 3);
  // 61 is 1 + 3 × 20, and the right edge 177 is 61 + 117 less one.
  EXPECT_EQ(space.left, 61);
  EXPECT_EQ(space.right, 177);
  EXPECT_EQ(SlotContent(4 * 15 + 3), kKeySpace);
  // The right and bottom edges are outside; the gaps between keys belong to none.
  EXPECT_EQ(SlotAt(1, 1), 0);
  // x 16 is slot 0's right edge, outside the key, and 17 is where slot 1 begins; y 16 and 17 work
  // the same way between rows 0 and 1.
  EXPECT_EQ(SlotAt(16, 1), -1);
  EXPECT_EQ(SlotAt(17, 1), 1);
  EXPECT_EQ(SlotAt(1, 16), -1);
  EXPECT_EQ(SlotAt(1, 17), 15);
  EXPECT_EQ(SlotAt(0, 0), -1);
  // Scan code 0x56 sits in the second slot of row 3.
  EXPECT_EQ(SlotOfScanCode(0x56), 3 * 15 + 1);
  // The second argument picks the shifted character; slots with no accented character, such as the
  // digit row or 0x35, give 0.
  EXPECT_EQ(AccentedCharacter(SlotOfScanCode(0x10), true), u'\u00c0');
  EXPECT_EQ(AccentedCharacter(SlotOfScanCode(0x34), false), u'\u00b5');
  EXPECT_EQ(AccentedCharacter(SlotOfScanCode(0x35), false), 0);
  EXPECT_EQ(AccentedCharacter(SlotOfScanCode(0x02), false), 0);
}

TEST_F(KeyboardTest, GermanDeadKeyComposesOrTypesTheAccent) {
  Load(245);
  // The dead key types nothing and is held pending.
  Press(0x0D);
  EXPECT_EQ(m_keyboard.PendingDeadKey(), u'\u00b4');
  EXPECT_EQ(m_field.text, u"");
  // While it is pending the keys show their compositions, others nothing.
  EXPECT_EQ(m_keyboard.LabelOf(SlotOfScanCode(0x1E)), u'\u00e1');
  EXPECT_EQ(m_keyboard.LabelOf(SlotOfScanCode(0x12)), u'\u00e9');
  // A key the pending accent cannot compose with is shown blank.
  EXPECT_EQ(m_keyboard.LabelOf(SlotOfScanCode(0x2D)), 0);
  Press(0x12);
  EXPECT_EQ(m_field.text, u"\u00e9");
  // A dead key followed by a key it cannot compose with types the accent and then that key's own
  // character, "´x".
  Press(0x0D);
  Press(0x2D);
  EXPECT_EQ(m_field.text, u"\u00e9\u00b4x");
  Press(0x0D);
  // Space after a dead key types the accent itself and clears the pending key.
  Press(kKeySpace);
  EXPECT_EQ(m_field.text, u"\u00e9\u00b4x\u00b4");
  EXPECT_EQ(m_keyboard.PendingDeadKey(), 0);
}

TEST_F(KeyboardTest, ShiftIsOneShotCapsLockStays) {
  Load(243);
  // Caps Lock raises every key to its shifted character here, the digit row too, so 1 types "!".
  Press(kKeyCapsLock);
  Press(0x02);
  EXPECT_EQ(m_field.text, u"!");
  Press(0x10);
  EXPECT_EQ(m_field.text, u"!Q");
  Press(kKeyCapsLock);
  // Shift holds for one key only: the first Q is shifted and the second is not.
  Press(kKeyShift);
  EXPECT_TRUE(m_keyboard.IsOn(CVirtualKeyboard::kShift));
  Press(0x10);
  Press(0x10);
  EXPECT_EQ(m_field.text, u"!QQq");
  // A physical Shift presses the key under the pointer with Shift on.
  Press(0x11, true);
  EXPECT_EQ(m_field.text, u"!QQqW");
  EXPECT_FALSE(m_keyboard.IsOn(CVirtualKeyboard::kShift));
}

TEST_F(KeyboardTest, AccentedCharactersAndAltGr) {
  Load(245);
  // Accented mode with Shift gives À from key 0x10, and the mode ends after that one key.
  Press(kKeyAccented);
  Press(kKeyShift);
  Press(0x10);
  EXPECT_EQ(m_field.text, u"\u00c0");
  EXPECT_FALSE(m_keyboard.IsOn(CVirtualKeyboard::kAccented));
  // The digit row gives nothing in accented mode.
  Press(kKeyAccented);
  // The digit key has no accented character, so nothing is typed, yet the mode is still used up.
  Press(0x02);
  EXPECT_EQ(m_field.text, u"\u00c0");
  EXPECT_FALSE(m_keyboard.IsOn(CVirtualKeyboard::kAccented));
  Press(kKeyAltGr);
  // AltGr then the E key gives the euro sign from the German layout.
  Press(0x12);
  EXPECT_EQ(m_field.text, u"\u00c0\u20ac");
}

TEST_F(KeyboardTest, EditingKeys) {
  Load(243);
  m_field.text = u"abcdef";
  m_field.selStart = 1;
  m_field.caret = 4;
  // In the English layout 0x2D is x.
  Press(0x2D);  // replaces the three selected characters
  EXPECT_EQ(m_field.text, u"axef");
  EXPECT_EQ(m_field.caret, 2u);
  Press(kKeyLeft);
  Press(kKeyLeft);
  // After two presses of Left the caret is at 0, so Backspace does nothing.
  Press(kKeyBackspace);  // at position 0: nothing
  EXPECT_EQ(m_field.text, u"axef");
  Press(kKeyRight);
  Press(kKeyBackspace);
  EXPECT_EQ(m_field.text, u"xef");
  Press(kKeyEnter);
  EXPECT_EQ(m_field.enters, 1);
  // Tab never reaches the field; its outcome tells the caller to move the focus, backwards with
  // Shift, and the Shift is used up.
  EXPECT_EQ(Press(kKeyTab), CVirtualKeyboard::Outcome::kTab);
  Press(kKeyShift);
  EXPECT_EQ(Press(kKeyTab), CVirtualKeyboard::Outcome::kTabBackward);
  EXPECT_FALSE(m_keyboard.IsOn(CVirtualKeyboard::kShift));
  // A disabled field takes nothing.
  m_field.enabled = false;
  // With the field disabled, the Shift and key presses type nothing.
  Press(kKeyShift);
  Press(0x1E);
  EXPECT_EQ(m_field.text, u"xef");
}

TEST_F(KeyboardTest, WithoutALayoutTheKeysAreBlank) {
  // No layout is loaded: letter keys are blank and Shift is still used up, but Space types a blank
  // without any layout.
  m_keyboard.SetTarget(&m_field);
  Press(kKeyShift);
  Press(0x1E);
  EXPECT_EQ(m_field.text, u"");
  EXPECT_FALSE(m_keyboard.IsOn(CVirtualKeyboard::kShift));
  Press(kKeySpace);
  EXPECT_EQ(m_field.text, u" ");
}

}  // namespace
}  // namespace quillock
