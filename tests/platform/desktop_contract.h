#pragma once
// The promises every Desktop backend keeps, as one typed test suite: the
// window list leaves out this program's windows and hidden ones, windows
// have their texts and classes, a window's owner is the process the desktop
// names with its user's verdict (never what the window claims), closed
// handles give empty texts and take no text, WindowFromPoint finds the window of another program
// under a point (never one of ours), controls take texts and clicks where the backend has controls
// and there are none where it has not, and keys sent through the backend's keyboard arrive in the
// window in front.
//
// What one backend does beyond this (stacking rules, combo boxes, window
// manager lists, keymap bindings) stays in that backend's own tests.
//
// A backend joins with a class of hooks and one line. The class:
//
//   struct MyBackend {
//     // Whether windows have child controls (FirstChild, SetText, ClickButton).
//     static constexpr bool kHasControls = ...;
//     // False, with the reason, where the backend cannot run (no server): the
//     // tests are skipped.
//     static bool Available(std::string* why);
//     MyBackend();   // closes what it opened when it goes
//     platform::Desktop& Desktop();
//     platform::Keyboard& Keyboard();
//     // A shown top-level window of another process with the title, at
//     // (x, y) with width x height pixels of the desktop.
//     platform::WindowHandle OpenWindow(const std::u16string& title, int x, int y, int width,
//                                       int height);
//     // The class name of the windows OpenWindow makes.
//     std::u16string WindowClass() const;
//     // A shown window of this process at (x, y) with width x height pixels.
//     platform::WindowHandle OpenOwnWindow(int x, int y, int width, int height);
//     // Hides or shows a window of OpenWindow.
//     void Show(platform::WindowHandle window, bool shown);
//     // Closes a window of OpenWindow (its program ends it) and returns once
//     // the desktop has noticed.
//     void Close(platform::WindowHandle window);
//     // What the window of OpenWindow in front has received from the
//     // keyboard, once that is as long as `expected` (or a time is up).
//     std::u16string Typed(platform::WindowHandle window, const std::u16string& expected);
//     // A shown window of a process of another user, claiming to be this
//     // process where the backend lets windows say so; kNoWindow where the
//     // test cannot make one (it needs root on X11).
//     platform::WindowHandle OpenOtherUsersWindow(const std::u16string& title, int x, int y,
//                                                 int width, int height);
//     // A shown window whose owner the desktop cannot establish.
//     platform::WindowHandle OpenOrphanWindow(const std::u16string& title, int x, int y,
//                                             int width, int height);
//
//     // Only with kHasControls:
//     struct ControlWindow { platform::WindowHandle window, edit, button; };
//     // A window of another process with an edit field holding `text` and a
//     // push button with the caption.
//     ControlWindow OpenWindowWithControls(const std::u16string& title,
//                                          const std::u16string& text,
//                                          const std::u16string& caption);
//     // How often the program saw the button clicked.
//     int ClickCount(platform::WindowHandle button);
//     // A point of the desktop on the control.
//     std::pair<int, int> PointOn(platform::WindowHandle control);
//   };
//
// and, in a *_test.cpp of the test binary that can run it:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, DesktopContract, MyBackend);
//
// (see sim_desktop_contract_test.cpp, x11/x11_desktop_contract_test.cpp and
// x11/atspi/atspi_desktop_contract_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/keyboard.h"

namespace quillock::platform {

// The windows of these tests lie in the lower right part of a 1280 x 1024
// screen, away from where other tests of a backend put theirs.
constexpr int kLeft = 700;
constexpr int kTop = 450;

template <class Backend>
class DesktopContract : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!Backend::Available(&why)) GTEST_SKIP() << why;
    m_backend = std::make_unique<Backend>();
  }
  void TearDown() override { m_backend.reset(); }

  Backend& B() { return *m_backend; }
  Desktop& D() { return m_backend->Desktop(); }
  bool Listed(WindowHandle window) {
    const std::vector<WindowHandle> windows = D().TopLevelWindows();
    return std::count(windows.begin(), windows.end(), window) == 1;
  }

 private:
  std::unique_ptr<Backend> m_backend;
};

TYPED_TEST_SUITE_P(DesktopContract);

TYPED_TEST_P(DesktopContract, ListsShownWindowsOfOtherProgramsOnly) {
  const WindowHandle login = this->B().OpenWindow(u"Contract login", kLeft, kTop, 200, 100);
  const WindowHandle own = this->B().OpenOwnWindow(kLeft + 300, kTop, 100, 100);
  const WindowHandle hidden = this->B().OpenWindow(u"Contract hidden", kLeft, kTop + 200, 200, 100);
  this->B().Show(hidden, false);

  EXPECT_TRUE(this->Listed(login));
  EXPECT_FALSE(this->Listed(own));
  EXPECT_FALSE(this->Listed(hidden));
  // Ours and hidden ones are windows all the same.
  EXPECT_TRUE(this->D().IsWindow(own));
  EXPECT_TRUE(this->D().IsWindow(hidden));
  EXPECT_TRUE(this->D().IsVisible(login));
  EXPECT_FALSE(this->D().IsVisible(hidden));
  this->B().Show(hidden, true);
  EXPECT_TRUE(this->Listed(hidden));
  EXPECT_TRUE(this->D().IsVisible(hidden));
}

