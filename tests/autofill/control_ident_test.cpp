/*
 * Tests the helpers that identify a dialog's controls and turn them into references for scripts
 * and checks. CCtlIdent::Identify decides from a control's class and a kind mask whether the
 * control is recognised, and takes a label from the toolkit's label, the directly preceding static
 * text or the button's own text, plus the control ID. FormatReference and MatchesReference build
 * on those values. WalkControls visits visible child windows depth first and numbers them per
 * class; ListControlReferences, FindControlByReference and FindControlByCheck all use that order.
 * ReadControlText and Truncated cap text lengths without splitting surrogate pairs.
 */
#include "autofill/control_ident.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

namespace quillock {
namespace {

using platform::BS_DEFPUSHBUTTON;
using platform::BS_GROUPBOX;
using platform::SimDesktop;

// Expects the listing to succeed and passes null for the handles, which are not needed here.
std::vector<std::u16string> References(Desktop& desktop, WindowHandle target, int kindMask) {
  std::vector<std::u16string> references;
  EXPECT_TRUE(ListControlReferences(desktop, target, kindMask, &references, nullptr));
  return references;
}

TEST(Identify, RecognisedClassesGiveLabelsAndIds) {
  struct Case {
    std::u16string className;
    int kindMask;
    bool recognised;
    bool hasLabel;
    bool hasId;
  };
  // For example "TEdit" is recognised but gives neither a label nor an ID, "ThunderRT6TextBox"
  // gives only an ID, and the Windows Forms and skin edits give only a label. "Edit" is not
  // recognised when the mask asks for buttons.
  const Case cases[] = {
      {u"Edit", kKindEdit, true, true, true},
      {u"EDIT", kKindEdit, true, true, true},  // classes are compared without case
      {u"RichEdit20W", kKindEdit, true, true, true},
      {u"ComboBox", kKindEdit, true, true, true},
      {u"TEdit", kKindEdit, true, false, false},
      {u"ThunderRT6TextBox", kKindEdit, true, false, true},
      {u"WindowsForms10.EDIT.app.0.1", kKindEdit, true, true, false},
      {u"TspSkinPasswordEdit", kKindEdit, true, true, false},
      {u"Edit", kKindButton, false, false, false},
      {u"Static", kKindEdit | kKindButton, false, false, false},
      {u"EditEx", kKindEdit, false, false, false},
  };
  for (const Case& c : cases) {
    SimDesktop desktop;
    WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
    // The static directly precedes the control, so it is the label's source.
    desktop.AddControl(dialog, u"Static", 0, u"Name:");
    WindowHandle control = desktop.AddControl(dialog, c.className, 1001);
    CCtlIdent ident;
    SCOPED_TRACE(std::string(c.className.begin(), c.className.end()));
    EXPECT_EQ(ident.Identify(desktop, control, c.kindMask), c.recognised);
    EXPECT_EQ(ident.GetLabel(), c.hasLabel ? u"Name" : u"");
    EXPECT_EQ(ident.GetControlId(), c.hasId ? 1001 : 0);
    // The class name is kept as given, even for a control that is not recognised.
    EXPECT_EQ(ident.GetClassName(), c.className);
  }
}

TEST(Identify, StaticLabelIsTrimmedWithoutMnemonicsAndColons) {
  struct Case {
    std::u16string staticText;
    std::u16string label;
  };
  // A "&" mnemonic marker is dropped and "&&" becomes "&". Surrounding spaces and trailing colons
  // are trimmed, so blanks or a lone colon leave an empty label.
  const Case cases[] = {
      {u"&Password:", u"Password"},
      {u"  User name::  ", u"User name"},
      {u"Save && exit", u"Save & exit"},
      {u"   ", u""},
      {u":", u""},
  };
  for (const Case& c : cases) {
    SimDesktop desktop;
    WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
    desktop.AddControl(dialog, u"static", 0, c.staticText);
    WindowHandle edit = desktop.AddControl(dialog, u"Edit", 1001);
    EXPECT_EQ(StaticLabel(desktop, edit), c.label);
  }
}

TEST(Identify, OnlyTheDirectlyPrecedingStaticGivesALabel) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  desktop.AddControl(dialog, u"Static", 0, u"User:");
  desktop.AddControl(dialog, u"Button", 5, u"Help");
  WindowHandle edit = desktop.AddControl(dialog, u"Edit", 1001);
  WindowHandle first = desktop.AddControl(dialog, u"Edit", 1002);
  // A button between the static and the edit breaks the link, an edit that follows another edit
  // gets nothing, and the first child has no predecessor at all.
  EXPECT_EQ(StaticLabel(desktop, edit), u"");
  EXPECT_EQ(StaticLabel(desktop, first), u"");
  EXPECT_EQ(StaticLabel(desktop, desktop.FirstChild(dialog)), u"");
}

TEST(Identify, ButtonsAreLabelledByTheirOwnText) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle ok = desktop.AddControl(dialog, u"Button", 1, u"&Log in", BS_DEFPUSHBUTTON);
  WindowHandle longer = desktop.AddControl(dialog, u"TButton", 2,
                                           u"A caption much longer than thirty-one characters");
  CCtlIdent ident;
  ASSERT_TRUE(ident.Identify(desktop, ok, kKindButton));
  EXPECT_EQ(ident.GetLabel(), u"Log in");
  EXPECT_EQ(ident.GetControlId(), 1);
  ASSERT_TRUE(ident.Identify(desktop, longer, kKindButton));
  // The caption is cut to 31 characters, and the TButton's ID 2 is not reported.
  EXPECT_EQ(ident.GetLabel(), u"A caption much longer than thir");
  EXPECT_EQ(ident.GetControlId(), 0);
}

