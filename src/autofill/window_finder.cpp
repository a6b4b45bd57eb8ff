/*
 * Decides the finder tool's candidate by filtering the window under the pointer. It is optionally
 * lifted to its top-level window, then must descend from the given parent, pass the control
 * identification and pass the caller's test. Ancestry is found by walking a window's controls, so
 * each helper can cost a full walk per top-level window examined.
 */
#include "autofill/window_finder.h"

#include <algorithm>

#include "autofill/control_ident.h"

namespace quillock {

WindowHandle TopLevelWindowOf(Desktop& desktop, WindowHandle window) {
  if (window == platform::kNoWindow) return platform::kNoWindow;
  const std::vector<WindowHandle> windows = desktop.TopLevelWindows();
  if (std::find(windows.begin(), windows.end(), window) != windows.end()) return window;
  for (WindowHandle top : windows) {
    // A window that is not itself top-level belongs to the first listed top-level window whose
    // control walk contains it.
    if (IsDescendantOf(desktop, top, window)) return top;
  }
  return platform::kNoWindow;
}

bool IsDescendantOf(Desktop& desktop, WindowHandle parent, WindowHandle window) {
  if (parent == platform::kNoWindow || window == platform::kNoWindow) return false;
  for (const WalkedControl& control : WalkControls(desktop, parent)) {
    if (control.window == window) return true;
  }
  return false;
}

WindowHandle FinderCandidate(Desktop& desktop, WindowHandle underPointer,
                             const FinderSettings& settings) {
  WindowHandle candidate = underPointer;
  if (candidate == platform::kNoWindow) return platform::kNoWindow;
  if (settings.topLevel) candidate = TopLevelWindowOf(desktop, candidate);
  if (candidate == platform::kNoWindow) return platform::kNoWindow;
  if (settings.parent != platform::kNoWindow &&
      !IsDescendantOf(desktop, settings.parent, candidate))
    return platform::kNoWindow;
  // A kindMask of 0 skips identification entirely; Identify is never asked with an empty mask.
  if (settings.kindMask != 0) {
    CCtlIdent ident;
    if (!ident.Identify(desktop, candidate, settings.kindMask)) return platform::kNoWindow;
  }
  if (settings.accept && !settings.accept(candidate)) return platform::kNoWindow;
  return candidate;
}

}  // namespace quillock
