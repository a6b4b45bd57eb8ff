#pragma once
// The desktop as AutoFill sees it: top-level windows of other applications and
// the controls inside them. AutoFill talks to this interface only; the backends
// are the X11 desktop (platform/x11) and the simulated one (platform/sim).
//
// Controls follow the Windows model: child windows in Z order, each with a
// class name, a control ID, a text, a style and a visibility. A backend that
// cannot see a window's controls (X11 without the accessibility bus) reports
// none, so every search for a control finds nothing instead of failing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::platform {

// Identifies a window of the backend; kNoWindow is none. Handles of closed
// windows stay invalid (IsWindow false) for as long as the desktop lives.
using WindowHandle = std::uint64_t;
constexpr WindowHandle kNoWindow = 0;

// Styles beyond a button's type: a check box or radio button drawn as a push
// button; edit fields with several lines, for passwords, read-only.
constexpr std::uint32_t BS_PUSHLIKE = 0x1000;
constexpr std::uint32_t ES_MULTILINE = 0x4;
constexpr std::uint32_t ES_PASSWORD = 0x20;
constexpr std::uint32_t ES_READONLY = 0x800;

// The button styles of the low four style bits of a "Button" control.
constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr std::uint32_t BS_CHECKBOX = 0x2;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr std::uint32_t BS_RADIOBUTTON = 0x4;
constexpr std::uint32_t BS_3STATE = 0x5;
constexpr std::uint32_t BS_AUTO3STATE = 0x6;
constexpr std::uint32_t BS_GROUPBOX = 0x7;
constexpr std::uint32_t BS_USERBUTTON = 0x8;
constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr std::uint32_t BS_OWNERDRAW = 0xB;
constexpr std::uint32_t BS_TYPEMASK = 0xF;

// Who owns a window, as the display server or the bus says (never what the
// window says of itself): its process and whether that process runs as the
// user of this program. AutoFill fills and types only into kSameUser
// windows.
enum class OwnerTrust {
  kSameUser,   // a process of this program's user
  kOtherUser,  // a process of another user
  kUnknown,    // no answer: a remote client, a process gone, no extension
};

struct WindowOwnership {
  std::int64_t processId = 0;  // 0 when unknown
  OwnerTrust trust = OwnerTrust::kUnknown;
  friend bool operator==(const WindowOwnership&, const WindowOwnership&) = default;
};

// A rectangle on the screen in the desktop's own pixels: x runs from left to
// left + width - 1, y likewise.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class Desktop {
 public:
  virtual ~Desktop();

  // The visible top-level windows that do not belong to this process, in an
  // order that does not change while the windows stay (a new window may come
  // anywhere, the others keep their relative order).
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;

  // Whether the handle still names a window.
  virtual bool IsWindow(WindowHandle window) = 0;
  // Whether the window and all its ancestors are shown.
  virtual bool IsVisible(WindowHandle window) = 0;
  // Class name; empty for a window that no longer exists.
  virtual std::u16string ClassName(WindowHandle window) = 0;
  // The title of a top-level window, the current text of a control (what an
  // edit field holds, a button's caption); empty when there is none.
  virtual std::u16string Text(WindowHandle window) = 0;
  // Full path of the executable of the process that owns a top-level
  // window (the process of WindowOwner); empty when it cannot be found.
  virtual std::u16string ExecutablePath(WindowHandle window) = 0;
  // The owner of a top-level window or of a control's window, as the display
  // server tells it; kUnknown for a closed window and where the backend
  // cannot tell (the default).
  virtual WindowOwnership WindowOwner(WindowHandle window);
  // Makes the window the active one with the keyboard focus; false when that
  // could not be asked for.
  virtual bool BringToFront(WindowHandle window) = 0;
  // The window at a screen position (in the desktop's own pixels): the
  // deepest visible control there, else the top-level window, of another
  // process. kNoWindow when nothing is there or the topmost window there
  // belongs to this process (which hides what lies below it).
  virtual WindowHandle WindowFromPoint(int x, int y) = 0;

  // Child controls: the first child in Z order, the next and previous
  // sibling; kNoWindow when there is none.
  virtual WindowHandle FirstChild(WindowHandle window) = 0;
  virtual WindowHandle NextSibling(WindowHandle window) = 0;
  virtual WindowHandle PreviousSibling(WindowHandle window) = 0;
  // The control ID (0 for top-level windows and controls without one).
  virtual int ControlId(WindowHandle window) = 0;
  virtual std::uint32_t Style(WindowHandle window) = 0;
  // Replaces a control's text; false when the window cannot take it.
  virtual bool SetText(WindowHandle window, std::u16string_view text) = 0;
  // Clicks a button as the user would; false when the window is no button.
  virtual bool ClickButton(WindowHandle window) = 0;

  // The name a control's toolkit gives it for the user: the label it relates
  // to a field, or the field's or button's accessible name, without mnemonic
  // markers. Empty when the toolkit gives none (Windows dialogs); AutoFill
  // then takes the static text before a field and a button's caption.
  virtual std::u16string ControlLabel(WindowHandle window);
  // The address of the page a web browser's window shows; empty for other
  // windows and when it cannot be read.
  virtual std::u16string BrowserAddress(WindowHandle window);

  // The name of this computer.
  virtual std::u16string ComputerName() = 0;

  // Where a window or control lies on the screen, for outlining it and for
  // placing dialogs over it; nothing when it is gone or the backend cannot
  // tell.
  virtual std::optional<ScreenRect> WindowRect(WindowHandle window) {
    (void)window;
    return std::nullopt;
  }
  // The top-level window that is active now (the one keystrokes go to), of
  // any process; kNoWindow when there is none or the backend cannot tell.
  virtual WindowHandle ForegroundWindow() { return kNoWindow; }

  // One step the user waits for (a monitor scan, listing a window's
  // controls) runs between BeginOperation and EndOperation (DesktopOperation
  // in desktop_operation.h): a backend that asks other programs lets the
  // step wait for them only a short time in total, and then answers as if
  // their controls could not be read. Operations nest.
  virtual void BeginOperation() {}
  virtual void EndOperation() {}
  // Whether the current operation was cut short (its time ran out, or a
  // program did not answer): the controls it found may be incomplete.
  virtual bool OperationCutShort() { return false; }
  // Whether it was cut short because its time ran out: the same operation
  // again gets further (a large window is read over several).
  virtual bool OperationTimeUp() { return false; }
};

}  // namespace quillock::platform
