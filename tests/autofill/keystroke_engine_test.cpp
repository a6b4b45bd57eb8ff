/*
 * Tests the engine that turns a key sequence text into keyboard events, and the key noise helpers,
 * against a simulated keyboard that records a transcript. Play runs a sequence on a fresh engine
 * and strips the closing modifier release, so most cases compare only the events the text itself
 * produced. The parameterised cases cover the syntax. The single tests cover the parsed event
 * list, toggles, layouts, release on destruction, stopping a run and the repeat limits. The noise
 * tests feed the random source fixed draws, so each drawn count and character can be traced.
 */
#include "autofill/keystroke_engine.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"

namespace quillock {
namespace {

using namespace platform;
using KeyStruct = CKeystrokeEngine::KeyStruct;

// The transcript the engine leaves at the end of every run, even when no modifier was held. A
// sequence that sends nothing, such as {CAPSLOCK_OFF} with Caps Lock already off, leaves only
// this.
constexpr const char* kFinalRelease = "-Ctrl -Alt -Shift";

// Runs a sequence on a fresh engine and returns what reached the keyboard
// before the engine's final release of the modifiers (checked here too).
std::string Play(SimKeyboard& keyboard, std::u16string_view text) {
  keyboard.ClearEvents();
  {
    // The engine lives in its own block so that its destruction, which sends the closing release,
    // has happened before the transcript is read.
    CKeystrokeEngine engine(keyboard, text);
    EXPECT_TRUE(engine.Run());
  }
  std::string transcript = keyboard.Transcript();
  EXPECT_TRUE(transcript.ends_with(kFinalRelease)) << transcript;
  EXPECT_TRUE(keyboard.PressedKeys().empty()) << transcript;
  // Cuts off the closing release; the expectation above has already checked that it is the suffix.
  transcript.resize(transcript.size() - std::string_view(kFinalRelease).size());
  // Drops the blank that separated the release from the last event; when nothing else was sent,
  // the string is already empty here.
  if (!transcript.empty()) transcript.pop_back();
  return transcript;
}

std::string Play(std::u16string_view text) {
  SimKeyboard keyboard;
  return Play(keyboard, text);
}

// One parameterised case: a sequence and the transcript it must produce. In the transcript, '+Key'
// is a press, '-Key' a release, a quoted character one typed as text, and 'delay:' or 'scan:'
// those commands.
struct SequenceCase {
  std::u16string text;
  std::string events;
};

class KeySequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequence, SendsTheseEvents) {
  EXPECT_EQ(Play(GetParam().text), GetParam().events);
}

// Beyond the comments in the list: a braced word that is not an upper-case key name, an unclosed
// brace, or a name of 21 letters is typed character by character. A count after a key name is
// ignored, so {TAB 3} sends one Tab. {U:} with 0 or 55296, and {S:} without a number, are typed as
// written. {DELAY} without a positive number sends nothing. {REPEAT 0} skips its body, {REPEAT}
// without a count runs once, an unclosed repeat runs to the end, and an unmatched {END_REPEAT} is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Syntax, KeySequence,
    testing::Values(
        SequenceCase{u"ab{TAB}cd{ENTER}", "+A -A +B -B +Tab -Tab +C -C +D -D +Enter -Enter"},
        SequenceCase{u"A1", "+Shift +A -A -Shift +1 -1"},
        SequenceCase{u"x, y!", "+X -X ',' ' ' +Y -Y '!'"},
        SequenceCase{u"\u00FC\U0001F600", "'\xC3\xBC' '\xF0\x9F\x98\x80'"},
        // Key names are upper case; anything else is typed as it stands.
        SequenceCase{u"{tab}", "'{' +T -T +A -A +B -B '}'"}, SequenceCase{u"{{}{}}", "'{' '}'"},
        SequenceCase{u"{", "'{'"}, SequenceCase{u"a{", "+A -A '{'"},
        SequenceCase{u"{ENTER",
                     "'{' +Shift +E -E -Shift +Shift +N -N -Shift +Shift +T -T -Shift "
                     "+Shift +E -E -Shift +Shift +R -R -Shift"},
        SequenceCase{u"{}", "'{' '}'"},
        SequenceCase{u"{ABCDEFGHIJKLMNOPQRSTU}x",
                     "'{' +Shift +A -A -Shift +Shift +B -B -Shift +Shift +C -C -Shift +Shift +D -D "
                     "-Shift +Shift +E -E -Shift +Shift +F -F -Shift +Shift +G -G -Shift +Shift +H "
                     "-H -Shift +Shift +I -I -Shift +Shift +J -J -Shift +Shift +K -K -Shift +Shift "
                     "+L -L -Shift +Shift +M -M -Shift +Shift +N -N -Shift +Shift +O -O -Shift "
                     "+Shift +P -P -Shift +Shift +Q -Q -Shift +Shift +R -R -Shift +Shift +S -S "
                     "-Shift +Shift +T -T -Shift +Shift +U -U -Shift '}' +X -X"},
        SequenceCase{u"{TAB 3}", "+Tab -Tab"},
        SequenceCase{u"{F12}{NUMPAD5}{PAGEDOWN}{ESC}",
                     "+F12 -F12 +Num5 -Num5 +PageDown -PageDown +Esc -Esc"},
        // Prefixes hold their modifiers up to the next key typed through a key.
        SequenceCase{u"{CTRL}a", "+Ctrl +A -A -Ctrl"},
        SequenceCase{u"{CTRL}A", "+Ctrl +Shift +A -A -Shift -Ctrl"},
        SequenceCase{u"{CTRL}{ALT}x", "+Ctrl -Ctrl +Alt +X -X -Alt"},
        SequenceCase{u"{CTRL}{DELETE}x", "+Ctrl +Delete -Delete -Ctrl +X -X"},
        SequenceCase{u"{ALT+SHIFT}x", "+Shift +Alt +X -X -Alt -Shift"},
        SequenceCase{u"{CTRL+ALT+SHIFT}x", "+Ctrl +Shift +Alt +X -X -Alt -Ctrl -Shift"},
        SequenceCase{u"{CTRL}.x", "+Ctrl '.' +X -X -Ctrl"},
        // Locks: the automatic releases of a locked modifier are not sent.
        SequenceCase{u"{SHIFT_LOCK}aB{SHIFT_UNLOCK}c", "+Shift +A -A +Shift +B -B -Shift +C -C"},
        SequenceCase{u"{CTRL_LOCK}{CTRL}v{CTRL_UNLOCK}", "+Ctrl +Ctrl +V -V -Ctrl"},
        SequenceCase{u"{CTRL}{ALT_LOCK}x{ALT_UNLOCK}", "+Ctrl -Ctrl +Alt +X -X -Alt"},
        // Commands.
        SequenceCase{u"{DELAY 500}", "delay:500"},
        SequenceCase{u"{DELAY}{DELAY 0}{DELAY -3}{DELAY abc}", ""},
        SequenceCase{u"{U:8364}{U:128512}", "'\xE2\x82\xAC' '\xF0\x9F\x98\x80'"},
        SequenceCase{u"{U:0}", "'{' +Shift +U -U -Shift ':' +0 -0 '}'"},
        SequenceCase{u"{U:55296}", "'{' +Shift +U -U -Shift ':' +5 -5 +5 -5 +2 -2 +9 -9 +6 -6 '}'"},
        SequenceCase{u"{S:30}", "scan:30"},
        SequenceCase{u"{S:}", "'{' +Shift +S -S -Shift ':' '}'"},
        // Repetition.
        SequenceCase{u"{REPEAT 3}ab{END_REPEAT}c", "+A -A +B -B +A -A +B -B +A -A +B -B +C -C"},
        SequenceCase{u"{REPEAT 0}a{END_REPEAT}b", "+B -B"},
        SequenceCase{u"{REPEAT 2}a{REPEAT 2}b{END_REPEAT}{END_REPEAT}",
                     "+A -A +B -B +B -B +A -A +B -B +B -B"},
        SequenceCase{u"{REPEAT 2}a", "+A -A +A -A"},
        SequenceCase{u"{REPEAT}a{END_REPEAT}{END_REPEAT}b", "+A -A +B -B"}));

