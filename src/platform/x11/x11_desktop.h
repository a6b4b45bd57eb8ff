#pragma once
// The desktop of an X server. Top-level windows come from the window
// manager's _NET_CLIENT_LIST when there is one, else from the root window's
// children (the client window inside a frame when a window manager reparents
// without that list). Titles are _NET_WM_NAME or WM_NAME, the class name is
// the class part of WM_CLASS. The owner of a window is the process the X
// server names for the window's client (x11_window_owner.h); the executable
// is that process's. _NET_WM_PID, which any program may set on its window as
// it likes, only keeps this program's own windows out of the lists on a
// server that cannot name processes.
//
// X11 windows have no child controls of their own; the controls come from
// the accessibility bus (atspi_controls.h), where the programs' toolkits
// publish them. Without the bus, or for a program that does not publish its
// widgets or does not answer in time, a window has no controls: the control
// queries report none, SetText and ClickButton fail, and WindowFromPoint
// gives the top-level (client) window under the point.
#include <sys/types.h>

#include <memory>

#include "platform/desktop.h"
#include "platform/keyboard.h"
#include "platform/x11/x11_connection.h"

namespace quillock::platform {

class AtspiControls;

class X11Desktop : public Desktop {
 public:
  // The display stays owned by the caller.
  explicit X11Desktop(_XDisplay* display);
  ~X11Desktop() override;

  // Windows of this process are left out of TopLevelWindows and are never
  // found by WindowFromPoint; by default the current process.
  void SetOwnProcessId(pid_t pid) { m_ownPid = pid; }
  // The keyboard that types into fields the accessibility bus does not let
  // us write (without one, SetText fails on them).
  void SetKeyboard(Keyboard* keyboard);
  // Whether the accessibility bus can be reached, so that windows can show
  // their controls.
  bool ControlsAvailable();
  // Gives a control the keyboard focus; false when it cannot take it.
  bool FocusControl(WindowHandle control);

  std::vector<WindowHandle> TopLevelWindows() override;
  bool IsWindow(WindowHandle window) override;
  bool IsVisible(WindowHandle window) override;
  std::u16string ClassName(WindowHandle window) override;
  std::u16string Text(WindowHandle window) override;
  std::u16string ExecutablePath(WindowHandle window) override;
  // The window's client process as the X server tells it, judged by its
  // user ids; kUnknown for a client over the network, a window that says it
  // runs on another machine (WM_CLIENT_MACHINE) and without the X-Resource
  // extension.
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
  std::u16string ComputerName() override;
  // The client window's area in root coordinates (without the frame a
  // window manager draws around it); a control's as its toolkit tells it.
  std::optional<ScreenRect> WindowRect(WindowHandle window) override;
  // _NET_ACTIVE_WINDOW of the window manager, else the client window that
  // holds the input focus.
  WindowHandle ForegroundWindow() override;
  // An operation may wait OperationBound() (250 ms) in total for the
  // accessibility bus (atspi_session.h).
  void BeginOperation() override;
  void EndOperation() override;
  bool OperationCutShort() override;
  bool OperationTimeUp() override;

  // The process of a window's (or a control's window's) client as the X
  // server tells it; 0 when it cannot tell.
  pid_t ClientProcess(WindowHandle window);

 private:
  // Whether the window is one of this process: by the server's answer, or
  // where it has none by _NET_WM_PID on this machine.
  bool IsOwnWindow(WindowHandle window);
  // Whether WM_CLIENT_MACHINE, where the window has it, names this computer.
  bool ShowsThisMachine(WindowHandle window);
  struct Atoms;
  bool WindowManagerSupports(unsigned long atom);
  // Whether the top-level window of a control is still there: what the
  // control's last reading says of its class, ID and style holds only then.
  bool ControlWindowExists(WindowHandle control);

  _XDisplay* m_display;
  std::unique_ptr<Atoms> m_atoms;
  pid_t m_ownPid;
  std::unique_ptr<AtspiControls> m_controls;
};

}  // namespace quillock::platform