TEST(Identify, TheToolkitsLabelComesBeforeTheStaticOne) {
  // Toolkits on the accessibility bus relate labels to fields and name their
  // buttons; their names hold no mnemonic markers, so "&" stays.
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"GtkWindow");
  desktop.AddControl(dialog, u"Static", 0, u"&Password:");
  WindowHandle field = desktop.AddControl(dialog, u"Edit", 0);
  // This toolkit label wins over the preceding static "&Password:". After trimming it becomes
  // "Account name".
  desktop.SetLabel(field, u"  Account name: ");
  WindowHandle unlabelled = desktop.AddControl(dialog, u"Edit", 0);
  desktop.SetLabel(unlabelled, u" : ");
  WindowHandle button = desktop.AddControl(dialog, u"Button", 0, u"&Save & close");
  desktop.SetLabel(button, u"Save & close");
  // With no toolkit label the button falls back to its own text, with the mnemonic removed.
  WindowHandle plain = desktop.AddControl(dialog, u"Button", 0, u"&Cancel");
  struct Case {
    WindowHandle control;
    int kind;
    std::u16string label;
  };
  const Case cases[] = {
      {field, kKindEdit, u"Account name"},
      {unlabelled, kKindEdit, u""},  // a blank toolkit label gives way to none here
      {button, kKindButton, u"Save & close"},
      {plain, kKindButton, u"Cancel"},
  };
  for (const Case& c : cases) {
    CCtlIdent ident;
    ASSERT_TRUE(ident.Identify(desktop, c.control, c.kind));
    EXPECT_EQ(ident.GetLabel(), c.label);
  }
  // The Recognize Window list describes the controls the same way.
  EXPECT_EQ(FieldLabel(desktop, field), u"Account name");
  EXPECT_EQ(ButtonCaption(desktop, button), u"Save & close");
}