// Checks the parsed list before anything is sent. An upper-case letter becomes three entries: a
// Shift press, the letter's press and release as one entry, and a Shift release. Commands become
// entries whose kind marks them and whose value carries the number, while {U:} keeps its code
// point and {S:} its number in the scan-code field.
TEST(CKeystrokeEngine, KeepsTheEventListOfTheText) {
  SimKeyboard keyboard;
  CKeystrokeEngine engine(keyboard, u"A{DELAY 250}{REPEAT 4}{END_REPEAT}{U:8364}{S:28}");
  const std::vector<KeyStruct> expected = {
      {VK_SHIFT, 0x2A, KeyStruct::kKeyDown, KeyStruct::kOrdinary, 0},
      {'A', 0x1E, KeyStruct::kKeyDownUp, KeyStruct::kOrdinary, 0},
      {VK_SHIFT, 0x2A, KeyStruct::kKeyUp, KeyStruct::kOrdinary, 0},
      {0, 0, KeyStruct::kKeyDownUp, KeyStruct::kDelay, 250},
      {0, 0, KeyStruct::kKeyDownUp, KeyStruct::kRepeatStart, 4},
      {0, 0, KeyStruct::kKeyDownUp, KeyStruct::kRepeatEnd, 0},
      {0, 0x20AC, KeyStruct::kUnicode, KeyStruct::kOrdinary, 0},
      {0, 28, KeyStruct::kScanCode, KeyStruct::kOrdinary, 0},
  };
  EXPECT_EQ(engine.GetKeys(), expected);
  EXPECT_EQ(engine.GetText(), u"A{DELAY 250}{REPEAT 4}{END_REPEAT}{U:8364}{S:28}");
  EXPECT_TRUE(keyboard.Events().empty());  // nothing is sent before Run
}

