/*
 * Tests the handler that runs a stored autofill script against a window of a simulated desktop. It
 * uses a simulated keyboard and a fake host that records errors, pauses, messages, waits,
 * character picks and entry selections, and supplies the user's answers. The fixture builds a
 * document with one entry holding User, Password and PIN, a login window with its controls, and a
 * private temporary folder. Run turns a display-form script into the stored form for that entry
 * and keeps the handler's outcome for the checks that follow.
 */
#include "autofill/script_handler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "autofill/script_values.h"
#include "autofill_fixture.h"
#include "model/entry.h"
#include "model/temp_files.h"

namespace quillock {
namespace {

using platform::SimDesktop;
using platform::SimKeyboard;
using platform::VK_CONTROL;
using platform::VK_MENU;
using platform::VK_SHIFT;
using test::FakeHost;
using test::SimLoginWindow;

class ScriptHandlerTest : public testing::Test {
 protected:
  void SetUp() override {
    entry = test::AddNode(*doc, nullptr, u"Mail");
    test::AddText(*entry, u"User", u"alice");
    password = test::AddText(*entry, u"Password", u"s3cr\u00e9t", true);
    test::AddText(*entry, u"PIN", u"4711");
  }

  // Runs a script given in display form.
  bool Run(std::u16string_view display) {
    // SetScriptFromDisplay gets the entry's objects so that names in the display form, such as
    // {User}, can be resolved for this entry.
    CAutoFillData setting(&doc->GetKeyObject());
    setting.SetScriptFromDisplay(display, ScriptObjectsOf(*entry));
    // A new handler for each run; its outcome is copied before the handler goes out of scope.
    CScriptHandler handler(desktop, keyboard, host, &files);
    const bool result = handler.Run(target, *entry, setting.GetScript().view());
    outcome = handler.Outcome();
    return result;
  }

  std::unique_ptr<CMainDoc> doc = test::NewDoc();
  CEntry* entry = nullptr;
  CSingleText* password = nullptr;
  SimDesktop desktop;
  SimKeyboard keyboard{&desktop};
  FakeHost host;
  SimLoginWindow login{desktop, u"Login - Example"};
  CWindowInfo target{desktop, login.window};
  // A folder of its own for each fixture, so that runs do not share temporary files.
  std::filesystem::path tempBase = std::filesystem::temp_directory_path() /
                                   ("quillock-script-" + std::to_string(std::random_device{}()));
  // The comma expression creates the folder before the file list receives its path. This works
  // only because tempBase is declared above files and so is initialised first.
  CTemporaryFileList files{(std::filesystem::create_directories(tempBase), tempBase)};
  ScriptOutcome outcome = ScriptOutcome::kCompleted;