TEST(ControlReference, PrefersLabelThenIdThenClassAndOccurrence) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  desktop.AddControl(dialog, u"Static", 0, u"&Password:");
  WindowHandle labelled = desktop.AddControl(dialog, u"Edit", 1003);
  WindowHandle numbered = desktop.AddControl(dialog, u"Edit", 1001);
  WindowHandle plain = desktop.AddControl(dialog, u"Edit", 0);
  WindowHandle negative = desktop.AddControl(dialog, u"Edit", -2);

  CCtlIdent ident;
  ident.Identify(desktop, labelled, kKindEdit);
  // The label is quoted when the first argument is true and bare when it is false.
  EXPECT_EQ(ident.FormatReference(true, 1), u"\"Password\"");
  EXPECT_EQ(ident.FormatReference(false, 1), u"Password");
  EXPECT_TRUE(ident.MatchesReference(u"Password", 1));
  EXPECT_FALSE(ident.MatchesReference(u"password", 1));  // labels are exact
  // A label-identified control also matches its ID and its class with occurrence. Class names
  // match in any case; labels must match exactly.
  EXPECT_TRUE(ident.MatchesReference(u"1003", 1));
  EXPECT_TRUE(ident.MatchesReference(u"EDIT#1", 1));

  ident.Identify(desktop, numbered, kKindEdit);
  EXPECT_EQ(ident.FormatReference(true, 2), u"1001");
  ident.Identify(desktop, plain, kKindEdit);
  EXPECT_EQ(ident.FormatReference(true, 3), u"Edit#3");
  // An ID of 0 is not usable, so the reference falls back to class and occurrence, and "0" does
  // not match.
  EXPECT_FALSE(ident.MatchesReference(u"0", 3));
  ident.Identify(desktop, negative, kKindEdit);
  // The ID -2 is shown as an unsigned 32-bit number: 2^32 - 2 = 4294967294.
  EXPECT_EQ(ident.FormatReference(true, 4), u"4294967294");  // "%lu" of the ID

  EXPECT_FALSE(ident.Identify(desktop, negative, kKindButton));
  // After a failed Identify there is no reference to format.
  EXPECT_EQ(ident.FormatReference(true, 4), std::nullopt);
  EXPECT_TRUE(ident.MatchesReference(u"edit#4", 4));  // also for unrecognised windows
}

// The walk visits visible windows depth first and counts them per class;
// hidden windows are skipped with everything inside them.
class ControlWalk : public testing::Test {
 protected:
  // The hidden edit and the hidden panel, together with the edit inside the panel, must not be
  // visited or counted.
  void SetUp() override {
    dialog = desktop.AddWindow(u"Login", u"#32770");
    first = desktop.AddControl(dialog, u"Edit");
    WindowHandle hiddenEdit = desktop.AddControl(dialog, u"Edit");
    desktop.SetVisible(hiddenEdit, false);
    WindowHandle hiddenPanel = desktop.AddControl(dialog, u"Panel");
    desktop.AddControl(hiddenPanel, u"Edit");
    desktop.SetVisible(hiddenPanel, false);
    panel = desktop.AddControl(dialog, u"Panel");
    inner = desktop.AddControl(panel, u"Edit");
    button = desktop.AddControl(panel, u"Button", 1, u"OK");
    second = desktop.AddControl(dialog, u"Edit");
  }

  SimDesktop desktop;
  WindowHandle dialog, first, panel, inner, button, second;
};

TEST_F(ControlWalk, VisitsVisibleWindowsDepthFirst) {
  std::vector<WindowHandle> windows;
  std::vector<int> occurrences;
  for (const WalkedControl& control : WalkControls(desktop, dialog)) {
    windows.push_back(control.window);
    occurrences.push_back(control.occurrence);
  }
  EXPECT_EQ(windows, (std::vector<WindowHandle>{first, panel, inner, button, second}));
  // Hidden edits are not counted, so the inner edit is Edit 2 and the last edit is Edit 3. Panel
  // and Button each start at 1.
  EXPECT_EQ(occurrences, (std::vector<int>{1, 1, 2, 1, 3}));
}

TEST_F(ControlWalk, ListsReferencesOfRecognisedControlsInWalkOrder) {
  EXPECT_EQ(References(desktop, dialog, kKindEdit),
            (std::vector<std::u16string>{u"Edit#1", u"Edit#2", u"Edit#3"}));
  std::vector<std::u16string> references;
  // Pre-filled with 42 to show that the output replaces the old contents rather than adding to
  // them.
  std::vector<WindowHandle> handles{42};
  ASSERT_TRUE(
      ListControlReferences(desktop, dialog, kKindEdit | kKindButton, &references, &handles));
  EXPECT_EQ(references, (std::vector<std::u16string>{u"Edit#1", u"Edit#2", u"\"OK\"", u"Edit#3"}));
  EXPECT_EQ(handles, (std::vector<WindowHandle>{first, inner, button, second}));

  desktop.Close(dialog);
  // For a closed dialog the call fails and empties both outputs.
  EXPECT_FALSE(ListControlReferences(desktop, dialog, kKindEdit, &references, &handles));
  EXPECT_TRUE(references.empty());
  EXPECT_TRUE(handles.empty());
}