TYPED_TEST_P(DesktopContract, WindowsHaveTheirTextsAndClasses) {
  const WindowHandle login =
      this->B().OpenWindow(u"Contract \u00DCbersicht", kLeft, kTop, 200, 100);
  EXPECT_EQ(this->D().Text(login), u"Contract \u00DCbersicht");
  EXPECT_EQ(this->D().ClassName(login), this->B().WindowClass());
  EXPECT_FALSE(this->D().ExecutablePath(login).empty());
  EXPECT_EQ(this->D().ControlId(login), 0);
  EXPECT_FALSE(this->D().ComputerName().empty());
}

TYPED_TEST_P(DesktopContract, OwnersAreTheProcessesTheDesktopNames) {
  const WindowHandle login = this->B().OpenWindow(u"Contract owned", kLeft, kTop, 200, 100);
  const WindowHandle own = this->B().OpenOwnWindow(kLeft + 300, kTop, 100, 100);
  const WindowHandle orphan =
      this->B().OpenOrphanWindow(u"Contract orphan", kLeft, kTop + 200, 200, 100);
  const WindowOwnership owner = this->D().WindowOwner(login);
  EXPECT_EQ(owner.trust, OwnerTrust::kSameUser);
  EXPECT_NE(owner.processId, 0);
  EXPECT_EQ(this->D().WindowOwner(own).trust, OwnerTrust::kSameUser);
  EXPECT_NE(this->D().WindowOwner(own).processId, owner.processId);
  // Listed, but nobody to vouch for it: no process, no executable.
  EXPECT_TRUE(this->Listed(orphan));
  EXPECT_EQ(this->D().WindowOwner(orphan), WindowOwnership{});
  EXPECT_EQ(this->D().ExecutablePath(orphan), u"");
  this->B().Close(login);
  EXPECT_EQ(this->D().WindowOwner(login), WindowOwnership{});
}

TYPED_TEST_P(DesktopContract, AnotherUsersWindowIsNeverTheUsers) {
  const WindowHandle foreign =
      this->B().OpenOtherUsersWindow(u"Contract foreign", kLeft, kTop, 200, 100);
  if (foreign == kNoWindow) GTEST_SKIP() << "no other user to run a window as (needs root)";
  // Listed like any other program's window, though it may claim to be ours.
  EXPECT_TRUE(this->Listed(foreign));
  const WindowOwnership owner = this->D().WindowOwner(foreign);
  EXPECT_EQ(owner.trust, OwnerTrust::kOtherUser);
  EXPECT_NE(owner.processId, 0);
}

TYPED_TEST_P(DesktopContract, ClosedHandlesGiveEmptyTextsAndTakeNone) {
  const WindowHandle login = this->B().OpenWindow(u"Contract closing", kLeft, kTop, 200, 100);
  const WindowHandle other = this->B().OpenWindow(u"Contract stays", kLeft + 300, kTop, 200, 100);
  this->B().Close(login);
  EXPECT_FALSE(this->D().IsWindow(login));
  EXPECT_FALSE(this->D().IsVisible(login));
  EXPECT_EQ(this->D().Text(login), u"");
  EXPECT_EQ(this->D().ClassName(login), u"");
  EXPECT_EQ(this->D().ExecutablePath(login), u"");
  EXPECT_FALSE(this->D().SetText(login, u"x"));
  EXPECT_FALSE(this->D().ClickButton(login));
  EXPECT_FALSE(this->D().BringToFront(login));
  EXPECT_FALSE(this->Listed(login));
  EXPECT_EQ(this->D().WindowFromPoint(kLeft + 50, kTop + 50), kNoWindow);
  EXPECT_TRUE(this->Listed(other));
}