TEST(CKeystrokeEngine, ShiftLockTypesCapitals) {
  SimKeyboard keyboard;
  // Shift held by the lock makes the letters capitals in the text the keyboard produced, and the
  // letter after the unlock is lower case again.
  Play(keyboard, u"{SHIFT_LOCK}abc{SHIFT_UNLOCK}d");
  EXPECT_EQ(keyboard.TypedText(), u"ABCd");
}

// The same keyboard is kept across the calls, so each Play starts from the toggle state the
// previous one left. A toggle key is pressed only when its target state differs from the tracked
// state, which includes the sequence's own presses. In the last call the {CTRL} prefix is released
// before the Num Lock press, and Scroll Lock, never switched on here, needs no press.
TEST(CKeystrokeEngine, TogglesPressOnlyWhenTheStateDiffers) {
  SimKeyboard keyboard;
  EXPECT_EQ(Play(keyboard, u"{CAPSLOCK_OFF}"), "");
  EXPECT_EQ(Play(keyboard, u"{CAPSLOCK_ON}"), "+CapsLock -CapsLock");
  EXPECT_TRUE(keyboard.IsToggled(VK_CAPITAL));
  EXPECT_EQ(Play(keyboard, u"{CAPSLOCK_ON}"), "");
  // The state is followed through the sequence's own presses.
  EXPECT_EQ(Play(keyboard, u"{CAPSLOCK_OFF}{CAPSLOCK_ON}{CAPSLOCK}{CAPSLOCK_OFF}"),
            "+CapsLock -CapsLock +CapsLock -CapsLock +CapsLock -CapsLock");
  EXPECT_FALSE(keyboard.IsToggled(VK_CAPITAL));
  EXPECT_EQ(Play(keyboard, u"{CTRL}{NUMLOCK_ON}{SCROLLLOCK_OFF}"), "+Ctrl -Ctrl +NumLock -NumLock");
}

// A character with no mapping is typed as a character. A character mapped to another key is typed
// through that key, so 'z' presses Y and the keyboard's text shows 'y'.
TEST(CKeystrokeEngine, LettersTheLayoutLacksAreTypedAsCharacters) {
  SimKeyboard keyboard;
  keyboard.SetMapping(U'q', std::nullopt);
  keyboard.SetMapping(U'z', KeyMapping{'Y', 0});  // a German layout
  EXPECT_EQ(Play(keyboard, u"qz"), "'q' +Y -Y");
  EXPECT_EQ(keyboard.TypedText(), u"qy");
}

TEST(CKeystrokeEngine, ReleasesModifiersWhateverHappened) {
  SimKeyboard keyboard;
  {
    // Run leaves the locked modifiers down. Only the engine's destruction releases them and
    // finishes the keyboard, once per engine, whether or not Run was called.
    CKeystrokeEngine engine(keyboard, u"{SHIFT_LOCK}{CTRL_LOCK}{ALT_LOCK}x");
    engine.Run();
    EXPECT_EQ(keyboard.PressedKeys(), (std::set<VirtualKey>{VK_SHIFT, VK_CONTROL, VK_MENU}));
  }
  EXPECT_TRUE(keyboard.PressedKeys().empty());
  EXPECT_EQ(keyboard.FinishCount(), 1);
  { CKeystrokeEngine notRun(keyboard, u"{CTRL}"); }
  EXPECT_EQ(keyboard.FinishCount(), 2);
}