TEST_F(ControlWalk, FindsControlsByReference) {
  // The class part matches in any case. A button is found by its label or by its ID; Edit#4 does
  // not exist.
  EXPECT_EQ(FindControlByReference(desktop, dialog, kKindEdit, u"edit#2"), inner);
  EXPECT_EQ(FindControlByReference(desktop, dialog, kKindEdit, u"Edit#3"), second);
  EXPECT_EQ(FindControlByReference(desktop, dialog, kKindButton, u"OK"), button);
  EXPECT_EQ(FindControlByReference(desktop, dialog, kKindButton, u"1"), button);
  EXPECT_EQ(FindControlByReference(desktop, dialog, kKindEdit, u"Edit#4"), platform::kNoWindow);
}

TEST(FindControlByCheck, CountsCandidatesOverTheWholeWalk) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle group = desktop.AddControl(dialog, u"Button", 10, u"Account", BS_GROUPBOX);
  WindowHandle panel = desktop.AddControl(dialog, u"Panel");
  WindowHandle other = desktop.AddControl(dialog, u"Panel");
  WindowHandle inGroup = desktop.AddControl(panel, u"Button", 11, u"Show");
  WindowHandle third = desktop.AddControl(other, u"Button", 1, u"OK");
  WindowHandle edit = desktop.AddControl(other, u"Edit", 1001);

  struct Case {
    int controlId;
    std::u16string className;
    int occurrence;
    WindowHandle expected;
  };
  // Walk order is group, panel, inGroup, other, third, edit, and the group box counts as a Button.
  // An occurrence of 1 or less gives the first match. A nonzero ID is searched without regard to
  // occurrence, and must match the class if one is given. An empty class counts every window, so
  // its occurrence 2 is `panel`.
  const Case cases[] = {
      {0, u"Button", 3, third},
      {0, u"button", 2, inGroup},
      {0, u"Button", 0, group},
      {0, u"Button", 1, group},
      {0, u"Button", -5, group},
      {0, u"Button", 4, platform::kNoWindow},
      {1001, u"", 0, edit},
      {1001, u"Button", 0, platform::kNoWindow},
      {0, u"", 2, panel},
      {0, u"Butto", 1, platform::kNoWindow},  // no wildcards, no prefixes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindControlByCheck(desktop, dialog, c.controlId, c.className, c.occurrence),
              c.expected)
        << c.controlId << " " << std::string(c.className.begin(), c.className.end()) << " "
        << c.occurrence;
  }
}

TEST(ReadControlText, FailsOnlyForANullWindow) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle edit = desktop.AddControl(dialog, u"Edit", 1, u"0123456789");
  std::u16string text = u"old";
  EXPECT_FALSE(ReadControlText(desktop, platform::kNoWindow, text, 256));
  EXPECT_TRUE(text.empty());
  // The limit includes a terminator, so 5 keeps 4 characters. Only a null handle fails, and it
  // clears the text; a closed control gives empty text but succeeds.
  EXPECT_TRUE(ReadControlText(desktop, edit, text, 5));
  EXPECT_EQ(text, u"0123");
  desktop.Close(edit);
  EXPECT_TRUE(ReadControlText(desktop, edit, text, 256));
  EXPECT_EQ(text, u"");
}

TEST(Truncated, NeverSplitsASurrogatePair) {
  // The limit counts UTF-16 units including a terminator. "ab" plus the emoji is 4 units, so a
  // limit of 4 leaves room for 3, which would split the pair; only "ab" is kept.
  EXPECT_EQ(Truncated(u"ab\U0001F600", 4), u"ab");
  EXPECT_EQ(Truncated(u"ab\U0001F600", 5), u"ab\U0001F600");
  EXPECT_EQ(Truncated(u"abc", 1), u"");
}

}  // namespace
}  // namespace quillock
