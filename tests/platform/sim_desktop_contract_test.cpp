// The simulated desktop keeps the promises of every Desktop backend.
#include <map>
#include <utility>

#include "desktop_contract.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"

namespace quillock::platform {
namespace {

// Hooks of DesktopContract over an in-process SimDesktop: nothing runs in another process, so
// Available always holds, Close returns at once and Typed needs no waiting.
class SimBackend {
 public:
  static constexpr bool kHasControls = true;
  static bool Available(std::string*) { return true; }

  // m_desktop is declared before m_keyboard and so is built first; the keyboard is given a pointer
  // to it.
  SimBackend() : m_keyboard(&m_desktop) {}

  platform::Desktop& Desktop() { return m_desktop; }
  platform::Keyboard& Keyboard() { return m_keyboard; }

  // Each window holds an edit field without a place on the screen: the
  // focus goes there when the window comes to the front, and typing lands
  // in it.
  WindowHandle OpenWindow(const std::u16string& title, int x, int y, int width, int height) {
    const WindowHandle window = m_desktop.AddWindow(title, WindowClass(), u"/opt/other/program");
    Place(window, x, y, width, height);
    // The edit field gets no rectangle, so WindowFromPoint inside the window finds the window
    // itself, not the field.
    m_typing[window] = m_desktop.AddControl(window, u"Edit", 1000);
    return window;
  }
  std::u16string WindowClass() const { return u"#32770"; }
  WindowHandle OpenOwnWindow(int x, int y, int width, int height) {
    // kOwnProcess is what keeps this window out of TopLevelWindows and out of WindowFromPoint
    // results.
    const WindowHandle window =
        m_desktop.AddWindow(u"Quillock", u"QuillockMain", u"", SimDesktop::kOwnProcess);
    Place(window, x, y, width, height);
    return window;
  }
  WindowHandle OpenOtherUsersWindow(const std::u16string& title, int x, int y, int width,
                                    int height) {
    const WindowHandle window = OpenWindow(title, x, y, width, height);
    // The verdict is set by hand, so this backend always returns a window here and
    // AnotherUsersWindowIsNeverTheUsers never skips.
    m_desktop.SetOwnerTrust(window, OwnerTrust::kOtherUser);
    return window;
  }
  WindowHandle OpenOrphanWindow(const std::u16string& title, int x, int y, int width, int height) {
    const WindowHandle window = OpenWindow(title, x, y, width, height);
    m_desktop.SetOwnerTrust(window, OwnerTrust::kUnknown);
    return window;
  }
  void Show(WindowHandle window, bool shown) { m_desktop.SetVisible(window, shown); }
  void Close(WindowHandle window) { m_desktop.Close(window); }
  // Reads the window's edit field at once, ignoring expected; at() throws for a window that
  // OpenWindow did not make, such as one from OpenWindowWithControls.
  std::u16string Typed(WindowHandle window, const std::u16string&) {
    return m_desktop.Text(m_typing.at(window));
  }

  struct ControlWindow {
    WindowHandle window;
    WindowHandle edit;
    WindowHandle button;
  };
  ControlWindow OpenWindowWithControls(const std::u16string& title, const std::u16string& text,
                                       const std::u16string& caption) {
    ControlWindow form{};
    form.window = m_desktop.AddWindow(title, WindowClass(), u"/opt/other/program");
    // The form is always placed at (600, 100) with 300 x 200 pixels, whatever position the
    // contract would choose; both controls lie inside it.
    Place(form.window, 600, 100, 300, 200);
    form.edit = m_desktop.AddControl(form.window, u"Edit", 1001, text);
    Place(form.edit, 610, 120, 100, 20);
    form.button = m_desktop.AddControl(form.window, u"Button", 1, caption, BS_DEFPUSHBUTTON);
    Place(form.button, 610, 160, 60, 20);
    return form;
  }
  int ClickCount(WindowHandle button) { return m_desktop.ClickCount(button); }
  // The centre stored by Place: for the form's edit field, 610 + 100 / 2 and 120 + 20 / 2 give
  // (660, 130).
  std::pair<int, int> PointOn(WindowHandle control) { return m_centres.at(control); }

 private:
  void Place(WindowHandle window, int x, int y, int width, int height) {
    m_desktop.SetRect(window, x, y, width, height);
    // Integer division rounds odd sizes down: a width of 25 at x 0 gives a centre x of 12.
    m_centres[window] = {x + width / 2, y + height / 2};
  }

  SimDesktop m_desktop;
  SimKeyboard m_keyboard;
  std::map<WindowHandle, WindowHandle> m_typing;  // window -> its edit field
  std::map<WindowHandle, std::pair<int, int>> m_centres;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sim, DesktopContract, SimBackend);

}  // namespace
}  // namespace quillock::platform
