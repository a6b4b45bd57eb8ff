/*
 * Tests AutoFill settings against window snapshots. CMatchCriteria decrypts a setting's patterns
 * once. MatchesWindow reads the computer name only when it is needed and runs the cheap title and
 * class tests before fetching the application path and address; the control checks come last.
 * FindCurrentWindow tries the previous window first and otherwise scans a fresh window list in its
 * order.
 */
#include "autofill/window_match.h"

#include <algorithm>

#include "autofill/control_ident.h"
#include "autofill/wildcard.h"
#include "framework/string_table.h"
#include "platform/desktop_operation.h"

namespace quillock {
namespace {

constexpr std::size_t kControlTextBuffer = 256;

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// Paths may be written with either separator (settings made on Windows use
// "\"); both sides are compared with "/".
SecureString WithSlashes(std::u16string_view text) {
  SecureString out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'\\') out[i] = u'/';
  }
  return out;
}

bool ApplicationMatches(std::u16string_view pattern, std::u16string_view path) {
  if (std::any_of(pattern.begin(), pattern.end(), IsSeparator)) {
    return WildcardMatch(WithSlashes(pattern), WithSlashes(path), false);
  }
  auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator);
  // rend() - last is the separator's index plus one, or 0 when there is no separator, in which
  // case the whole path is the file name.
  std::u16string_view fileName = path.substr(static_cast<std::size_t>(path.rend() - last));
  return WildcardMatch(pattern, fileName, false);
}

}  // namespace

bool ControlChecksPass(const CAutoFillData& setting, Desktop& desktop, WindowHandle window) {
  platform::DesktopOperation operation(desktop);
  for (const auto& check : setting.m_controls) {
    WindowHandle control = FindControlByCheck(desktop, window, check->m_controlId,
                                              check->GetClassName(), check->m_occurrence);
    // A check asks for the control to be there: a missing one fails, also
    // when its pattern would match an empty text.
    std::u16string text;
    // The first failing check ends the test, and the controls of later checks are not read.
    if (!ReadControlText(desktop, control, text, kControlTextBuffer)) return false;
    SecureString current(text);
    // The plain copy is zeroed once the wiping copy holds the text, so only the SecureString keeps
    // it.
    std::fill(text.begin(), text.end(), u'\0');
    if (!WildcardMatch(check->GetText(), current, true)) return false;
  }
  return true;
}

CMatchCriteria::CMatchCriteria(const CAutoFillData& setting) : m_flags(setting.m_flags) {
  // A setting that can never match leaves every pattern empty, and Matches rejects it before
  // reading any of them.
  if (!CanMatch()) return;
  if (m_flags & AF_COMPUTER) m_computer = setting.GetComputer();
  if (m_flags & AF_TITLE) m_title = setting.GetTitle();
  if (m_flags & AF_CLASS) m_class = setting.GetClass();
  if (m_flags & AF_APPLICATION) m_application = setting.GetApplication();
  if (m_flags & AF_URL) m_url = setting.GetUrl();
}

bool CMatchCriteria::Matches(CWindowInfo& window, std::u16string_view computerName) const {
  if (!CanMatch()) return false;
  if ((m_flags & AF_COMPUTER) && !WildcardMatch(m_computer, computerName, true)) return false;
  if ((m_flags & AF_TITLE) && !WildcardMatch(m_title, window.GetTitle(), true)) return false;
  if ((m_flags & AF_CLASS) && !WildcardMatch(m_class, window.GetClassName(), true)) return false;
  // The application path is fetched only here, after the cheaper criteria passed, and stays cached
  // in the snapshot.
  if (m_flags & AF_APPLICATION) {
    window.FetchApplication();
    if (!ApplicationMatches(m_application, window.GetApplication())) return false;
  }
  if (m_flags & AF_URL) {
    // FetchUrl reads the address again on each call, so the address tested is current.
    window.FetchUrl();
    if (!WildcardMatch(m_url, window.GetUrl(), true)) return false;
  }
  return true;
}

bool MatchesWindow(const CAutoFillData& setting, CWindowInfo& window, bool skipControlChecks) {
  const CMatchCriteria criteria(setting);
  if (!criteria.CanMatch()) return false;
  Desktop& desktop = window.GetDesktop();
  const std::u16string computer =
      criteria.UsesComputerName() ? desktop.ComputerName() : std::u16string();
  if (!criteria.Matches(window, computer)) return false;
  return skipControlChecks || ControlChecksPass(setting, desktop, window.GetWindow());
}

WindowHandle FindCurrentWindow(Desktop& desktop, const CAutoFillData& setting,
                               WindowHandle previous, bool withControlChecks,
                               const std::function<void(const std::u16string&)>& complain) {
  if (previous != platform::kNoWindow && desktop.IsWindow(previous) &&
      desktop.IsVisible(previous)) {
    CWindowInfo info(desktop, previous);
    // The previous window gets a fresh snapshot of its own and is kept only while it still matches
    // under the same control-check choice.
    if (info.Refresh(previous) && MatchesWindow(setting, info, !withControlChecks)) return previous;
  }
  CWindowInfoArray windows(desktop);
  windows.RefreshWindowList();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (MatchesWindow(setting, windows[i], !withControlChecks)) return windows[i].GetWindow();
  }
  if (complain) complain(LoadString(kMsgCannotFindCurrentWindow));
  return platform::kNoWindow;
}

}  // namespace quillock
