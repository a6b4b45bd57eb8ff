// What the simulated desktop does beyond the promises of every backend
// (desktop_contract.h, run against it in sim_desktop_contract_test.cpp):
// listing and stacking order, nested controls, combo boxes, button states,
// focus, Tab and Enter.
#include "platform/sim/sim_desktop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/sim/sim_keyboard.h"

namespace quillock::platform {
namespace {

// Only shown windows of other processes are listed, in the order they were added: the own window
// and the hidden one drop out, leaving the first and the fourth.
TEST(SimDesktop, ListsVisibleWindowsOfOtherProcessesInCreationOrder) {
  SimDesktop desktop;
  WindowHandle first = desktop.AddWindow(u"Login", u"#32770", u"C:\\App\\login.exe");
  desktop.AddWindow(u"Quillock", u"QuillockMain", u"", SimDesktop::kOwnProcess);
  WindowHandle hidden = desktop.AddWindow(u"Hidden", u"#32770");
  desktop.SetVisible(hidden, false);
  WindowHandle second = desktop.AddWindow(u"Editor", u"Notepad");
  EXPECT_EQ(desktop.TopLevelWindows(), (std::vector<WindowHandle>{first, second}));

  // Bringing the second window to the front changes the stacking but not the list.
  desktop.BringToFront(second);  // the order does not follow the stacking
  EXPECT_EQ(desktop.TopLevelWindows(), (std::vector<WindowHandle>{first, second}));
  // The executable path passed to AddWindow comes back unchanged.
  EXPECT_EQ(desktop.ExecutablePath(first), u"C:\\App\\login.exe");
}

// Children are linked in the order added: the first child is the label, the last has no next
// sibling, the first no previous one, and a control without children has no first child.
TEST(SimDesktop, ChildrenFollowTheOrderTheyWereAddedIn) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle label = desktop.AddControl(dialog, u"Static", 0, u"&User name:");
  WindowHandle edit = desktop.AddControl(dialog, u"Edit", 1001);
  WindowHandle ok = desktop.AddControl(dialog, u"Button", 1, u"OK", BS_DEFPUSHBUTTON);

  EXPECT_EQ(desktop.FirstChild(dialog), label);
  EXPECT_EQ(desktop.NextSibling(label), edit);
  EXPECT_EQ(desktop.NextSibling(ok), kNoWindow);
  EXPECT_EQ(desktop.PreviousSibling(edit), label);
  EXPECT_EQ(desktop.PreviousSibling(label), kNoWindow);
  EXPECT_EQ(desktop.FirstChild(edit), kNoWindow);
  // The id given to AddControl comes back from ControlId, and Style returns the style passed.
  EXPECT_EQ(desktop.ControlId(edit), 1001);
  EXPECT_EQ(desktop.Style(ok), BS_DEFPUSHBUTTON);
  EXPECT_EQ(desktop.Parent(edit), dialog);
}

TEST(SimDesktop, HiddenAncestorHidesTheControl) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle panel = desktop.AddControl(dialog, u"WindowsForms10.Window.8.app.0.1");
  WindowHandle edit = desktop.AddControl(panel, u"WindowsForms10.EDIT.app.0.1");
  EXPECT_TRUE(desktop.IsVisible(edit));
  // Visibility is inherited: hiding the panel hides the edit inside it, while the dialog above
  // stays shown.
  desktop.SetVisible(panel, false);
  EXPECT_FALSE(desktop.IsVisible(edit));
  EXPECT_FALSE(desktop.IsVisible(panel));
  EXPECT_TRUE(desktop.IsVisible(dialog));
}

TEST(SimDesktop, ClosingTakesNestedControlsAlong) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  // A combo box comes with an edit child of its own, two levels below the dialog.
  WindowHandle combo = desktop.AddComboBox(dialog, 1000, u"alice");
  WindowHandle comboEdit = desktop.ComboEdit(combo);
  WindowHandle other = desktop.AddWindow(u"Other", u"Notepad");
  desktop.Close(dialog);

  // The window and its direct controls: see the contract; here a control's
  // own child goes too.
  for (WindowHandle gone : {combo, comboEdit}) {
    EXPECT_FALSE(desktop.IsWindow(gone));
    EXPECT_EQ(desktop.Text(gone), u"");
    EXPECT_EQ(desktop.ClassName(gone), u"");
    EXPECT_FALSE(desktop.SetText(gone, u"x"));
  }
  // Closing one window leaves the others alone; only the unrelated one is still listed.
  EXPECT_EQ(desktop.TopLevelWindows(), (std::vector<WindowHandle>{other}));
  // A new window never takes an old handle.
  EXPECT_NE(desktop.AddWindow(u"New", u"Notepad"), dialog);
}