  // Deletes the handler's temporary files first, then the folder itself with anything left in it.
  void TearDown() override {
    files.CleanTemporaryFiles(true);
    std::filesystem::remove_all(tempBase);
  }
};

TEST_F(ScriptHandlerTest, BothWaysOfWritingFillTheLoginWindow) {
  // Straight into the controls.
  ASSERT_TRUE(
      Run(u"EnterText \"User name\" \"{User}\"\r\n"
          u"EnterText 1002 \"{Password}\"\r\n"
          u"ClickButton \"OK\"\r\n"));
  EXPECT_EQ(login.UserText(), u"alice");
  EXPECT_EQ(login.PasswordText(), u"s3cr\u00e9t");
  EXPECT_EQ(desktop.ClickCount(login.ok), 1);
  EXPECT_EQ(host.sleeps, std::vector<int>{100});  // the pause after a click
  EXPECT_TRUE(host.errors.empty());

  // By keystrokes into the window with the focus.
  desktop.SetText(login.user, u"");
  desktop.SetText(login.password, u"");
  target.BringToFront();
  ASSERT_TRUE(Run(u"SendKeys \"{User}{TAB}{Password}{ENTER}\"\r\n"));
  EXPECT_EQ(login.UserText(), u"alice");
  EXPECT_EQ(login.PasswordText(), u"s3cr\u00e9t");
  EXPECT_EQ(desktop.ClickCount(login.ok), 2);
  for (auto key : {VK_SHIFT, VK_CONTROL, VK_MENU}) EXPECT_FALSE(keyboard.IsKeyDown(key));
  EXPECT_EQ(outcome, ScriptOutcome::kCompleted);
}

TEST_F(ScriptHandlerTest, ValuesAreTypedAsTheyAre) {
  // A substituted value is typed character for character and never read as key syntax, so braces
  // in the password arrive unchanged.
  password->SetValue(u"p{w}d");
  target.BringToFront();
  ASSERT_TRUE(Run(u"SendKeys \"{Password}\""));
  EXPECT_EQ(keyboard.TypedText(), u"p{w}d");

  // So are the picked characters, and a value that looks like "{CHARS}".
  keyboard.ClearEvents();
  desktop.SetText(login.user, u"");
  password->SetValue(u"{CHARS}");
  host.pickedCharacters.push_back(u"{}");
  // SelectChar shows the PIN's value to the host with a count of 2, and {CHARS} is replaced by the
  // host's pick. The password's own text "{CHARS}" is not substituted again.
  ASSERT_TRUE(Run(u"SelectChar \"{PIN}\" 2\r\nSendKeys \"{CHARS}|{Password}\""));
  EXPECT_EQ(login.UserText(), u"{}|{CHARS}");
  EXPECT_EQ(host.pickTexts, std::vector<std::u16string>{u"4711"});
  EXPECT_EQ(host.pickCounts, std::vector<int>{2});
}

TEST_F(ScriptHandlerTest, AMissingControlStopsTheScriptWithItsMessage) {
  struct Case {
    std::u16string script;
    std::u16string message;
  };
  // Each case stops at the failing command, so the button after it is not clicked and text meant
  // for a later command is not entered. The host receives exactly one error, naming the command
  // and the control.
  const Case cases[] = {
      {u"EnterText \"Account\" \"{User}\"\r\nClickButton \"OK\"",
       u"Error with command EnterText:\nCannot find control Account."},
      {u"EnterText Edit#3 \"x\"\r\nClickButton \"OK\"",
       u"Error with command EnterText:\nCannot find control Edit#3."},
      {u"ClickButton \"Login\"\r\nEnterText Edit#1 \"late\"",
       u"Error with command ClickButton:\nCannot find control Login."},
  };
  for (const Case& c : cases) {
    host.errors.clear();
    EXPECT_FALSE(Run(c.script));
    EXPECT_EQ(outcome, ScriptOutcome::kFailed);
    EXPECT_EQ(host.errors, std::vector<std::u16string>{c.message});
    EXPECT_EQ(desktop.ClickCount(login.ok), 0);
    EXPECT_EQ(login.UserText(), u"");
  }

  // A window without controls (as X11 windows are without the
  // accessibility bus) fails the same way.
  CWindowInfo bare(desktop, desktop.AddWindow(u"Plain", u"XTerm"));
  CScriptHandler handler(desktop, keyboard, host, &files);
  host.errors.clear();
  EXPECT_FALSE(handler.Run(bare, *entry, u"EnterText \"User name\" \"x\""));
  EXPECT_EQ(host.errors, std::vector<std::u16string>{
                             u"Error with command EnterText:\nCannot find control User name."});
}

TEST_F(ScriptHandlerTest, MessagesCountDownAndCancelStopsWithoutError) {
  // The first message substitutes {User} and turns the escaped line break into a real one, and a
  // count of 4000 seconds reaches the host as 0. Though another window was in front, the login
  // window is in front once the messages are done and typing begins.
  const std::u16string script =
      u"MsgBox \"Hello {User}\\\\nnext line\" 5\r\nMsgBox \"again\" 4000\r\nSendKeys \"x\"";
  desktop.BringToFront(desktop.AddWindow(u"Other", u"Other"));
  ASSERT_TRUE(Run(script));
  EXPECT_EQ(host.messages, (std::vector<std::u16string>{u"Hello alice\nnext line", u"again"}));
  EXPECT_EQ(host.messageSeconds, (std::vector<int>{5, 0}));
  EXPECT_EQ(desktop.Foreground(), login.window);
  EXPECT_EQ(keyboard.TypedText(), u"x");

  host.messages.clear();
  // Declining the first message cancels the script. Run still returns true, with no error and no
  // keystrokes, and the second message is never shown.
  host.messageAnswers = {false};
  keyboard.ClearEvents();
  EXPECT_TRUE(Run(script));  // the user cancelled: no error
  EXPECT_EQ(outcome, ScriptOutcome::kCancelled);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(keyboard.Events().empty());
  EXPECT_TRUE(host.errors.empty());
}

// A keyboard after whose n-th key (other than a modifier) another window
// takes the focus, as a program that pops up while the script types would.
class FocusThiefKeyboard : public SimKeyboard {
 public:
  FocusThiefKeyboard(SimDesktop& desktop, WindowHandle thief, int keysBeforeTheft)
      : SimKeyboard(&desktop), m_desktop(desktop), m_thief(thief), m_left(keysBeforeTheft) {}
  // Counts only key-ups of keys other than the three modifiers, so the Shift around a capital does
  // not count. With a count of 0 the decrement goes below zero and never reaches it, so that case
  // puts the thief in front beforehand.
  void KeyUp(platform::VirtualKey key) override {
    SimKeyboard::KeyUp(key);
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && --m_left == 0)
      m_desktop.BringToFront(m_thief);
  }

