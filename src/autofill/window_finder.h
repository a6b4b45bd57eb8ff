#pragma once
// The rules of the finder tool: which window under the pointer is a
// candidate while the tool is dragged.
#include <functional>

#include "platform/desktop.h"

namespace quillock {

using platform::Desktop;
using platform::WindowHandle;

struct FinderSettings {
  // The top-level window instead of the control under the pointer.
  bool topLevel = false;
  // Only descendants of this window (kNoWindow: any).
  WindowHandle parent = platform::kNoWindow;
  // Only controls that the identification recognises with this kind mask
  // (0: any window).
  int kindMask = 0;
  // A further test of the caller (the wizard accepts only the controls it
  // listed); empty: none.
  std::function<bool(WindowHandle)> accept;
};

// The top-level window a window belongs to (itself when it is one);
// kNoWindow when it is none of the listed windows'.
WindowHandle TopLevelWindowOf(Desktop& desktop, WindowHandle window);

// Whether the window is a visible descendant of parent.
bool IsDescendantOf(Desktop& desktop, WindowHandle parent, WindowHandle window);

// The candidate for a window under the pointer (as WindowFromPoint gives it,
// which never gives one of this program's windows); kNoWindow when it is no
// candidate under the settings.
WindowHandle FinderCandidate(Desktop& desktop, WindowHandle underPointer,
                             const FinderSettings& settings);

}  // namespace quillock