// Hits follow the stacking: a window added earlier lies above one added later, and among siblings
// the earlier one covers the later. The search goes down to the deepest shown control whose
// rectangle holds the point, and a shown window of this process stops it with kNoWindow instead of
// letting what lies below through.
TEST(SimDesktop, WindowFromPointFindsTheTopmostDeepestControl) {
  SimDesktop desktop;
  std::map<std::string, WindowHandle> named;
  WindowHandle dialog = named["dialog"] = desktop.AddWindow(u"Login", u"#32770");
  // Rectangles are left, top, width, height and end before left + width: the dialog spans x 100 to
  // 499 and y 100 to 399.
  desktop.SetRect(dialog, 100, 100, 400, 300);
  desktop.SetRect(named["label"] = desktop.AddControl(dialog, u"Static", 0, u"User:"), 110, 110, 80,
                  20);
  desktop.SetRect(named["user"] = desktop.AddControl(dialog, u"Edit", 1001), 200, 110, 150, 20);
  WindowHandle panel = named["panel"] =
      desktop.AddControl(dialog, u"WindowsForms10.Window.8.app.0.1");
  desktop.SetRect(panel, 110, 150, 200, 60);
  desktop.SetRect(named["nested"] = desktop.AddControl(panel, u"WindowsForms10.EDIT.app.0.1"), 120,
                  160, 100, 20);
  // OK comes first in Z order and covers the left part of Cancel.
  desktop.SetRect(named["ok"] = desktop.AddControl(dialog, u"Button", 1, u"OK"), 320, 150, 60, 20);
  desktop.SetRect(named["cancel"] = desktop.AddControl(dialog, u"Button", 2, u"Cancel"), 350, 150,
                  60, 20);
  WindowHandle hiddenEdit = desktop.AddControl(dialog, u"Edit", 1003);
  desktop.SetRect(hiddenEdit, 110, 300, 100, 20);
  desktop.SetVisible(hiddenEdit, false);
  desktop.AddControl(dialog, u"Edit", 1004);  // no rectangle: never hit
  // Added later, so below the dialog where they overlap.
  desktop.SetRect(named["below"] = desktop.AddWindow(u"Below", u"Notepad"), 300, 300, 300, 200);
  WindowHandle hidden = desktop.AddWindow(u"Hidden", u"Notepad");
  desktop.SetRect(hidden, 700, 100, 100, 100);
  desktop.SetVisible(hidden, false);
  desktop.SetRect(named["underHidden"] = desktop.AddWindow(u"Shown", u"Notepad"), 700, 100, 100,
                  100);
  WindowHandle own = desktop.AddWindow(u"Quillock", u"QuillockMain", u"", SimDesktop::kOwnProcess);
  desktop.SetRect(own, 900, 100, 100, 100);
  desktop.SetRect(desktop.AddWindow(u"Under own", u"Notepad"), 900, 100, 100, 100);
  desktop.AddWindow(u"Unplaced", u"Notepad");
  // An entry for no window, so the table below can expect it by name.
  named["none"] = kNoWindow;

  struct Case {
    const char* what;
    int x;
    int y;
    const char* expected;
  };
  // Traced: (195, 115) lies between the label at x 110 to 189 and the edit from 200, so the dialog
  // is hit; (360, 160) is in both OK (320 to 379) and Cancel (350 to 409), and OK, added first,
  // wins; (450, 450) is below the dialog's last row 399, so the later window shows; (500, 350) is
  // one past the dialog's right edge.
  const Case cases[] = {
      {"a control of the dialog", 210, 115, "user"},
      {"the dialog between its controls", 195, 115, "dialog"},
      {"a control inside a container", 130, 170, "nested"},
      {"the container around it", 250, 200, "panel"},
      {"the first sibling in Z order where two overlap", 360, 160, "ok"},
      {"the later sibling where it is uncovered", 400, 160, "cancel"},
      {"a hidden control lets the dialog through", 150, 310, "dialog"},
      {"the first top-level window lies on top", 450, 350, "dialog"},
      {"the later one shows where it is uncovered", 450, 450, "below"},
      {"just right of the dialog", 500, 350, "below"},
      {"a hidden window lets the one below through", 750, 150, "underHidden"},
      {"a window of this process hides what is below", 950, 150, "none"},
      {"just left of the dialog", 99, 150, "none"},
  };
  // SCOPED_TRACE adds each case's description to any failure reported in the loop body.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(desktop.WindowFromPoint(c.x, c.y), named.at(c.expected));
  }

  // A hidden container hides its controls; closed windows are gone.
  desktop.SetVisible(panel, false);
  // With the panel hidden, the point over the nested edit falls through both to the dialog.
  EXPECT_EQ(desktop.WindowFromPoint(130, 170), dialog);
  desktop.Close(dialog);
  // Once the dialog is closed, no other window covers this point.
  EXPECT_EQ(desktop.WindowFromPoint(210, 115), kNoWindow);
  // The later window, covered at this point before, is now the top one there.
  EXPECT_EQ(desktop.WindowFromPoint(450, 350), named["below"]);
}