 private:
  SimDesktop& m_desktop;
  WindowHandle m_thief;
  int m_left;
};

TEST_F(ScriptHandlerTest, TypingStopsAtOnceWhenAnotherWindowBecomesActive) {
  const WindowHandle thiefWindow = desktop.AddWindow(u"Chat", u"ChatWindow");
  const WindowHandle thiefField = desktop.AddControl(thiefWindow, u"Edit", 1);
  const std::u16string focusLost = u"Typing stopped: another window became active.";
  struct Case {
    const char* what;
    int keysBeforeTheft;   // 0: the thief is in front from the start
    std::u16string typed;  // into the login window's user name
  };
  // After two keys, the 'a' and 'l' of alice are in the user field and typing stops before the
  // third. With the thief in front from the start, nothing is typed at all.
  const Case cases[] = {
      {"in front before the script", 0, u""},
      {"after two keys", 2, u"al"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop.SetText(login.user, u"");
    desktop.SetText(thiefField, u"");
    // A fresh host each round, so the errors and other records of the previous round are gone.
    host = FakeHost();
    FocusThiefKeyboard thief(desktop, thiefWindow, c.keysBeforeTheft);
    if (c.keysBeforeTheft == 0) {
      desktop.BringToFront(thiefWindow);
    } else {
      target.BringToFront();
    }
    CAutoFillData setting(&doc->GetKeyObject());
    setting.SetScriptFromDisplay(
        u"SendKeys \"{User}{TAB}{Password}{ENTER}\"\r\n"
        u"EnterText 1002 \"{Password}\"",
        ScriptObjectsOf(*entry));
    CScriptHandler handler(desktop, thief, host, &files);
    // The failure of SendKeys ends the script, so the EnterText after it does not run either.
    EXPECT_FALSE(handler.Run(target, *entry, setting.GetScript().view()));
    EXPECT_EQ(handler.Outcome(), ScriptOutcome::kFailed);
    EXPECT_EQ(host.errors, std::vector<std::u16string>{focusLost});
    EXPECT_EQ(login.UserText(), c.typed);
    // Nothing reached the window that took the focus, and the script went
    // no further.
    EXPECT_EQ(desktop.Text(thiefField), u"");
    EXPECT_EQ(login.PasswordText(), u"");
    EXPECT_EQ(desktop.ClickCount(login.ok), 0);
    EXPECT_TRUE(thief.PressedKeys().empty());
  }
}

TEST_F(ScriptHandlerTest, WindowsOfOtherUsersOrUnknownOwnersAreNeitherWrittenNorTypedInto) {
  struct Case {
    platform::OwnerTrust trust;
    std::u16string message;
  };
  const Case cases[] = {
      {platform::OwnerTrust::kOtherUser,
       u"Quillock does not fill this window: window belongs to another user."},
      {platform::OwnerTrust::kUnknown, u"Quillock does not fill this window: owner unknown."},
  };
  // Owner trust is checked for every kind of command that acts on the window (filling a control,
  // typing and clicking), and each is refused with one message before it acts.
  for (const Case& c : cases) {
    desktop.SetOwnerTrust(login.window, c.trust);
    target.BringToFront();
    for (const char16_t* script :
         {u"EnterText 1001 \"{User}\"", u"SendKeys \"{User}\"", u"ClickButton \"OK\""}) {
      host.errors.clear();
      EXPECT_FALSE(Run(script));
      EXPECT_EQ(outcome, ScriptOutcome::kFailed);
      EXPECT_EQ(host.errors, std::vector<std::u16string>{c.message});
    }
    EXPECT_EQ(login.UserText(), u"");
    EXPECT_TRUE(keyboard.Events().empty());
    EXPECT_EQ(desktop.ClickCount(login.ok), 0);
  }
}

TEST_F(ScriptHandlerTest, PickedCharactersFillTheirToken) {
  host.pickedCharacters = {u"17"};
  ASSERT_TRUE(Run(u"SelectChar \"{PIN}\" 12\r\nEnterText \"User name\" \"{CHARS}\""));
  EXPECT_EQ(host.pickCounts, std::vector<int>{10});  // at most ten
  EXPECT_EQ(login.UserText(), u"17");

  // A cancelled pick ends the script as cancelled, with Run returning true, and the EnterText
  // after it does not run.
  host.pickedCharacters = {std::nullopt};  // Cancel
  desktop.SetText(login.user, u"");
  EXPECT_TRUE(Run(u"SelectChar \"{PIN}\" 2\r\nEnterText \"User name\" \"{CHARS}\""));
  EXPECT_EQ(outcome, ScriptOutcome::kCancelled);
  EXPECT_EQ(login.UserText(), u"");
}

TEST_F(ScriptHandlerTest, CommandsThatNeedNoWindow) {
  // The comment and the disabled Sleep do nothing. 'Sleep abc' reaches the host as a pause of 0,
  // and the first SelectEntry passes its number and path as given.
  ASSERT_TRUE(
      Run(u"; comment\r\n#Sleep 999\r\nSleep 250\r\nSleep abc\r\n"
          u"SelectEntry \"Web | Mail\" 77\r\nSelectEntry\r\n"));
  EXPECT_EQ(host.sleeps, (std::vector<int>{250, 0}));
  ASSERT_EQ(host.selectedEntries.size(), 2u);
  EXPECT_EQ(host.selectedEntries[0], std::make_pair(int32_t{77}, std::u16string(u"Web | Mail")));
  // Without a path the running entry is meant.
  EXPECT_EQ(host.selectedEntries[1].first, entry->GetId());

  // An empty script completes with nothing to do.
  EXPECT_TRUE(Run(u""));
  EXPECT_EQ(outcome, ScriptOutcome::kCompleted);
}

TEST_F(ScriptHandlerTest, AComboBoxTakesTheTextThroughItsEditField) {
  const auto combo = desktop.AddComboBox(login.window, 1003);
  // The text for a combo box id ends up in the combo's own edit field.
  ASSERT_TRUE(Run(u"EnterText 1003 \"{User}\""));
  EXPECT_EQ(desktop.Text(desktop.ComboEdit(combo)), u"alice");
}

TEST_F(ScriptHandlerTest, AnAbortBetweenCommandsStopsTheScript) {
  // The host asks to abort once one command has run, so only the user name is filled; the abort
  // counts as a cancel, not as an error.
  host.abortAfterCommands = 1;
  EXPECT_TRUE(Run(u"EnterText 1001 \"{User}\"\r\nEnterText 1002 \"{Password}\""));
  EXPECT_EQ(outcome, ScriptOutcome::kCancelled);
  EXPECT_EQ(login.UserText(), u"alice");
  EXPECT_EQ(login.PasswordText(), u"");
}

TEST_F(ScriptHandlerTest, SubScriptsRunWithTheShellInAPrivateFile) {
  const std::filesystem::path out = tempBase / "out.txt";
  const std::u16string outPath = std::u16string(out.u16string());
  // The shell script writes the user name, then the octal mode of its own file, found as $0. The
  // script text's escaped line break separates the two shell commands.
  ASSERT_TRUE(Run(u"SubScript \"printf '%s|' \\\"{User}\\\" > '" + outPath +
                  u"'\\\\nstat -c %a \\\"$0\\\" >> '" + outPath + u"'\" sh"));
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  // The value arrived; the file was readable by the user only.
  EXPECT_EQ(text.str(), "alice|600\n");
  // The handler waited for the shell once.
  EXPECT_EQ(host.waits, 1);
  // The file is gone, and so is the private folder's content.
  ASSERT_FALSE(files.GetFolder().empty());
  EXPECT_TRUE(std::filesystem::is_empty(files.GetFolder()));

  host.errors.clear();
  // A script type with no interpreter here fails with its message before the following SendKeys
  // can type.
  EXPECT_FALSE(Run(u"SubScript \"echo hi\" bat\r\nSendKeys \"x\""));
  EXPECT_EQ(host.errors,
            std::vector<std::u16string>{u"Scripts of the type \"bat\" cannot run on this system."});
  EXPECT_TRUE(keyboard.Events().empty());
}

TEST_F(ScriptHandlerTest, AnAbortedWaitEndsTheExternalScript) {
  // Declining the wait ends the sleeping shell, so the run takes far less than its 30 seconds.
  host.waitAnswer = false;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(u"SubScript \"sleep 30\" sh\r\nEnterText 1001 \"after\""));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // Waiting was given up, the script goes on.
  EXPECT_EQ(login.UserText(), u"after");
  EXPECT_TRUE(std::filesystem::is_empty(files.GetFolder()));
}

TEST(ScriptValues, KeySequencesAreCutWithoutSplittingAPlaceholder) {
  auto doc = test::NewDoc();
  CEntry* entry = test::AddNode(*doc, nullptr, u"E");
  CSingleText* text = test::AddText(*entry, u"Name", u"v");
  const std::u16string placeholder = CAutoFillData::Placeholder(text->GetId());
  // With before = kMaxSendKeys - placeholder.size(), the placeholder ends exactly at the limit and
  // is replaced by 'v'. With kMaxSendKeys - 3 it would cross the limit, so it and the tail are
  // left out and only the a's remain.
  for (std::size_t before : {kMaxSendKeys - placeholder.size(), kMaxSendKeys - 3}) {
    const std::u16string keys = std::u16string(before, u'a') + placeholder + u"tail";
    const SecureString sent = SubstituteKeys(keys, *entry, u"");
    const bool fits = before + placeholder.size() <= kMaxSendKeys;
    EXPECT_EQ(sent.ToU16String(), std::u16string(before, u'a') + (fits ? u"v" : u""));
  }
  // ScriptNumber skips leading blanks, stops at the first non-digit, gives 0 for text without a
  // number, and caps values past the int range at 2147483647.
  EXPECT_EQ(ScriptNumber(u"  250ms"), 250);
  EXPECT_EQ(ScriptNumber(u"x"), 0);
  EXPECT_EQ(ScriptNumber(u"99999999999"), 2147483647);
}

}  // namespace
}  // namespace quillock
