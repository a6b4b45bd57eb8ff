/*
 * Keeps every simulated window in one map keyed by handle, with top-level handles in their own
 * list and each window's children in its own list, both in order of addition. That order also
 * serves as Z order and Tab order. The builders such as AddWindow and AddControl fill the map, and
 * the Desktop overrides read it through Find, answering empty, zero or kNoWindow for unknown
 * handles. The Type methods edit the window that has the focus. Focus and foreground are two
 * shared handles that SetFocus, BringToFront, TypeTab and Close keep in step, and a combo box
 * routes its text through its Edit child.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>

namespace quillock::platform {
namespace {

// Folds only the letters A to Z; every other code unit, non-ASCII letters included, is compared as
// it is.
char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
}

bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

// Tries every start position. An empty part matches at index 0 and gives true, and a part longer
// than the text gives false before the loop.
bool ContainsAsciiNoCase(std::u16string_view text, std::u16string_view part) {
  if (part.size() > text.size()) return false;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualsAsciiNoCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

// Counts any class that holds "button" in any ASCII case, such as "Button" or
// "WindowsForms10.BUTTON.app.0.1", and also exactly "TBitBtn", which lacks that word.
bool IsButtonClass(std::u16string_view className) {
  return ContainsAsciiNoCase(className, u"button") || EqualsAsciiNoCase(className, u"TBitBtn");
}

}  // namespace

SimDesktop::SimDesktop() = default;
SimDesktop::~SimDesktop() = default;

SimDesktop::Window* SimDesktop::Find(WindowHandle window) {
  auto it = m_windows.find(window);
  return it == m_windows.end() ? nullptr : &it->second;
}

const SimDesktop::Window* SimDesktop::Find(WindowHandle window) const {
  auto it = m_windows.find(window);
  return it == m_windows.end() ? nullptr : &it->second;
}

// Handles only grow, so a closed window's handle is never issued again and stays invalid.
WindowHandle SimDesktop::NewHandle() {
  WindowHandle handle = m_nextHandle;
  m_nextHandle += 0x12;
  return handle;
}

// The new window has no parent and goes to the end of the top-level list, so it lies below every
// earlier top-level window in hit testing.
WindowHandle SimDesktop::AddWindow(std::u16string title, std::u16string className,
                                   std::u16string executablePath, std::uint32_t processId) {
  WindowHandle handle = NewHandle();
  Window& window = m_windows[handle];
  window.text = std::move(title);
  window.className = std::move(className);
  window.executablePath = std::move(executablePath);
  window.processId = processId;
  m_topLevel.push_back(handle);
  return handle;
}

WindowHandle SimDesktop::AddControl(WindowHandle parent, std::u16string className, int controlId,
                                    std::u16string text, std::uint32_t style) {
  // An unknown parent adds nothing and gives kNoWindow.
  Window* owner = Find(parent);
  if (owner == nullptr) return kNoWindow;
  WindowHandle handle = NewHandle();
  owner->children.push_back(handle);
  Window& window = m_windows[handle];  // owner may move: not used after this
  window.parent = parent;
  window.processId = Find(parent)->processId;
  window.className = std::move(className);
  window.controlId = controlId;
  window.text = std::move(text);
  window.style = style;
  return handle;
}

WindowHandle SimDesktop::AddComboBox(WindowHandle parent, int controlId, std::u16string text) {
  // When the parent is unknown no combo box is made, so no Edit child is added either and
  // kNoWindow is returned.
  WindowHandle combo = AddControl(parent, u"ComboBox", controlId);
  if (combo != kNoWindow) AddControl(combo, u"Edit", 1001, std::move(text));
  return combo;
}

WindowHandle SimDesktop::ComboEdit(WindowHandle comboBox) const {
  const Window* combo = Find(comboBox);
  if (combo == nullptr) return kNoWindow;
  // The first child whose class is "Edit" in any ASCII case is the edit, so an "Edit" added later
  // through AddControl does not replace it.
  for (WindowHandle child : combo->children) {
    const Window* edit = Find(child);
    if (edit != nullptr && EqualsAsciiNoCase(edit->className, u"Edit")) return child;
  }
  return kNoWindow;
}

void SimDesktop::SetVisible(WindowHandle window, bool visible) {
  if (Window* w = Find(window)) w->visible = visible;
}

void SimDesktop::SetRect(WindowHandle window, int left, int top, int width, int height) {
  if (Window* w = Find(window)) w->rect = Rect{left, top, width, height};
}

void SimDesktop::SetControlId(WindowHandle window, int controlId) {
  if (Window* w = Find(window)) w->controlId = controlId;
}

void SimDesktop::SetLabel(WindowHandle window, std::u16string label) {
  if (Window* w = Find(window)) w->label = std::move(label);
}

void SimDesktop::SetBrowserAddress(WindowHandle window, std::u16string address) {
  if (Window* w = Find(window)) w->browserAddress = std::move(address);
}

void SimDesktop::SetOwnerTrust(WindowHandle window, OwnerTrust trust) {
  if (Window* w = Find(window)) w->ownerTrust = trust;
}

void SimDesktop::Close(WindowHandle window) {
  Window* w = Find(window);
  if (w == nullptr) return;
  // A copy is walked because each child's Close erases that child from this very children vector.
  std::vector<WindowHandle> children = w->children;
  for (WindowHandle child : children) Close(child);
  w = Find(window);
  // By now every descendant is gone. The window is then unlinked from its parent or from the
  // top-level list, and any focus or foreground pointing at it is cleared.
  if (w->parent != kNoWindow) {
    if (Window* parent = Find(w->parent)) std::erase(parent->children, window);
  } else {
    std::erase(m_topLevel, window);
  }
  m_windows.erase(window);
  if (m_focus == window) m_focus = kNoWindow;
  if (m_foreground == window) m_foreground = kNoWindow;
}

void SimDesktop::OnClick(WindowHandle button, std::function<void()> handler) {
  if (Window* w = Find(button)) w->onClick = std::move(handler);
}

WindowHandle SimDesktop::Parent(WindowHandle window) const {
  const Window* w = Find(window);
  return w == nullptr ? kNoWindow : w->parent;
}

int SimDesktop::ClickCount(WindowHandle button) const {
  const Window* w = Find(button);
  return w == nullptr ? 0 : w->clickCount;
}

bool SimDesktop::IsChecked(WindowHandle button) const {
  const Window* w = Find(button);
  return w != nullptr && w->checked;
}

// Climbs the parent links: an unknown handle gives kNoWindow, and a top-level window gives itself.
WindowHandle SimDesktop::TopLevelOf(WindowHandle window) const {
  const Window* w = Find(window);
  while (w != nullptr && w->parent != kNoWindow) {
    window = w->parent;
    w = Find(window);
  }
  return w == nullptr ? kNoWindow : window;
}

// Sets the focus without checking visibility; the foreground then follows to the focused window's
// top-level ancestor.
void SimDesktop::SetFocus(WindowHandle window) {
  if (Find(window) == nullptr) return;
  m_focus = window;
  m_foreground = TopLevelOf(window);
}

// A window with children is a container and never takes the focus. That is why a combo box made by
// AddComboBox is skipped while its Edit child is listed.
bool SimDesktop::TakesFocus(WindowHandle window) {
  const Window* w = Find(window);
  if (w == nullptr || !w->children.empty() || EqualsAsciiNoCase(w->className, u"Static"))
    return false;
  return !(IsButtonClass(w->className) && (w->style & BS_TYPEMASK) == BS_GROUPBOX);
}

// Walks in preorder over visible children: a control comes before its own descendants, and a
// hidden child drops its whole subtree. Example: a dialog holding [Static, ComboBox{Edit}, Button]
// yields [Edit, Button].
void SimDesktop::FocusOrder(WindowHandle window, std::vector<WindowHandle>& out) {
  const Window* w = Find(window);
  if (w == nullptr) return;
  for (WindowHandle child : w->children) {
    const Window* c = Find(child);
    if (c == nullptr || !c->visible) continue;
    if (TakesFocus(child)) out.push_back(child);
    FocusOrder(child, out);
  }
}

// A combo box without an Edit child keeps its own text.
WindowHandle SimDesktop::TextHolder(WindowHandle window) {
  const Window* w = Find(window);
  if (w != nullptr && EqualsAsciiNoCase(w->className, u"ComboBox")) {
    WindowHandle edit = ComboEdit(window);
    if (edit != kNoWindow) return edit;
  }
  return window;
}

// Needs the focused window and all its ancestors to be visible. A character above U+FFFF becomes a
// surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 +
// 0x200 = 0xDE00.
void SimDesktop::TypeCharacter(char32_t character) {
  Window* w = Find(m_focus);
  if (w == nullptr || !IsVisible(m_focus)) return;
  if (character < 0x10000) {
    w->text.push_back(static_cast<char16_t>(character));
  } else {
    character -= 0x10000;
    w->text.push_back(static_cast<char16_t>(0xD800 + (character >> 10)));
    w->text.push_back(static_cast<char16_t>(0xDC00 + (character & 0x3FF)));
  }
}

void SimDesktop::TypeBackspace() {
  Window* w = Find(m_focus);
  if (w == nullptr || w->text.empty()) return;
  // A trailing low surrogate after a high surrogate is one character, so both units go; any other
  // last unit goes alone.
  bool pair = w->text.size() >= 2 && (w->text.back() & 0xFC00) == 0xDC00 &&
              (w->text[w->text.size() - 2] & 0xFC00) == 0xD800;
  w->text.resize(w->text.size() - (pair ? 2 : 1));
}

void SimDesktop::TypeTab() {
  std::vector<WindowHandle> order;
  FocusOrder(m_foreground, order);
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), m_focus);
  // A focus outside the order (such as the window itself) or on the last entry wraps to the first.
  // With [Edit1, Edit2, OK] and the focus on OK, Tab moves to Edit1.
  m_focus = (it == order.end() || std::next(it) == order.end()) ? order.front() : *std::next(it);
}

void SimDesktop::TypeEnter() {
  const Window* focus = Find(m_focus);
  if (focus != nullptr && IsButtonClass(focus->className)) {
    std::uint32_t type = focus->style & BS_TYPEMASK;
    // A focused button reacts only when it is a push button; a focused check box or radio button
    // falls through to the search for the default button.
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
      ClickButton(m_focus);
      return;
    }
  }
  std::vector<WindowHandle> order;
  FocusOrder(m_foreground, order);
  // The first default push button in Tab order wins; when there is none, Enter does nothing.
  for (WindowHandle candidate : order) {
    const Window* w = Find(candidate);
    if (IsButtonClass(w->className) && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      ClickButton(candidate);
      return;
    }
  }
}

std::vector<WindowHandle> SimDesktop::TopLevelWindows() {
  std::vector<WindowHandle> result;
  for (WindowHandle handle : m_topLevel) {
    const Window* w = Find(handle);
    // Leaves out hidden windows and this program's own windows, in order of addition.
    if (w->visible && w->processId != kOwnProcess) result.push_back(handle);
  }
  return result;
}

bool SimDesktop::IsWindow(WindowHandle window) {
  return Find(window) != nullptr;
}

bool SimDesktop::IsVisible(WindowHandle window) {
  const Window* w = Find(window);
  if (w == nullptr) return false;
  // A window counts as visible only when it and every ancestor are shown.
  while (w != nullptr) {
    if (!w->visible) return false;
    w = w->parent == kNoWindow ? nullptr : Find(w->parent);
  }
  return true;
}

std::u16string SimDesktop::ClassName(WindowHandle window) {
  const Window* w = Find(window);
  return w == nullptr ? std::u16string() : w->className;
}

std::u16string SimDesktop::Text(WindowHandle window) {
  // For a combo box this reads the text of its Edit child.
  const Window* w = Find(TextHolder(window));
  return w == nullptr ? std::u16string() : w->text;
}

std::u16string SimDesktop::ExecutablePath(WindowHandle window) {
  // The executable is that of the owner: none where no owner is known.
  const Window* w = Find(TopLevelOf(window));
  return w == nullptr || w->ownerTrust == OwnerTrust::kUnknown ? std::u16string()
                                                               : w->executablePath;
}

WindowOwnership SimDesktop::WindowOwner(WindowHandle window) {
  // Ownership comes from the top-level ancestor. With unknown trust the default WindowOwnership is
  // returned, with no process identifier.
  const Window* w = Find(TopLevelOf(window));
  if (w == nullptr || w->ownerTrust == OwnerTrust::kUnknown) return {};
  return {w->processId, w->ownerTrust};
}

bool SimDesktop::BringToFront(WindowHandle window) {
  const Window* w = Find(window);
  // Only top-level windows can be brought to the front. m_topLevel is not reordered, so hit
  // testing stays the same.
  if (w == nullptr || w->parent != kNoWindow) return false;
  m_foreground = window;
  // A focus already inside this window stays where it is.
  if (TopLevelOf(m_focus) != window) {
    // A dialog that becomes active gives the focus to its first control.
    std::vector<WindowHandle> order;
    FocusOrder(window, order);
    m_focus = order.empty() ? window : order.front();
  }
  return true;
}

bool SimDesktop::Hit(WindowHandle window, int x, int y) const {
  const Window* w = Find(window);
  // Checks only the window's own visible flag. Hidden ancestors still count because
  // WindowFromPoint descends only through windows that were hit.
  return w != nullptr && w->visible && w->rect && w->rect->Contains(x, y);
}

WindowHandle SimDesktop::WindowFromPoint(int x, int y) {
  auto top = std::find_if(m_topLevel.begin(), m_topLevel.end(),
                          [&](WindowHandle handle) { return Hit(handle, x, y); });
  // Only the first top-level window holding the point is considered. When it belongs to this
  // program the result is kNoWindow, even if another window lies beneath it.
  if (top == m_topLevel.end() || Find(*top)->processId == kOwnProcess) return kNoWindow;
  // Down through the children, always into the first one in Z order that
  // holds the point.
  WindowHandle found = *top;
  for (;;) {
    const std::vector<WindowHandle>& children = Find(found)->children;
    auto child = std::find_if(children.begin(), children.end(),
                              [&](WindowHandle handle) { return Hit(handle, x, y); });
    if (child == children.end()) return found;
    found = *child;
  }
}

WindowHandle SimDesktop::FirstChild(WindowHandle window) {
  const Window* w = Find(window);
  return (w == nullptr || w->children.empty()) ? kNoWindow : w->children.front();
}

WindowHandle SimDesktop::Sibling(WindowHandle window, int step) {
  const Window* w = Find(window);
  // Top-level windows have no siblings here, so stepping from one gives kNoWindow.
  if (w == nullptr || w->parent == kNoWindow) return kNoWindow;
  const std::vector<WindowHandle>& siblings = Find(w->parent)->children;
  auto it = std::find(siblings.begin(), siblings.end(), window);
  // Steps from the window's index. With children [A, B, C], a step of -1 from A gives -1 and so
  // kNoWindow, while a step of 1 from B gives C.
  auto index = static_cast<std::ptrdiff_t>(it - siblings.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size())) return kNoWindow;
  return siblings[static_cast<std::size_t>(index)];
}

WindowHandle SimDesktop::NextSibling(WindowHandle window) {
  return Sibling(window, 1);
}
WindowHandle SimDesktop::PreviousSibling(WindowHandle window) {
  return Sibling(window, -1);
}

int SimDesktop::ControlId(WindowHandle window) {
  const Window* w = Find(window);
  return w == nullptr ? 0 : w->controlId;
}

std::uint32_t SimDesktop::Style(WindowHandle window) {
  const Window* w = Find(window);
  return w == nullptr ? 0 : w->style;
}

bool SimDesktop::SetText(WindowHandle window, std::u16string_view text) {
  // Writes into a combo box's Edit child when there is one, so Text returns the same string
  // afterwards.
  Window* w = Find(TextHolder(window));
  if (w == nullptr) return false;
  w->text.assign(text);
  return true;
}

std::u16string SimDesktop::ControlLabel(WindowHandle window) {
  const Window* w = Find(window);
  return w == nullptr ? std::u16string() : w->label;
}

std::u16string SimDesktop::BrowserAddress(WindowHandle window) {
  const Window* w = Find(window);
  return w == nullptr ? std::u16string() : w->browserAddress;
}

bool SimDesktop::ClickButton(WindowHandle window) {
  Window* w = Find(window);
  // A window of a non-button class is not clicked, and its click count stays unchanged.
  if (w == nullptr || !IsButtonClass(w->className)) return false;
  // The count grows on every click, whatever the style, before the checked state changes and
  // before the handler runs.
  ++w->clickCount;
  switch (w->style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    // Auto check boxes and auto three-state buttons flip between checked and unchecked, while an
    // auto radio button only ever becomes checked.
    case BS_AUTO3STATE:
      w->checked = !w->checked;
      break;
    case BS_AUTORADIOBUTTON:
      w->checked = true;
      break;
    default:
      break;
  }
  // The handler may close the window, so it runs from a copy.
  std::function<void()> handler = w->onClick;
  if (handler) handler();
  return true;
}

std::optional<ScreenRect> SimDesktop::WindowRect(WindowHandle window) {
  const Window* w = Find(window);
  if (w == nullptr || !w->rect) return std::nullopt;
  return ScreenRect{w->rect->left, w->rect->top, w->rect->width, w->rect->height};
}

}  // namespace quillock::platform
