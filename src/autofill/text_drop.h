#pragma once
// SHIFT-drag of a text onto a text field of another program: the field under
// a screen position, as the drag cursor shows it, and the drop that sets its
// text. Only what the control identification takes for an edit field counts
// (a combo box takes the text through its edit child); windows of this
// program are never targets, as the desktop does not report them.
#include <string_view>

#include "autofill/control_ident.h"

namespace quillock {

// The text field at the screen position; kNoWindow when the window there is
// none or not recognised as an edit field.
WindowHandle TextFieldAt(Desktop& desktop, int x, int y);

// Whether a drop at the position would reach a text field.
bool IsTextFieldAt(Desktop& desktop, int x, int y);

// Replaces the text of the text field at the position. False when there is
// no text field there, its window's owner is not a process of this user
// (window_owner_check.h) or it did not take the text.
bool DropTextOnControl(Desktop& desktop, int x, int y, std::u16string_view text);

}  // namespace quillock