TYPED_TEST_P(DesktopContract, WindowFromPointFindsOtherProgramsWindowsOnly) {
  const WindowHandle login = this->B().OpenWindow(u"Contract point", kLeft, kTop, 200, 100);
  this->B().OpenOwnWindow(kLeft + 300, kTop, 100, 100);
  struct Case {
    const char* what;
    int x;
    int y;
    WindowHandle expected;
  };
  const Case cases[] = {
      {"inside the window", kLeft + 50, kTop + 50, login},
      {"its top left pixel", kLeft, kTop, login},
      {"its bottom right pixel", kLeft + 199, kTop + 99, login},
      {"just right of it", kLeft + 200, kTop + 50, kNoWindow},
      {"a window of this program", kLeft + 350, kTop + 50, kNoWindow},
      {"an empty place", kLeft - 50, kTop + 450, kNoWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(this->D().WindowFromPoint(c.x, c.y), c.expected);
  }
}

TYPED_TEST_P(DesktopContract, ControlsTakeTextsAndClicksWhereThereAreAny) {
  if constexpr (TypeParam::kHasControls) {
    const auto form = this->B().OpenWindowWithControls(u"Contract form", u"alice", u"OK");
    std::vector<WindowHandle> children;
    for (WindowHandle c = this->D().FirstChild(form.window); c != kNoWindow;
         c = this->D().NextSibling(c))
      children.push_back(c);
    EXPECT_EQ(std::count(children.begin(), children.end(), form.edit), 1);
    EXPECT_EQ(std::count(children.begin(), children.end(), form.button), 1);
    EXPECT_EQ(this->D().ClassName(form.edit), u"Edit");
    EXPECT_EQ(this->D().ClassName(form.button), u"Button");
    EXPECT_EQ(this->D().Text(form.edit), u"alice");
    EXPECT_EQ(this->D().Text(form.button), u"OK");
    EXPECT_FALSE(this->Listed(form.edit));  // controls are no top-level windows

    EXPECT_TRUE(this->D().SetText(form.edit, u"bob"));
    EXPECT_EQ(this->D().Text(form.edit), u"bob");
    EXPECT_TRUE(this->D().ClickButton(form.button));
    EXPECT_EQ(this->B().ClickCount(form.button), 1);
    EXPECT_FALSE(this->D().ClickButton(form.edit));
    const auto [x, y] = this->B().PointOn(form.edit);
    EXPECT_EQ(this->D().WindowFromPoint(x, y), form.edit);

    // A hidden window hides its controls; a closed one takes them along.
    this->B().Show(form.window, false);
    EXPECT_FALSE(this->D().IsVisible(form.edit));
    this->B().Show(form.window, true);
    EXPECT_TRUE(this->D().IsVisible(form.edit));
    this->B().Close(form.window);
    for (WindowHandle gone : {form.edit, form.button}) {
      EXPECT_FALSE(this->D().IsWindow(gone));
      EXPECT_EQ(this->D().Text(gone), u"");
      EXPECT_EQ(this->D().ClassName(gone), u"");
      EXPECT_FALSE(this->D().SetText(gone, u"x"));
      EXPECT_FALSE(this->D().ClickButton(gone));
    }
  } else {
    // Without controls every search for one finds nothing, without failing.
    const WindowHandle login = this->B().OpenWindow(u"Contract plain", kLeft, kTop, 200, 100);
    EXPECT_EQ(this->D().FirstChild(login), kNoWindow);
    EXPECT_EQ(this->D().NextSibling(login), kNoWindow);
    EXPECT_EQ(this->D().PreviousSibling(login), kNoWindow);
    EXPECT_FALSE(this->D().SetText(login, u"x"));
    EXPECT_FALSE(this->D().ClickButton(login));
    EXPECT_EQ(this->D().Text(login), u"Contract plain");
  }
}

TYPED_TEST_P(DesktopContract, KeysArriveInTheWindowInFront) {
  const WindowHandle target = this->B().OpenWindow(u"Contract typing", kLeft, kTop, 200, 100);
  ASSERT_TRUE(this->D().BringToFront(target));
  Keyboard& keyboard = this->B().Keyboard();
  keyboard.KeyDown(VK_SHIFT);
  keyboard.KeyDown('Q');
  keyboard.KeyUp('Q');
  keyboard.KeyUp(VK_SHIFT);
  keyboard.SendChar(U'u');
  keyboard.SendChar(U'7');
  keyboard.SendChar(U'!');
  keyboard.Finish();
  EXPECT_EQ(this->B().Typed(target, u"Qu7!"), u"Qu7!");
  EXPECT_FALSE(keyboard.IsKeyDown(VK_SHIFT));
}

REGISTER_TYPED_TEST_SUITE_P(DesktopContract, ListsShownWindowsOfOtherProgramsOnly,
                            WindowsHaveTheirTextsAndClasses, OwnersAreTheProcessesTheDesktopNames,
                            AnotherUsersWindowIsNeverTheUsers,
                            ClosedHandlesGiveEmptyTextsAndTakeNone,
                            WindowFromPointFindsOtherProgramsWindowsOnly,
                            ControlsTakeTextsAndClicksWhereThereAreAny,
                            KeysArriveInTheWindowInFront);

}  // namespace quillock::platform
