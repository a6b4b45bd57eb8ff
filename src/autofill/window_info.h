#pragma once
// Snapshots of the visible top-level windows of other applications.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"

namespace quillock {

using platform::Desktop;
using platform::WindowHandle;

class CWindowInfo {
 public:
  CWindowInfo(Desktop& desktop, WindowHandle window);

  // Reads title and class of the window again and forgets the application
  // path. False (with empty texts) when the handle is no longer a window.
  bool Refresh(WindowHandle window);
  // The path of the owning process's executable, read once after a refresh;
  // empty for a closed window or when it cannot be found.
  void FetchApplication();
  // The browser address, read again on every call: for an "IEFrame" window
  // from its address box, for other browsers as the desktop gives it (see
  // Desktop::BrowserAddress); empty for every other window.
  void FetchUrl();
  bool BringToFront();

  Desktop& GetDesktop() const { return *m_desktop; }
  WindowHandle GetWindow() const { return m_window; }
  const std::u16string& GetTitle() const { return m_title; }
  const std::u16string& GetClassName() const { return m_className; }
  // Empty while not fetched.
  const std::u16string& GetApplication() const;
  bool IsApplicationFetched() const { return m_application.has_value(); }
  const std::u16string& GetUrl() const { return m_url; }

  bool IsSeen() const { return m_seen; }
  void SetSeen(bool seen) { m_seen = seen; }
  // Per-window state of the AutoFill monitor; survives refreshes.
  bool IsHandled() const { return m_handled; }
  void SetHandled(bool handled) { m_handled = handled; }

 private:
  Desktop* m_desktop;
  WindowHandle m_window;
  std::u16string m_title;
  std::u16string m_className;
  std::optional<std::u16string> m_application;  // nullopt: not fetched yet
  std::u16string m_url;
  bool m_seen = true;
  bool m_handled = false;
};

// The desktop's window list. Elements are kept from one refresh to the next
// (their addresses too); new windows are appended, so the order is the order
// in which the windows were first seen.
class CWindowInfoArray {
 public:
  explicit CWindowInfoArray(Desktop& desktop) : m_desktop(&desktop) {}

  void RefreshWindowList();
  // The element of a window and its index, or (nullptr, -1).
  std::pair<CWindowInfo*, int> Find(WindowHandle window) const;
  // FetchApplication and FetchUrl of every element, in order.
  void FetchDetails();

  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  CWindowInfo& operator[](std::size_t index) const { return *m_items[index]; }
  void RemoveAll() { m_items.clear(); }

 private:
  Desktop* m_desktop;
  std::vector<std::unique_ptr<CWindowInfo>> m_items;
};

}  // namespace quillock
