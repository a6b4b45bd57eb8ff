/*
 * Keeps snapshots of top-level windows. Title and class are read on each refresh and cut to fixed
 * lengths. The executable path is fetched lazily and cached until the next refresh, while the
 * browser address is read again on demand. CWindowInfoArray reconciles its elements with the
 * desktop's current list and updates survivors in place, so pointers to them stay valid.
 */
#include "autofill/window_info.h"

#include "autofill/control_ident.h"

namespace quillock {
namespace {

constexpr std::size_t kTitleBuffer = 256;
constexpr std::size_t kClassBuffer = 256;
constexpr std::size_t kUrlBuffer = 1024;

// The address box of Internet Explorer.
constexpr int kAddressBoxId = 41477;
constexpr std::u16string_view kAddressBoxClass = u"ComboBoxEx32";

// A shared empty string lets GetApplication return a reference before the path is fetched.
const std::u16string kEmpty;

}  // namespace

CWindowInfo::CWindowInfo(Desktop& desktop, WindowHandle window)
    : m_desktop(&desktop), m_window(window) {}

bool CWindowInfo::Refresh(WindowHandle window) {
  m_window = window;
  // Cleared first so that a refresh, possibly to another handle, never keeps the old path or
  // address.
  m_application.reset();
  m_url.clear();
  if (!m_desktop->IsWindow(window)) {
    m_title.clear();
    m_className.clear();
    return false;
  }
  m_title = Truncated(m_desktop->Text(window), kTitleBuffer);
  m_className = Truncated(m_desktop->ClassName(window), kClassBuffer);
  return true;
}

const std::u16string& CWindowInfo::GetApplication() const {
  return m_application ? *m_application : kEmpty;
}

void CWindowInfo::FetchApplication() {
  if (m_application) return;
  // The path is not cut to a fixed buffer: a shortened path could match a
  // pattern meant for another program.
  m_application =
      m_desktop->IsWindow(m_window) ? m_desktop->ExecutablePath(m_window) : std::u16string();
}

void CWindowInfo::FetchUrl() {
  m_url.clear();
  if (m_className != u"IEFrame") {
    // Other browsers tell their address through the desktop.
    if (m_desktop->IsWindow(m_window))
      m_url = Truncated(m_desktop->BrowserAddress(m_window), kUrlBuffer);
    return;
  }
  // Looks for occurrence 0 of the control with the address box's id and class; when no such
  // control is found, the address stays empty.
  WindowHandle box = FindControlByCheck(*m_desktop, m_window, kAddressBoxId, kAddressBoxClass, 0);
  if (box != platform::kNoWindow) ReadControlText(*m_desktop, box, m_url, kUrlBuffer);
}

bool CWindowInfo::BringToFront() {
  return m_desktop->BringToFront(m_window);
}

void CWindowInfoArray::RefreshWindowList() {
  // Mark and sweep: every element starts unseen, listed windows are marked, and the rest are
  // erased.
  for (auto& item : m_items) item->SetSeen(false);
  for (WindowHandle window : m_desktop->TopLevelWindows()) {
    auto [item, index] = Find(window);
    if (item == nullptr) {
      m_items.push_back(std::make_unique<CWindowInfo>(*m_desktop, window));
      item = m_items.back().get();
    }
    item->SetSeen(true);
    item->Refresh(window);
  }
  // Erased from the back so that the indices still to visit are not shifted by an erase.
  for (std::size_t i = m_items.size(); i-- > 0;) {
    if (!m_items[i]->IsSeen()) m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::pair<CWindowInfo*, int> CWindowInfoArray::Find(WindowHandle window) const {
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->GetWindow() == window) return {m_items[i].get(), static_cast<int>(i)};
  }
  return {nullptr, -1};
}

void CWindowInfoArray::FetchDetails() {
  for (auto& item : m_items) {
    item->FetchApplication();
    item->FetchUrl();
  }
}

}  // namespace quillock
