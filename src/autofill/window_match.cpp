#include "autofill/window_match.h"

#include <algorithm>

#include "autofill/control_ident.h"
#include "autofill/wildcard.h"
#include "framework/string_table.h"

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
  std::u16string_view fileName = path.substr(static_cast<std::size_t>(path.rend() - last));
  return WildcardMatch(pattern, fileName, false);
}

}  // namespace

bool ControlChecksPass(const CAutoFillData& setting, Desktop& desktop, WindowHandle window) {
  for (const auto& check : setting.m_controls) {
    WindowHandle control = FindControlByCheck(desktop, window, check->m_controlId,
                                              check->GetClassName(), check->m_occurrence);
    // A check asks for the control to be there: a missing one fails, also
    // when its pattern would match an empty text.
    std::u16string text;
    if (!ReadControlText(desktop, control, text, kControlTextBuffer)) return false;
    SecureString current(text);
    std::fill(text.begin(), text.end(), u'\0');
    if (!WildcardMatch(check->GetText(), current, true)) return false;
  }
  return true;
}

bool MatchesWindow(const CAutoFillData& setting, CWindowInfo& window, bool skipControlChecks) {
  const uint32_t flags = setting.m_flags;
  if ((flags & (AF_TITLE | AF_CLASS)) == 0) return false;
  Desktop& desktop = window.GetDesktop();
  if ((flags & AF_COMPUTER) && !WildcardMatch(setting.GetComputer(), desktop.ComputerName(), true))
    return false;
  if ((flags & AF_TITLE) && !WildcardMatch(setting.GetTitle(), window.GetTitle(), true))
    return false;
  if ((flags & AF_CLASS) && !WildcardMatch(setting.GetClass(), window.GetClassName(), true))
    return false;
  if (flags & AF_APPLICATION) {
    window.FetchApplication();
    if (!ApplicationMatches(setting.GetApplication(), window.GetApplication())) return false;
  }
  if (flags & AF_URL) {
    window.FetchUrl();
    if (!WildcardMatch(setting.GetUrl(), window.GetUrl(), true)) return false;
  }
  return skipControlChecks || ControlChecksPass(setting, desktop, window.GetWindow());
}

WindowHandle FindCurrentWindow(Desktop& desktop, const CAutoFillData& setting,
                               WindowHandle previous, bool withControlChecks,
                               const std::function<void(const std::u16string&)>& complain) {
  if (previous != platform::kNoWindow && desktop.IsWindow(previous) &&
      desktop.IsVisible(previous)) {
    CWindowInfo info(desktop, previous);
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