TEST(CKeystrokeEngine, AStoppedRunSendsNothingMore) {
  // The check comes before every event; the run stops at the first no, in
  // the middle of a repeat and with a modifier held, which is let go.
  struct Case {
    int allowed;  // events let through
    const char* sent;
  };
  // The repeat markers take no turn of their own. With 2 allowed, 'a' and the Shift press before
  // 'B' pass, and the third check stops the run. With 5 allowed, 'a', Shift down, 'B', Shift up
  // and 'c' pass, which ends within the first round of the repeat.
  const Case cases[] = {
      {0, ""},
      {1, "+A -A"},
      {2, "+A -A +Shift"},
      {5, "+A -A +Shift +B -B -Shift +C -C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowed);
    SimKeyboard keyboard;
    {
      CKeystrokeEngine engine(keyboard, u"a{REPEAT 3}Bc{END_REPEAT}");
      int asked = 0;
      EXPECT_FALSE(engine.Run([&] { return asked++ < c.allowed; }));
      // The check that answered no is the last call, hence one more call than the events allowed.
      EXPECT_EQ(asked, c.allowed + 1);
      EXPECT_EQ(keyboard.Transcript(), c.sent);
    }
    // The Shift still held in the 2-event case has been released once the engine went out of
    // scope.
    EXPECT_TRUE(keyboard.PressedKeys().empty());
  }
  SimKeyboard keyboard;
  CKeystrokeEngine engine(keyboard, u"ab");
  // A check that always agrees lets the run finish, and Run reports true.
  EXPECT_TRUE(engine.Run([] { return true; }));
  EXPECT_EQ(keyboard.TypedText(), u"ab");
}

TEST(CKeystrokeEngine, RepeatsAreBounded) {
  SimKeyboard keyboard;
  // A count above the limit is stored as kMaxRepeat. Nested counts that multiply to a thousand
  // million are still stopped after kMaxEventsPerRun events, each of which types one 'a' here.
  CKeystrokeEngine large(keyboard, u"{REPEAT 99999}a");
  EXPECT_EQ(large.GetKeys()[0].value, CKeystrokeEngine::kMaxRepeat);
  CKeystrokeEngine nested(keyboard, u"{REPEAT 1000}{REPEAT 1000}{REPEAT 1000}a");
  nested.Run();
  EXPECT_EQ(keyboard.TypedText().size(),
            static_cast<std::size_t>(CKeystrokeEngine::kMaxEventsPerRun));
}

TEST(CKeystrokeEngine, FillsADialogOfTheSimulatedDesktop) {
  SimDesktop desktop;
  // The keyboard is bound to the desktop, so typed text lands in the dialog's controls. Tab moves
  // from the user field to the password field, {{} and {}} type the braces, and Enter presses the
  // default button once.
  SimKeyboard keyboard(&desktop);
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle user = desktop.AddControl(dialog, u"Edit", 1001);
  WindowHandle password = desktop.AddControl(dialog, u"Edit", 1002);
  WindowHandle ok = desktop.AddControl(dialog, u"Button", 1, u"OK", BS_DEFPUSHBUTTON);
  desktop.BringToFront(dialog);
  CKeystrokeEngine engine(keyboard, u"Alice.Smith{TAB}p@ss W\u00F6rd{{}1{}}{ENTER}");
  engine.Run();
  EXPECT_EQ(desktop.Text(user), u"Alice.Smith");
  EXPECT_EQ(desktop.Text(password), u"p@ss W\u00F6rd{1}");
  EXPECT_EQ(desktop.ClickCount(ok), 1);
}

// --- key logger protection ----------------------------------------------------------

// Hands out the values given, then zeros.
RandomSource Scripted(std::vector<int> values) {
  // Shared, so every copy of the returned source takes from one queue; an empty queue answers 0.
  auto queue = std::make_shared<std::deque<int>>(values.begin(), values.end());
  return [queue] {
    if (queue->empty()) return 0;
    int value = queue->front();
    queue->pop_front();
    return value;
  };
}

// RandomUpTo maps a draw from 0 to 32767 onto 0 to n with rounding: 16383 × 2 / 32767 is just
// under 1 and gives 1, while 8191 × 2 / 32767 is just under 0.5 and gives 0. NoiseTimerFires
// answers yes for 16382 and no for 16383, so its boundary lies between them.
TEST(KeyNoise, RandomIntegersScaleTheDrawLikeMulDiv) {
  EXPECT_EQ(RandomUpTo(Scripted({0}), 26), 0);
  EXPECT_EQ(RandomUpTo(Scripted({32767}), 26), 26);
  EXPECT_EQ(RandomUpTo(Scripted({16383}), 2), 1);
  EXPECT_EQ(RandomUpTo(Scripted({8191}), 2), 0);
  EXPECT_TRUE(NoiseTimerFires(Scripted({16382})));
  EXPECT_FALSE(NoiseTimerFires(Scripted({16383})));
}

TEST(KeyNoise, DrawsLettersDigitsAndOtherCharacters) {
  struct Case {
    std::vector<int> draws;
    char32_t character;
  };
  // Each character takes two draws: the first picks the group (lower case, upper case, digit,
  // blank or other) and the second the place in it. A second draw of 32767 after 11000 gives place
  // 26, one beyond 'z'.
  const Case cases[] = {
      {{0, 0}, U'a'},     {{11000, 32767}, U'{'},  // 'a' + 26
      {{16383, 0}, U'A'}, {{20000, 2520}, U'C'},       {{26214, 16383}, U'5'},
      {{30000, 0}, U' '}, {{32767, 32767}, U'\u0084'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawNoiseCharacter(Scripted(c.draws)), c.character) << c.draws[0];
  }
  // The system source stays within the same range of 0 to 32767 that the scripted draws use.
  RandomSource system = SystemRandomSource();
  for (int i = 0; i < 100; ++i) {
    int value = system();
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
  }
}

// A noise target whose answers the tests set. CanReceiveNoise says yes as many times as receivable
// allows, counting down on each call. The other overrides record the marking, the announced
// characters, and the input processed while marked.
class FakeField : public CKeyNoiseTarget {
 public:
  bool CanReceiveNoise() override { return receivable-- > 0; }
  bool IsReceivingNoise() const override { return marked; }
  void SetReceivingNoise(bool receiving) override {
    marked = receiving;
    marks.push_back(receiving);
  }
  void ExpectNoise(char32_t character) override { expected += character; }
  void ProcessPendingInput() override { processedWhileMarked += marked ? 1 : 0; }

  int receivable = 100;
  std::u32string expected;
  bool marked = false;
  std::vector<bool> marks;
  int processedWhileMarked = 0;
};

TEST(KeyNoise, TypesOneToThreeCharactersWhileTheFieldDiscardsThem) {
  SimKeyboard keyboard;
  FakeField field;
  // Count 1 + 2, then 'q', 'X', '7'.
  RandomSource random = Scripted({32767, 0, 20000, 16383, 28986, 26214, 22937});
  // The first draw, 32767, gives the second part of the count as 2. Each character then takes two
  // draws, so 0 and 20000 give 'q', sixteen places past 'a' by 20000 × 26 / 32767.
  EXPECT_EQ(TypeKeyNoise(keyboard, field, random), 3);
  EXPECT_EQ(keyboard.TypedText(), u"qX7");
  // The field learns each character before it is typed.
  EXPECT_EQ(field.expected, U"qX7");
  // The field is marked once before the first character and unmarked once after the last, and
  // pending input is processed once per character while it is marked.
  EXPECT_EQ(field.marks, (std::vector<bool>{true, false}));
  EXPECT_EQ(field.processedWhileMarked, 3);
  EXPECT_TRUE(keyboard.PressedKeys().empty());
}

// Four ways noise stops. A field that refuses from the start gets no marking. One that allows two
// checks gets one character, since the second character's check fails, and is unmarked again. A
// field already marked gets nothing. A held Shift stops typing, though the field is still marked
// and unmarked around the attempt.
TEST(KeyNoise, StopsWhenTheFieldCannotReceiveOrAModifierIsHeld) {
  SimKeyboard keyboard;
  FakeField away;
  away.receivable = 0;
  EXPECT_EQ(TypeKeyNoise(keyboard, away, Scripted({32767})), 0);
  EXPECT_TRUE(away.marks.empty());

  FakeField losesFocus;
  losesFocus.receivable = 2;  // the check before typing and the first character
  EXPECT_EQ(TypeKeyNoise(keyboard, losesFocus, Scripted({32767})), 1);
  EXPECT_EQ(losesFocus.marks, (std::vector<bool>{true, false}));

  FakeField busy;
  busy.marked = true;  // noise is being typed already
  EXPECT_EQ(TypeKeyNoise(keyboard, busy, Scripted({32767})), 0);

  FakeField field;
  keyboard.KeyDown(VK_SHIFT);
  EXPECT_EQ(TypeKeyNoise(keyboard, field, Scripted({32767})), 0);
  EXPECT_EQ(field.marks, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace quillock
