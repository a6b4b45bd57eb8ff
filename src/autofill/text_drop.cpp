/*
 * Finds the edit field under a screen point and sets its text. TextFieldAt is the shared test,
 * requiring the window at the point to be identified as kKindEdit; the drop also requires an owner
 * without refusal before SetText is called.
 */
#include "autofill/text_drop.h"

#include "autofill/window_owner_check.h"

namespace quillock {

WindowHandle TextFieldAt(Desktop& desktop, int x, int y) {
  WindowHandle window = desktop.WindowFromPoint(x, y);
  if (window == platform::kNoWindow) return platform::kNoWindow;
  CCtlIdent ident;
  return ident.Identify(desktop, window, kKindEdit) ? window : platform::kNoWindow;
}

bool IsTextFieldAt(Desktop& desktop, int x, int y) {
  return TextFieldAt(desktop, x, y) != platform::kNoWindow;
}

bool DropTextOnControl(Desktop& desktop, int x, int y, std::u16string_view text) {
  WindowHandle field = TextFieldAt(desktop, x, y);
  return field != platform::kNoWindow && OwnerRefusal(desktop, field) == 0 &&
         desktop.SetText(field, text);
}

}  // namespace quillock