TEST(SimDesktop, ComboBoxTextLivesInItsEditChild) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle combo = desktop.AddComboBox(dialog, 1000, u"alice");
  WindowHandle edit = desktop.ComboEdit(combo);
  ASSERT_NE(edit, kNoWindow);
  EXPECT_EQ(desktop.ClassName(edit), u"Edit");
  EXPECT_EQ(desktop.FirstChild(combo), edit);
  // The combo box's text is its edit child's: reading the combo returns the edit's text, and
  // setting it writes into the edit.
  EXPECT_EQ(desktop.Text(combo), u"alice");
  EXPECT_TRUE(desktop.SetText(combo, u"bob"));
  EXPECT_EQ(desktop.Text(edit), u"bob");
}

TEST(SimDesktop, ClicksChangeButtonState) {
  SimDesktop desktop;
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  WindowHandle ok = desktop.AddControl(dialog, u"Button", 1, u"OK", BS_DEFPUSHBUTTON);
  WindowHandle remember = desktop.AddControl(dialog, u"Button", 2, u"Remember", BS_AUTOCHECKBOX);
  WindowHandle forms = desktop.AddControl(dialog, u"WindowsForms10.BUTTON.app.0.1", 4);

  // An auto check box flips its check on each click, and ClickCount counts both clicks.
  EXPECT_TRUE(desktop.ClickButton(remember));
  EXPECT_TRUE(desktop.IsChecked(remember));
  EXPECT_TRUE(desktop.ClickButton(remember));
  EXPECT_FALSE(desktop.IsChecked(remember));
  EXPECT_EQ(desktop.ClickCount(remember), 2);
  EXPECT_TRUE(desktop.ClickButton(forms));  // a button by its class alone

  // A handler may close the dialog it belongs to.
  desktop.OnClick(ok, [&] { desktop.Close(dialog); });
  EXPECT_TRUE(desktop.ClickButton(ok));
  EXPECT_FALSE(desktop.IsWindow(dialog));
}

TEST(SimDesktop, KeyboardTypesIntoTheFocusedControl) {
  SimDesktop desktop;
  SimKeyboard keyboard(&desktop);
  WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
  desktop.AddControl(dialog, u"Static", 0, u"User:");
  WindowHandle user = desktop.AddControl(dialog, u"Edit", 1001);
  desktop.AddControl(dialog, u"Button", 7, u"Options", BS_GROUPBOX);
  WindowHandle password = desktop.AddControl(dialog, u"Edit", 1002);
  WindowHandle ok = desktop.AddControl(dialog, u"Button", 1, u"OK", BS_DEFPUSHBUTTON);

  // Bringing the dialog to the front puts the focus on its first control that takes it: the static
  // label is passed over for the user edit.
  ASSERT_TRUE(desktop.BringToFront(dialog));
  EXPECT_EQ(desktop.Focus(), user);  // the first control that takes the focus
  keyboard.KeyDown(VK_SHIFT);
  keyboard.KeyDown('B');
  keyboard.KeyUp('B');
  keyboard.KeyUp(VK_SHIFT);
  // A character sent directly lands in the focused field after the shifted B.
  keyboard.SendChar(U'\u00F6');
  // Tab moves the focus to the next control that takes it, passing over the group box.
  keyboard.KeyDown(VK_TAB);
  keyboard.KeyUp(VK_TAB);
  keyboard.SendChar(U'x');
  // Enter clicks the dialog's default push button, OK.
  keyboard.KeyDown(VK_RETURN);
  keyboard.KeyUp(VK_RETURN);

  EXPECT_EQ(desktop.Text(user), u"B\u00F6");
  EXPECT_EQ(desktop.Focus(), password);  // the group box takes no focus
  EXPECT_EQ(desktop.Text(password), u"x");
  EXPECT_EQ(desktop.ClickCount(ok), 1);
  // TypedText holds the whole sequence as text across both fields, with Tab as \t and Enter as \n.
  EXPECT_EQ(keyboard.TypedText(), u"B\u00F6\tx\n");
}

}  // namespace
}  // namespace quillock::platform
