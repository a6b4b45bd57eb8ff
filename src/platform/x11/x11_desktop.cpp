/*
 * Answers desktop questions for an X server. Top-level windows are handled through Xlib properties
 * and the ICCCM/EWMH conventions; handles that AtspiControls::IsControl recognises go to
 * AtspiControls, which reads controls over the accessibility bus. The constructor gives
 * AtspiControls three callbacks into this class: a top-level's process, title and rectangle,
 * bringing it forward, and whether it is active. Xlib calls on windows that may be gone run under
 * an ErrorTrap, so a vanished window reads as a failure. Operation begin, end and time questions
 * go to the shared atspi session.
 */
#include "platform/x11/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/process_owner.h"
#include "platform/x11/atspi_controls.h"
#include "platform/x11/atspi_session.h"
#include "platform/x11/x11_util.h"
#include "platform/x11/x11_window_owner.h"

namespace quillock::platform {

using x11::ErrorTrap;
using x11::GetProperty32;
using x11::GetProperty8;

// Interns all nine names in one round trip; the order of names must match the indices read below.
// Only-if-exists is False, so every atom gets a value.
struct X11Desktop::Atoms {
  explicit Atoms(Display* display) {
    const char* names[] = {
        "_NET_CLIENT_LIST",   "_NET_WM_NAME", "UTF8_STRING",    "_NET_WM_PID",
        "_NET_ACTIVE_WINDOW", "WM_STATE",     "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
        "WM_CLIENT_MACHINE"};
    Atom atoms[9];
    XInternAtoms(display, const_cast<char**>(names), 9, False, atoms);
    clientList = atoms[0];
    wmName = atoms[1];
    utf8String = atoms[2];
    wmPid = atoms[3];
    activeWindow = atoms[4];
    wmState = atoms[5];
    supported = atoms[6];
    supportingWmCheck = atoms[7];
    clientMachine = atoms[8];
  }
  Atom clientList, wmName, utf8String, wmPid, activeWindow, wmState, supported, supportingWmCheck,
      clientMachine;
};

namespace {

// WM_STATE values from the ICCCM; value 2 is not used.
constexpr long kWithdrawnState = 0;
constexpr long kNormalState = 1;
constexpr long kIconicState = 3;

Window ToWindow(WindowHandle handle) {
  return static_cast<Window>(handle);
}

// The zero-filled buffer and the size minus one keep a terminating NUL even when the name is
// truncated; a failure gives an empty name.
std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Whether a machine name means this computer: the same name without case,
// or one of them the other's first part (a host name beside its full
// domain name).
bool IsThisMachine(std::string name) {
  // The property may carry trailing NULs, so only the text before the first one counts.
  name = name.substr(0, name.find('\0'));
  std::string host = HostName();
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  name = lower(name);
  host = lower(host);
  auto firstPart = [](const std::string& text) { return text.substr(0, text.find('.')); };
  // An empty name counts as this machine. Example: "Alpha.Beta" against host "alpha" becomes
  // "alpha.beta", whose first part equals the host.
  return name.empty() || name == host || name == firstPart(host) || firstPart(name) == host;
}

// The window that carries WM_STATE: the window itself or, below a window
// manager's frame, the client inside it.
Window ClientWindow(Display* display, Window window, Atom wmState, int depth = 0) {
  // Depth 0 is the given window, 1 its children, 2 its grandchildren; nothing deeper is searched.
  // The first match in child order wins.
  if (GetProperty32(display, window, wmState, AnyPropertyType)) return window;
  if (depth >= 2) return None;
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  ErrorTrap trap(display);
  if (!XQueryTree(display, window, &root, &parent, &children, &count) || trap.Failed()) return None;
  Window found = None;
  for (unsigned int i = 0; i < count && found == None; ++i) {
    found = ClientWindow(display, children[i], wmState, depth + 1);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

// m_ownPid is taken once, for IsOwnWindow. The callbacks capture this and are handed to the
// AtspiControls that this object owns.
X11Desktop::X11Desktop(_XDisplay* display)
    : m_display(display), m_atoms(std::make_unique<Atoms>(display)), m_ownPid(getpid()) {
  auto topLevel = [this](WindowHandle window) -> std::optional<AtspiControls::TopLevel> {
    // A gone or hidden window is no top-level for AtspiControls.
    if (!IsWindow(window) || !IsVisible(window)) return std::nullopt;
    return AtspiControls::TopLevel{ClientProcess(window), Text(window), WindowRect(window)};
  };
  auto activate = [this](WindowHandle window) { return BringToFront(window); };
  auto isActive = [this](WindowHandle window) { return ForegroundWindow() == window; };
  m_controls = std::make_unique<AtspiControls>(display, topLevel, activate, isActive);
}

X11Desktop::~X11Desktop() = default;

void X11Desktop::SetKeyboard(Keyboard* keyboard) {
  m_controls->SetKeyboard(keyboard);
}

bool X11Desktop::ControlsAvailable() {
  return m_controls->BusAvailable();
}

bool X11Desktop::FocusControl(WindowHandle control) {
  return AtspiControls::IsControl(control) && m_controls->Focus(control);
}

// The window manager's _NET_CLIENT_LIST is used when present. Otherwise the root's children are
// scanned, each frame is replaced by the client inside it, and the list is sorted by window ID.
std::vector<WindowHandle> X11Desktop::TopLevelWindows() {
  Display* display = m_display;
  Window root = DefaultRootWindow(display);
  std::vector<Window> candidates;
  if (auto list = GetProperty32(display, root, m_atoms->clientList, XA_WINDOW)) {
    // The window manager's list is in the order the windows were mapped.
    candidates.assign(list->begin(), list->end());
  } else {
    Window rootReturn = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    {
      ErrorTrap trap(display);
      // A failed query leaves the list empty instead of reading an undefined count.
      if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) count = 0;
    }
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      ErrorTrap trap(display);
      if (!XGetWindowAttributes(display, children[i], &attributes) || trap.Failed()) continue;
      // Menus, tooltips and other override-redirect windows are not
      // application windows.
      if (attributes.override_redirect) continue;
      Window client = ClientWindow(display, children[i], m_atoms->wmState);
      candidates.push_back(client != None ? client : children[i]);
    }
    if (children != nullptr) XFree(children);
    // The stacking order changes whenever a window is raised; the creation
    // order (window IDs grow per client) does not.
    std::sort(candidates.begin(), candidates.end());
  }
  std::vector<WindowHandle> result;
  for (Window window : candidates) {
    // Hidden windows and this process's own windows are dropped, and duplicates are removed while
    // the first position is kept.
    if (!IsVisible(window) || IsOwnWindow(window)) continue;
    if (std::find(result.begin(), result.end(), window) == result.end()) result.push_back(window);
  }
  return result;
}

bool X11Desktop::IsWindow(WindowHandle window) {
  if (window == kNoWindow) return false;
  // A control exists only while AtspiControls still knows it; no X call is made.
  if (AtspiControls::IsControl(window)) return m_controls->Exists(window);
  XWindowAttributes attributes;
  ErrorTrap trap(m_display);
  Status status = XGetWindowAttributes(m_display, ToWindow(window), &attributes);
  return !trap.Failed() && status != 0;
}

bool X11Desktop::IsVisible(WindowHandle window) {
  if (window == kNoWindow) return false;
  // Shown with its ancestors when the window's tree was read, and its
  // window shown now (hiding a window hides its controls at once).
  if (AtspiControls::IsControl(window))
    return m_controls->IsVisible(window) && IsVisible(m_controls->TopLevelOf(window));
  XWindowAttributes attributes;
  {
    ErrorTrap trap(m_display);
    if (!XGetWindowAttributes(m_display, ToWindow(window), &attributes) || trap.Failed())
      return false;
  }
  // A managed window counts as shown while the window manager keeps it in
  // the normal or iconic state (also when it sits on another workspace).
  if (auto state = GetProperty32(m_display, ToWindow(window), m_atoms->wmState, m_atoms->wmState)) {
    if (!state->empty()) {
      long value = static_cast<long>((*state)[0]);
      return value == kNormalState || value == kIconicState;
    }
  }
  // Without WM_STATE (an unmanaged window), any mapped state counts, including IsUnviewable.
  return attributes.map_state != IsUnmapped;
}

// Example: WM_CLASS "editor\0Editor\0" gives "Editor". A value without a NUL is taken whole.
std::u16string X11Desktop::ClassName(WindowHandle window) {
  if (window == kNoWindow) return {};
  if (AtspiControls::IsControl(window))
    return ControlWindowExists(window) ? m_controls->ClassName(window) : std::u16string();
  auto hint = GetProperty8(m_display, ToWindow(window), XA_WM_CLASS, XA_STRING);
  if (!hint) return {};
  // WM_CLASS holds "instance\0class\0"; the class names the application.
  std::size_t split = hint->find('\0');
  if (split == std::string::npos) return x11::Latin1ToUtf16(*hint);
  std::string className = hint->substr(split + 1);
  if (auto end = className.find('\0'); end != std::string::npos) className.resize(end);
  return x11::Latin1ToUtf16(className);
}

// The title comes from UTF-8 _NET_WM_NAME, else from WM_NAME. WM_NAME is read as Latin-1 for
// STRING; other encodings go through Xlib's conversion, and its list items are joined.
std::u16string X11Desktop::Text(WindowHandle window) {
  if (window == kNoWindow) return {};
  if (AtspiControls::IsControl(window)) return m_controls->Text(window);
  if (auto name = GetProperty8(m_display, ToWindow(window), m_atoms->wmName, m_atoms->utf8String)) {
    return x11::Utf8ToUtf16(*name);
  }
  XTextProperty property{};
  std::u16string result;
  ErrorTrap trap(m_display);
  if (XGetWMName(m_display, ToWindow(window), &property) && !trap.Failed() &&
      property.value != nullptr) {
    if (property.encoding == XA_STRING) {
      result = x11::Latin1ToUtf16(
          std::string_view(reinterpret_cast<const char*>(property.value), property.nitems));
    } else {
      char** list = nullptr;
      int count = 0;
      // A positive result counts characters that could not be converted, so a partly converted
      // title is still used; only negative results are dropped.
      if (Xutf8TextPropertyToTextList(m_display, &property, &list, &count) >= Success &&
          list != nullptr) {
        for (int i = 0; i < count; ++i) result += x11::Utf8ToUtf16(list[i]);
        XFreeStringList(list);
      }
    }
  }
  // The property data is freed on every path, also when the conversion failed.
  if (property.value != nullptr) XFree(property.value);
  return result;
}

// A control answers with its top-level's process; a gone window gives 0.
pid_t X11Desktop::ClientProcess(WindowHandle window) {
  if (AtspiControls::IsControl(window)) window = m_controls->TopLevelOf(window);
  if (window == kNoWindow || !IsWindow(window)) return 0;
  return static_cast<pid_t>(x11::WindowClientProcess(m_display, ToWindow(window)));
}

bool X11Desktop::IsOwnWindow(WindowHandle window) {
  // When the server can tell client processes, its answer is compared alone. Otherwise _NET_WM_PID
  // is trusted only together with the machine check.
  if (x11::ServerTellsClientProcesses(m_display)) return ClientProcess(window) == m_ownPid;
  auto pid = GetProperty32(m_display, ToWindow(window), m_atoms->wmPid, XA_CARDINAL);
  if (!pid || pid->empty() || static_cast<pid_t>((*pid)[0]) != m_ownPid) return false;
  // A process number means something only on the machine that runs it.
  return ShowsThisMachine(window);
}

bool X11Desktop::ShowsThisMachine(WindowHandle window) {
  auto machine = GetProperty8(m_display, ToWindow(window), m_atoms->clientMachine, AnyPropertyType);
  // A window without WM_CLIENT_MACHINE counts as local.
  return !machine || IsThisMachine(*machine);
}

WindowOwnership X11Desktop::WindowOwner(WindowHandle window) {
  // A control takes its top-level's process and machine.
  const pid_t process = ClientProcess(window);
  // A window that says it runs on another machine (shown here through a
  // forwarding process of ours, as ssh -X does) has no owner here. What a
  // window says may only take trust away, never give it.
  if (process == 0 ||
      !ShowsThisMachine(AtspiControls::IsControl(window) ? m_controls->TopLevelOf(window)
                                                         : window)) {
    return {};
  }
  return OwnershipOfProcess(process);
}

std::u16string X11Desktop::ExecutablePath(WindowHandle window) {
  return x11::Utf8ToUtf16(ProcessExecutable(ClientProcess(window)));
}

// The check window must still exist, since a window manager that has exited can leave
// _NET_SUPPORTED behind on the root.
bool X11Desktop::WindowManagerSupports(unsigned long atom) {
  Window root = DefaultRootWindow(m_display);
  auto check = GetProperty32(m_display, root, m_atoms->supportingWmCheck, XA_WINDOW);
  if (!check || check->empty() || !IsWindow((*check)[0])) return false;
  auto supported = GetProperty32(m_display, root, m_atoms->supported, XA_ATOM);
  return supported && std::find(supported->begin(), supported->end(), atom) != supported->end();
}

// Controls are never raised here. With EWMH support the window manager is asked to activate the
// window; otherwise the window is raised and given the input focus directly.
bool X11Desktop::BringToFront(WindowHandle window) {
  if (AtspiControls::IsControl(window) || !IsWindow(window)) return false;
  Window target = ToWindow(window);
  Window root = DefaultRootWindow(m_display);
  if (WindowManagerSupports(m_atoms->activeWindow)) {
    // Ask the window manager, as a pager would (source indication 2).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = m_atoms->activeWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // None: no currently active window is named in the request.
    event.xclient.data.l[2] = None;
    ErrorTrap trap(m_display);
    // Per EWMH, the request goes to the root with both substructure masks, so the window manager
    // receives it.
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return !trap.Failed();
  }
  ErrorTrap trap(m_display);
  XRaiseWindow(m_display, target);
  XSetInputFocus(m_display, target, RevertToParent, CurrentTime);
  return !trap.Failed();
}

// Finds the deepest thing at a screen point: the control at that point when AtspiControls has one,
// else the client window. Windows of this process give nothing.
WindowHandle X11Desktop::WindowFromPoint(int x, int y) {
  Display* display = m_display;
  Window root = DefaultRootWindow(display);
  // The topmost mapped child of the root that holds the point: the
  // application's window itself, or the frame a window manager put around it.
  Window child = None;
  int childX = 0;
  int childY = 0;
  {
    ErrorTrap trap(display);
    // Translating from the root to itself reports in child the root's topmost mapped child under
    // the point.
    if (!XTranslateCoordinates(display, root, root, x, y, &childX, &childY, &child) ||
        trap.Failed()) {
      return kNoWindow;
    }
  }
  if (child == None) return kNoWindow;
  Window client = ClientWindow(display, child, m_atoms->wmState);
  if (client == None) client = child;
  if (IsOwnWindow(client)) return kNoWindow;
  WindowHandle control = m_controls->ControlAt(client, x, y);
  return control != kNoWindow ? control : client;
}

// Both top-levels and controls go to AtspiControls, which knows the children of both.
WindowHandle X11Desktop::FirstChild(WindowHandle window) {
  if (window == kNoWindow) return kNoWindow;
  return m_controls->FirstChild(window);
}

// A top-level has no siblings in this model.
WindowHandle X11Desktop::NextSibling(WindowHandle window) {
  return AtspiControls::IsControl(window) ? m_controls->NextSibling(window) : kNoWindow;
}

WindowHandle X11Desktop::PreviousSibling(WindowHandle window) {
  return AtspiControls::IsControl(window) ? m_controls->PreviousSibling(window) : kNoWindow;
}

// 0 for a non-control, or for a control whose top-level window is gone.
int X11Desktop::ControlId(WindowHandle window) {
  return AtspiControls::IsControl(window) && ControlWindowExists(window)
             ? m_controls->ControlId(window)
             : 0;
}

std::uint32_t X11Desktop::Style(WindowHandle window) {
  return AtspiControls::IsControl(window) && ControlWindowExists(window) ? m_controls->Style(window)
                                                                         : 0;
}

// A control counts only while AtspiControls knows its top-level and that window still exists on
// the server.
bool X11Desktop::ControlWindowExists(WindowHandle control) {
  const WindowHandle topLevel = m_controls->TopLevelOf(control);
  return topLevel != kNoWindow && IsWindow(topLevel);
}

bool X11Desktop::SetText(WindowHandle window, std::u16string_view text) {
  return AtspiControls::IsControl(window) && m_controls->SetText(window, text);
}

bool X11Desktop::ClickButton(WindowHandle window) {
  return AtspiControls::IsControl(window) && m_controls->Click(window);
}

std::u16string X11Desktop::ControlLabel(WindowHandle window) {
  return AtspiControls::IsControl(window) ? m_controls->Label(window) : std::u16string();
}

std::u16string X11Desktop::BrowserAddress(WindowHandle window) {
  if (AtspiControls::IsControl(window) || !IsWindow(window)) return {};
  return m_controls->BrowserAddress(window);
}

std::optional<ScreenRect> X11Desktop::WindowRect(WindowHandle window) {
  if (window == kNoWindow) return std::nullopt;
  if (AtspiControls::IsControl(window)) return m_controls->Rect(window);
  XWindowAttributes attributes;
  Window child = None;
  int left = 0;
  int top = 0;
  ErrorTrap trap(m_display);
  // The origin translated to the root gives the screen position of the client area, without any
  // window-manager frame; the size comes from the attributes.
  if (!XGetWindowAttributes(m_display, ToWindow(window), &attributes) ||
      !XTranslateCoordinates(m_display, ToWindow(window), DefaultRootWindow(m_display), 0, 0, &left,
                             &top, &child) ||
      trap.Failed()) {
    return std::nullopt;
  }
  return ScreenRect{left, top, attributes.width, attributes.height};
}

void X11Desktop::BeginOperation() {
  atspi::Session::Get().BeginOperation();
}

void X11Desktop::EndOperation() {
  atspi::Session::Get().EndOperation();
}

bool X11Desktop::OperationCutShort() {
  return atspi::Session::Get().OperationCutShort();
}

bool X11Desktop::OperationTimeUp() {
  return atspi::Session::Get().OperationTimeUp();
}

std::u16string X11Desktop::ComputerName() {
  return x11::Utf8ToUtf16(HostName());
}

// Uses _NET_ACTIVE_WINDOW when set. Otherwise the input focus is walked up to the root's child,
// then down to the client inside that frame.
WindowHandle X11Desktop::ForegroundWindow() {
  Window root = DefaultRootWindow(m_display);
  if (auto active = GetProperty32(m_display, root, m_atoms->activeWindow, XA_WINDOW)) {
    if (!active->empty() && (*active)[0] != None) return static_cast<WindowHandle>((*active)[0]);
  }
  Window focus = None;
  int revert = 0;
  {
    ErrorTrap trap(m_display);
    XGetInputFocus(m_display, &focus, &revert);
    if (trap.Failed()) return kNoWindow;
  }
  // PointerRoot means the focus follows the pointer and names no window.
  if (focus == None || focus == PointerRoot || focus == root) return kNoWindow;
  // Up to the child of the root, then the client inside a frame.
  for (;;) {
    Window parent = None;
    Window rootReturn = None;
    Window* children = nullptr;
    unsigned count = 0;
    ErrorTrap trap(m_display);
    if (!XQueryTree(m_display, focus, &rootReturn, &parent, &children, &count) || trap.Failed())
      return kNoWindow;
    if (children != nullptr) XFree(children);
    // The walk stops at the window whose parent is the root, which is the frame or an unmanaged
    // top-level.
    if (parent == None || parent == rootReturn) break;
    focus = parent;
  }
  Window client = ClientWindow(m_display, focus, m_atoms->wmState);
  return static_cast<WindowHandle>(client != None ? client : focus);
}

}  // namespace quillock::platform
