/*
 * Tests the wizard that turns an entry and a target window into an AutoFill setting and script.
 * Keystroke scripts emit one SendKeys line per step and drop trailing empty steps. Edit-field
 * scripts skip fields without an identifier. Steps list the entry's text objects, then TAB counts
 * and ENTER. The target window sets the title, class and application criteria and the recommended
 * mode. FinderCandidate maps the control under the pointer to what the finder's settings accept.
 */
#include "autofill/wizard_script.h"

#include <gtest/gtest.h>

#include "autofill/control_ident.h"
#include "autofill/window_finder.h"
#include "autofill_fixture.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/text_objects.h"

namespace quillock {
namespace {

using platform::SimDesktop;
using test::SimLoginWindow;

TEST(WizardScript, KeystrokeScriptsCountTheEmptySteps) {
  struct Case {
    std::vector<std::u16string> steps;
    std::u16string script;
  };
  // Empty steps inside or in front become blank lines, while trailing ones vanish. All empty gives
  // an empty script.
  const Case cases[] = {
      {{u"{User}", u"{TAB}", u"{Password}", u"{ENTER}", u"", u""},
       u"SendKeys \"{User}\"\r\nSendKeys \"{TAB}\"\r\nSendKeys \"{Password}\"\r\n"
       u"SendKeys \"{ENTER}\"\r\n"},
      {{u"{User}", u"", u"{ENTER}"}, u"SendKeys \"{User}\"\r\n\r\nSendKeys \"{ENTER}\"\r\n"},
      {{u"", u"{ENTER}"}, u"\r\nSendKeys \"{ENTER}\"\r\n"},
      {{u"", u"", u""}, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(KeystrokeScript(c.steps), c.script);

  // Memo has no identifier and produces no line. The identifier is emitted as given, quoted name
  // or bare ID, and the button text ends the script with ClickButton.
  EXPECT_EQ(EditFieldScript({{u"User", u"\"User name\""}, {u"Memo", u""}, {u"Password", u"1002"}},
                            u"\"OK\""),
            u"EnterText \"User name\" \"{User}\"\r\nEnterText 1002 \"{Password}\"\r\n"
            u"ClickButton \"OK\"\r\n");
  // One field without identifier and no button give an empty script.
  EXPECT_EQ(EditFieldScript({{u"User", u""}}, u""), u"");
}

TEST(WizardScript, StepsAndPresetFollowTheEntry) {
  auto doc = test::NewDoc();
  CEntry* entry = test::AddNode(*doc, nullptr, u"E");
  test::AddText(*entry, u"User", u"u");
  auto memo = CreateDataObject<CMultiText>(entry->GetKeyObject(), u"Comment");
  entry->AddDataObject(std::move(memo));
  test::AddText(*entry, u"Password", u"p", true);
  const std::vector<WizardStep> steps = KeystrokeSteps(*entry);
  std::vector<std::u16string> texts;
  for (const WizardStep& step : steps) texts.push_back(step.text);
  // Step 0 is "<nothing>", then one "Enter" step for each text object in entry order, four TAB
  // counts and ENTER. Index 6 is the third TAB step, whose script is three TABs.
  EXPECT_EQ(texts, (std::vector<std::u16string>{
                       u"<nothing>", u"Enter User", u"Enter Comment", u"Enter Password",
                       u"Press TAB key.", u"Press TAB key 2 times.", u"Press TAB key 3 times.",
                       u"Press TAB key 4 times.", u"Press ENTER"}));
  EXPECT_EQ(steps[6].script, u"{TAB}{TAB}{TAB}");
  // User, one TAB, Password (the memo is no single-line text), ENTER.
  EXPECT_EQ(PresetSteps(*entry), (std::array<int, kWizardSteps>{1, 4, 3, 8, 0, 0}));

  CEntry* lone = test::AddNode(*doc, nullptr, u"Lone");
  test::AddText(*lone, u"User", u"u");
  // An entry with only a user field gets no preset, all six steps zero.
  EXPECT_EQ(PresetSteps(*lone), (std::array<int, kWizardSteps>{}));
}

TEST(WizardScript, TheTargetGivesCriteriaAndTheMode) {
  SimDesktop desktop;
  SimLoginWindow login(desktop, u"Login");
  CWindowInfo window(desktop, login.window);
  window.Refresh(login.window);
  // A login window with edits and a button recommends filling edit fields.
  EXPECT_EQ(RecommendedMode(desktop, window), kWizardEditFields);

  auto doc = test::NewDoc();
  CAutoFillData setting(&doc->GetKeyObject());
  // These flags are set first to show that DefineTargetWindow replaces them rather than adding to
  // them.
  setting.m_flags = AF_COMPUTER | AF_URL;
  // A 100-character computer name is cut to kMaxComputerName.
  DefineTargetWindow(setting, window, std::u16string(100, u'c'));
  EXPECT_EQ(setting.m_flags, AF_TITLE | AF_CLASS | AF_APPLICATION);
  EXPECT_EQ(setting.GetApplication(), u"loginapp");  // the file name only
  EXPECT_EQ(setting.GetComputer().size(), kMaxComputerName);

  // A window with a title only; Internet Explorer; a window without buttons.
  const WindowHandle bare = desktop.AddWindow(u"Bare", u"");
  CWindowInfo bareInfo(desktop, bare);
  bareInfo.Refresh(bare);
  DefineTargetWindow(setting, bareInfo, u"pc");
  EXPECT_EQ(setting.m_flags, AF_TITLE);
  EXPECT_EQ(RecommendedMode(desktop, bareInfo), kWizardKeystrokes);
  // This window has an edit and a button, yet its class "ieframe" still yields keystroke mode.
  const WindowHandle ie = desktop.AddWindow(u"Site", u"ieframe");
  desktop.AddControl(ie, u"Edit", 1);
  desktop.AddControl(ie, u"Button", 2, u"Go");
  CWindowInfo ieInfo(desktop, ie);
  ieInfo.Refresh(ie);
  EXPECT_EQ(RecommendedMode(desktop, ieInfo), kWizardKeystrokes);
}

TEST(WindowFinder, CandidatesFollowTheToolsSettings) {
  SimDesktop desktop;
  SimLoginWindow login(desktop, u"Login");
  SimLoginWindow other(desktop, u"Other");
  struct Case {
    const char* what;
    WindowHandle under;
    FinderSettings settings;
    WindowHandle expected;
  };
  // Default settings return the control under the pointer unchanged. topLevel maps a control to
  // its top-level window.
  FinderSettings topLevel;
  topLevel.topLevel = true;
  FinderSettings edits;
  edits.parent = login.window;
  edits.kindMask = kKindEdit;
  FinderSettings listed = edits;
  // accept further narrows the edits of the target to the one the caller lists.
  listed.accept = [&](WindowHandle w) { return w == login.password; };
  const Case cases[] = {
      {"a control as it is", login.user, {}, login.user},
      {"its window in top-level mode", login.user, topLevel, login.window},
      {"a window in top-level mode", other.window, topLevel, other.window},
      {"an edit of the target", login.user, edits, login.user},
      {"a button is no edit", login.ok, edits, platform::kNoWindow},
      {"an edit of another window", other.user, edits, platform::kNoWindow},
      {"only what the caller listed", login.user, listed, platform::kNoWindow},
      {"what the caller listed", login.password, listed, login.password},
      {"nothing under the pointer", platform::kNoWindow, topLevel, platform::kNoWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FinderCandidate(desktop, c.under, c.settings), c.expected);
  }
}

}  // namespace
}  // namespace quillock
