#pragma once
// The controls of other programs' top-level X11 windows, read from the
// accessibility bus (see atspi_session.h for the bus and its time limits,
// atspi_tree.h for what is read and atspi_roles.h for how it maps onto the
// Windows-style control model).
//
// A top-level window is matched with its accessible object through the
// process that owns it (the X server's answer against the process the bus
// daemon names for each program's connection, bus_credentials.h) and then by
// title and position among that program's windows (when no program has that
// process, as in a sandbox, by title and position among all of them).
// Programs whose connection is not of this user's are never matched.
//
// Handles: X11 window IDs are below 2^32; a control's handle is a serial
// number shifted into the upper half, so the two never meet and a control
// handle's low 32 bits (0) never equal a control ID. The same widget keeps
// its handle while it exists (it is known by its program's bus name and its
// object path); a handle whose widget is gone stays invalid.
//
// The tree of a window is read when a walk begins at the window (FirstChild
// of it) and the last reading is older than kWalkFreshness, and for a point
// query when older than kPointFreshness; a click marks it as old. Texts,
// labels and actions go to the bus each time. Each walk is an operation of
// the session (atspi_session.h) that waits for the program only briefly: a
// reading that needs more time goes on in the next walk, and meanwhile the
// last finished reading serves (none for a window not read before); a walk
// that goes on from one that ran out of time keeps the reading.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/desktop.h"
#include "platform/keyboard.h"

struct _XDisplay;
struct _AtspiAccessible;

namespace quillock::platform {

namespace atspi {
class AccessibleTree;
struct TreeNode;
}  // namespace atspi

class AtspiControls {
 public:
  // What the X11 desktop knows of a top-level window.
  struct TopLevel {
    pid_t processId = 0;  // the X server's answer; 0 when unknown
    std::u16string title;
    std::optional<ScreenRect> rect;
  };
  using TopLevelQuery = std::function<std::optional<TopLevel>(WindowHandle)>;
  // Brings a top-level window to the front for typing.
  using Activate = std::function<bool(WindowHandle)>;
  // Whether a top-level window is the active one (keys reach it).
  using IsActive = std::function<bool(WindowHandle)>;

  static constexpr std::chrono::milliseconds kWalkFreshness{250};
  static constexpr std::chrono::milliseconds kPointFreshness{1000};

  AtspiControls(_XDisplay* display, TopLevelQuery topLevel, Activate activate, IsActive isActive);
  ~AtspiControls();
  AtspiControls(const AtspiControls&) = delete;
  AtspiControls& operator=(const AtspiControls&) = delete;

  static bool IsControl(WindowHandle window) { return window > 0xFFFFFFFFu; }

  // Whether the accessibility bus can be reached (connecting on first use).
  bool BusAvailable();

  // The keyboard for fields that the bus does not let us write (none: such
  // fields cannot be written).
  void SetKeyboard(Keyboard* keyboard) { m_keyboard = keyboard; }

  // Children of a top-level window or a control, in reading order.
  WindowHandle FirstChild(WindowHandle window);
  WindowHandle NextSibling(WindowHandle control);
  WindowHandle PreviousSibling(WindowHandle control);

  bool Exists(WindowHandle control);
  bool IsVisible(WindowHandle control);
  // The top-level window a control belongs to (kNoWindow when unknown).
  WindowHandle TopLevelOf(WindowHandle control) const;
  std::u16string ClassName(WindowHandle control);
  int ControlId(WindowHandle control);
  std::uint32_t Style(WindowHandle control);
  std::optional<ScreenRect> Rect(WindowHandle control);

  // An edit's text, a combo box's edit text or selection, else the name.
  std::u16string Text(WindowHandle control);
  // For a field, the label its toolkit relates to it, else its accessible
  // name; for any other control its accessible name.
  std::u16string Label(WindowHandle control);
  // Through the bus's editable text; a field the bus does not let us write
  // (or that does not show what it was told) gets the keyboard focus,
  // everything in it selected and the text typed. A combo box without a
  // field selects the item of that name. Typing stops at once when the
  // control's window is no longer the active one.
  bool SetText(WindowHandle control, std::u16string_view text);
  // The default action of a button; a button without actions gets the focus
  // and the space bar.
  bool Click(WindowHandle control);
  bool Focus(WindowHandle control);

  // The deepest shown control of the window at the screen position, or
  // kNoWindow when there is none there.
  WindowHandle ControlAt(WindowHandle topLevel, int x, int y);

  // The address of the page a browser window shows (see the .cpp).
  std::u16string BrowserAddress(WindowHandle topLevel);

 private:
  struct Window;

  Window* Tree(WindowHandle topLevel, std::chrono::milliseconds freshness);
  // Finds the window's accessible object when it may be found now.
  void Locate(Window& window, const TopLevel& facts);
  bool Reread(WindowHandle topLevel, Window& window);
  static void DropReading(Window& window);
  // Whether the window id now belongs to a window of another program than
  // the one its object was found in (X hands out ids again).
  static bool OwnedByAnother(const Window& window, pid_t processId);
  // The owner of a program's bus connection, as the bus daemon tells it.
  WindowOwnership OwnerOf(const std::string& busName);
  // The accessible object of a top-level window (a new reference), and its
  // program's bus name.
  _AtspiAccessible* FindWindowObject(const TopLevel& facts, std::string& busName);
  // The node of a control handle in its window's current tree.
  atspi::TreeNode* Node(WindowHandle control, Window** window = nullptr);
  const atspi::TreeNode* NodeAt(const Window& window, int node) const;
  WindowHandle HandleOf(const Window& window, int node) const;
  WindowHandle Sibling(WindowHandle control, int step);
  void Forget(WindowHandle topLevel);
  void ForgetHandles(WindowHandle topLevel);
  bool TypeInto(Window& window, atspi::TreeNode& node, std::u16string_view text);
  // Whether the field holds as many characters as the text, within the time.
  bool Holds(Window& window, atspi::TreeNode& node, std::u16string_view text,
             std::chrono::steady_clock::duration timeout);
  // Brings the control's window to the front and gives it the focus, for the
  // keyboard (false without one).
  bool FocusForKeys(atspi::TreeNode& node);
  bool SelectItem(Window& window, atspi::TreeNode& node, std::u16string_view text);
  // The accessible name, read once per reading of the tree.
  std::u16string NameOf(const Window& window, atspi::TreeNode& node);
  // The name of the first label the node is labelled by.
  std::u16string RelatedLabel(const Window& window, const atspi::TreeNode& node);

  _XDisplay* m_display;
  TopLevelQuery m_topLevel;
  Activate m_activate;
  IsActive m_isActive;
  Keyboard* m_keyboard = nullptr;
  std::map<WindowHandle, std::unique_ptr<Window>> m_windows;
  std::unordered_map<WindowHandle, std::pair<WindowHandle, std::string>>
      m_handles;  // -> window, key
  std::unordered_map<std::string, WindowHandle> m_handleOfKey;
  std::map<std::string, WindowOwnership> m_ownerOfBusName;
  std::map<std::string, bool> m_withoutIds;  // programs that give no accessible IDs
  WindowHandle m_nextSerial = 1;
  std::chrono::steady_clock::time_point m_lastPrune{};
};

}  // namespace quillock::platform
