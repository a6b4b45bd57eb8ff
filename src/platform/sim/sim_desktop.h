#pragma once
// A simulated desktop: top-level windows and Windows-style controls held in
// memory. Tests and demos build the windows they need ("Edit", "Static",
// "Button" with its styles, "ComboBox" with an "Edit" child, "RichEdit20W",
// "WindowsForms10.EDIT.app.0.1", hidden containers, ...); setting texts and
// clicking buttons change the state, which the test can then inspect.
//
// Children keep the order in which they were added: the first added is the
// first in Z order, so a "Static" added just before an "Edit" is its previous
// sibling, as in a dialog template.
//
// Windows and controls may be given a rectangle in screen coordinates
// (SetRect); WindowFromPoint finds them there. The stacking follows the same
// order as everything else: of overlapping top-level windows the one added
// first lies on top (BringToFront does not restack), and of overlapping
// siblings the first in Z order. Windows without a rectangle are never hit,
// nor is anything inside them.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quillock::platform {

class SimDesktop : public Desktop {
 public:
  // Process identifiers: windows of kOwnProcess are this program's own and
  // are not listed by TopLevelWindows.
  static constexpr std::uint32_t kOwnProcess = 1;
  static constexpr std::uint32_t kOtherProcess = 2;

  SimDesktop();
  ~SimDesktop() override;

  // --- building the desktop -------------------------------------------------

  // A visible top-level window, listed after the existing ones.
  WindowHandle AddWindow(std::u16string title, std::u16string className,
                         std::u16string executablePath = {},
                         std::uint32_t processId = kOtherProcess);
  // A visible child control, last in its parent's Z order.
  WindowHandle AddControl(WindowHandle parent, std::u16string className, int controlId = 0,
                          std::u16string text = {}, std::uint32_t style = 0);
  // A "ComboBox" with its "Edit" child (control ID 1001), which holds the
  // text; the combo box reads and writes the text of that child.
  WindowHandle AddComboBox(WindowHandle parent, int controlId, std::u16string text = {});
  // The "Edit" child of a combo box made by AddComboBox.
  WindowHandle ComboEdit(WindowHandle comboBox) const;

  void SetVisible(WindowHandle window, bool visible);
  // The window's rectangle on the screen: x from left to left + width - 1,
  // y likewise.
  void SetRect(WindowHandle window, int left, int top, int width, int height);
  void SetControlId(WindowHandle window, int controlId);
  // The label a toolkit would give the control (ControlLabel).
  void SetLabel(WindowHandle window, std::u16string label);
  // The address a browser window shows (BrowserAddress).
  void SetBrowserAddress(WindowHandle window, std::u16string address);
  void SetComputerName(std::u16string name) { m_computerName = std::move(name); }
  // Whose process owns a top-level window (WindowOwner): by default one of
  // this user; kOtherUser or kUnknown stage windows AutoFill must refuse.
  void SetOwnerTrust(WindowHandle window, OwnerTrust trust);
  // Closes a window with all its descendants; its handle stays invalid.
  void Close(WindowHandle window);
  // Called after a click on the button changed its state.
  void OnClick(WindowHandle button, std::function<void()> handler);

  // --- inspecting it --------------------------------------------------------

  WindowHandle Parent(WindowHandle window) const;
  int ClickCount(WindowHandle button) const;
  bool IsChecked(WindowHandle button) const;
  WindowHandle Foreground() const { return m_foreground; }
  // The window with the keyboard focus (a control of the foreground window,
  // or the foreground window itself).
  WindowHandle Focus() const { return m_focus; }
  void SetFocus(WindowHandle window);

  // --- input from the simulated keyboard ------------------------------------

  // A character typed into the focused window: appended to its text.
  void TypeCharacter(char32_t character);
  // Backspace: removes the last character of the focused window's text.
  void TypeBackspace();
  // Tab: the focus moves to the next control that takes it (not "Static",
  // no group box, no container) in the foreground window, wrapping around.
  void TypeTab();
  // Enter: clicks the focused push button, else the default push button of
  // the foreground window.
  void TypeEnter();

  // --- Desktop --------------------------------------------------------------

  std::vector<WindowHandle> TopLevelWindows() override;
  bool IsWindow(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  std::u16string ClassName(WindowHandle window) override;
  std::u16string Text(WindowHandle window) override;
  std::u16string ExecutablePath(WindowHandle window) override;
  WindowOwnership WindowOwner(WindowHandle window) override;
  bool BringToFront(WindowHandle window) override;
  WindowHandle WindowFromPoint(int x, int y) override;
  WindowHandle FirstChild(WindowHandle window) override;
  WindowHandle NextSibling(WindowHandle window) override;
  WindowHandle PreviousSibling(WindowHandle window) override;
  int ControlId(WindowHandle window) override;
  std::uint32_t Style(WindowHandle window) override;
  bool SetText(WindowHandle window, std::u16string_view text) override;
  bool ClickButton(WindowHandle window) override;
  std::u16string ControlLabel(WindowHandle window) override;
  std::u16string BrowserAddress(WindowHandle window) override;
  std::u16string ComputerName() override { return m_computerName; }
  std::optional<ScreenRect> WindowRect(WindowHandle window) override;
  WindowHandle ForegroundWindow() override { return m_foreground; }

 private:
  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool Contains(int x, int y) const {
      return x >= left && y >= top && static_cast<long long>(x) - left < width &&
             static_cast<long long>(y) - top < height;
    }
  };

  struct Window {
    WindowHandle parent = kNoWindow;
    std::uint32_t processId = kOtherProcess;
    OwnerTrust ownerTrust = OwnerTrust::kSameUser;
    std::u16string className;
    std::u16string text;
    std::u16string executablePath;
    std::u16string label;
    std::u16string browserAddress;
    int controlId = 0;
    std::uint32_t style = 0;
    bool visible = true;
    std::optional<Rect> rect;
    int clickCount = 0;
    bool checked = false;
    std::vector<WindowHandle> children;
    std::function<void()> onClick;
  };

  Window* Find(WindowHandle window);
  const Window* Find(WindowHandle window) const;
  WindowHandle NewHandle();
  WindowHandle Sibling(WindowHandle window, int step);
  // Whether the window is shown and has a rectangle holding the point.
  bool Hit(WindowHandle window, int x, int y) const;
  WindowHandle TextHolder(WindowHandle window);  // a combo box's edit
  WindowHandle TopLevelOf(WindowHandle window) const;
  bool TakesFocus(WindowHandle window);
  void FocusOrder(WindowHandle window, std::vector<WindowHandle>& out);

  std::map<WindowHandle, Window> m_windows;
  std::vector<WindowHandle> m_topLevel;
  WindowHandle m_nextHandle = 0x10010;
  WindowHandle m_foreground = kNoWindow;
  WindowHandle m_focus = kNoWindow;
  std::u16string m_computerName = u"SIMULATED-PC";
};

}  // namespace quillock::platform
