/*
 * Checks that text dropped at a screen point lands only in a recognised text field of another
 * program. Each case builds a new simulated desktop and asks three questions of the same point:
 * whether a text field is there, which control it is, and whether dropping text on it succeeds.
 * All three answers must agree. Afterwards only the expected control may hold the new text, and
 * every other control must keep the text it had before the drop.
 */
#include "autofill/text_drop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/sim/sim_desktop.h"

namespace quillock {
namespace {

using platform::BS_DEFPUSHBUTTON;
using platform::kNoWindow;
using platform::SimDesktop;

// A login dialog of another program beside a window of this one, each
// control named for the cases below.
struct Screen {
  // Each Screen owns its own desktop, so a drop in one case cannot change what the next case sees.
  SimDesktop desktop;
  // Case targets are looked up here by name with at(), so a target name missing from this map
  // makes the test throw rather than quietly compare against nothing.
  std::map<std::string, WindowHandle> controls;

  Screen() {
    // The dialog spans 0..500 by 0..400, so a point between its controls, such as (400, 350),
    // still lands on the dialog itself.
    WindowHandle dialog = desktop.AddWindow(u"Login", u"#32770");
    desktop.SetRect(dialog, 0, 0, 500, 400);
    Add("label", desktop.AddControl(dialog, u"Static", 0, u"User:"), 10, 10, 80, 20);
    Add("edit", desktop.AddControl(dialog, u"Edit", 1001, u"old"), 100, 10, 200, 20);
    // This control spans y 40..100, so the case point (150, 60) falls inside it.
    Add("richEdit", desktop.AddControl(dialog, u"RichEdit20W", 1002), 100, 40, 200, 60);
    Add("formsEdit", desktop.AddControl(dialog, u"WindowsForms10.EDIT.app.0.1"), 100, 110, 200, 20);
    // The combo box's edit child has no place of its own: the point finds
    // the combo box.
    Add("combo", desktop.AddComboBox(dialog, 1003, u"alice"), 100, 140, 200, 20);
    Add("button", desktop.AddControl(dialog, u"Button", 1, u"OK", BS_DEFPUSHBUTTON), 100, 200, 80,
        25);
    // The hidden edit gets a real rectangle before it is hidden. The point (150, 255) therefore
    // lies inside its bounds, yet the expected result is no field.
    WindowHandle hidden = desktop.AddControl(dialog, u"Edit", 1004);
    Add("hiddenEdit", hidden, 100, 250, 200, 20);
    desktop.SetVisible(hidden, false);

    // This program's window, above a second dialog that it partly covers.
    WindowHandle own =
        desktop.AddWindow(u"Quillock", u"QuillockMain", u"", SimDesktop::kOwnProcess);
    // Own window covers x 600..800 and y 0..200, so (620, 15) hits ownEdit at 610..710 by 10..30.
    desktop.SetRect(own, 600, 0, 200, 200);
    Add("ownEdit", desktop.AddControl(own, u"Edit", 1001), 610, 10, 100, 20);
    WindowHandle second = desktop.AddWindow(u"Second", u"#32770");
    // This dialog spans 600..900 by 0..300. coveredEdit at 610..710 by 50..70 sits inside the own
    // window's rectangle, while uncoveredEdit at 810..870 by 250..270 lies outside it.
    desktop.SetRect(second, 600, 0, 300, 300);
    Add("coveredEdit", desktop.AddControl(second, u"Edit", 1001), 610, 50, 100, 20);
    Add("uncoveredEdit", desktop.AddControl(second, u"Edit", 1002), 810, 250, 60, 20);
  }

  // The rectangles are screen coordinates, as the case points use them directly, e.g. ownEdit at x
  // 610 inside its window at 600.
  void Add(const std::string& name, WindowHandle control, int x, int y, int width, int height) {
    desktop.SetRect(control, x, y, width, height);
    controls[name] = control;
  }
};

TEST(TextDrop, OnlyARecognisedTextFieldOfAnotherProgramTakesTheText) {
  struct Case {
    const char* what;
    int x;
    int y;
    const char* target;  // the control that gets the text; null: none
  };
  const Case cases[] = {
      {"an edit field", 150, 15, "edit"},
      {"a rich edit field", 150, 60, "richEdit"},
      {"a Windows Forms edit field", 150, 115, "formsEdit"},
      {"a combo box, through its edit child", 150, 145, "combo"},
      {"a field of a window beside this program's", 820, 255, "uncoveredEdit"},
      {"a button", 120, 210, nullptr},
      {"a static text", 20, 15, nullptr},
      {"a hidden field: the dialog below it", 150, 255, nullptr},
      {"the dialog between its controls", 400, 350, nullptr},
      {"a field of this program", 620, 15, nullptr},
      {"a field under a window of this program", 620, 55, nullptr},
      {"an empty place", 1000, 1000, nullptr},
  };
  // The non-ASCII character checks that the dropped text arrives unchanged, not just plain ASCII.
  const std::u16string secret = u"s3cr3t \u00E9";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilt for every case because a successful drop changes a control's text.
    Screen screen;
    std::map<std::string, std::u16string> before;
    // The texts before the drop, e.g. "old" for edit and "alice" for combo, are what every
    // untouched control must still show afterwards.
    for (const auto& [name, control] : screen.controls) before[name] = screen.desktop.Text(control);

    const bool expected = c.target != nullptr;
    EXPECT_EQ(IsTextFieldAt(screen.desktop, c.x, c.y), expected);
    EXPECT_EQ(TextFieldAt(screen.desktop, c.x, c.y),
              expected ? screen.controls.at(c.target) : kNoWindow);
    EXPECT_EQ(DropTextOnControl(screen.desktop, c.x, c.y, secret), expected);
    for (const auto& [name, control] : screen.controls) {
      SCOPED_TRACE(name);
      // Only the case's target may change. For the combo case, "alice" becomes the secret and
      // "edit" keeps "old".
      EXPECT_EQ(screen.desktop.Text(control), expected && name == c.target ? secret : before[name]);
    }
  }
}

}  // namespace
}  // namespace quillock
