#pragma once
// How an accessible object of the bus appears in the Windows-style control
// model that AutoFill works on:
//
//   text, entry, password text, editable spin button -> "Edit" (ES_PASSWORD
//       for password text, ES_MULTILINE for multi-line, ES_READONLY when not
//       editable);
//   push button -> "Button" BS_PUSHBUTTON (BS_DEFPUSHBUTTON for the default
//       one), toggle button -> BS_AUTOCHECKBOX | BS_PUSHLIKE, check box ->
//       BS_AUTOCHECKBOX, radio button -> BS_AUTORADIOBUTTON;
//   combo box -> "ComboBox", whose only child is its edit field (the list or
//       menu it pops up is left out, as on Windows);
//   label, static text -> "Static";
//   every other role -> the role's name in camel case ("Panel", "Filler",
//       "PageTabList"): containers that AutoFill walks through.
//
// Edits, buttons and labels have no children in the model (a web page's
// button holds its caption as a child text; a label holds its text).
//
// Control IDs: controls a user operates (edits, buttons, combo boxes, lists,
// trees, tables, sliders, tab lists, ...) get a stable ID (see StableControlId),
// labels get -1 as the static texts of a Windows dialog do, containers 0;
// so the Recognize Window list shows the controls and not the layout.
#include <atspi/atspi.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/x11/atspi_util.h"

namespace quillock::platform::atspi {

enum class IdRule {
  kNone,    // 0: a container
  kStatic,  // -1: a label
  kStable,  // derived from the widget's identity
};

enum class ChildRule {
  kAll,
  kNone,
  kEditOnly,  // a combo box: only its text field
};

struct ControlShape {
  std::u16string className;
  std::uint32_t style = 0;
  IdRule id = IdRule::kNone;
  ChildRule children = ChildRule::kAll;
  bool isEdit = false;
  bool isButton = false;
  bool isComboBox = false;
};

ControlShape ShapeOf(AtspiRole role, StateBits states, bool hasEditableText);

// "push button" -> "PushButton"; "Unknown" for roles libatspi has no name for.
std::u16string RoleClassName(AtspiRole role);

// Whether an object of the role may be a browser's address field.
bool IsTextEntryRole(AtspiRole role);

// The control ID of a widget: from the accessible ID that the toolkit gives
// it (Firefox, GTK 4 and recent Qt set one), else from its path in the
// window's tree, written as the role and the index among the siblings of the
// same role at each level ("filler/panel[0]/text[1]"). Both stay the same
// across runs of the program as long as its window is built the same way.
// The value is a 31-bit FNV-1a hash with the role mixed in: positive, never
// 0 or -1, so it reads like a dialog control ID in scripts ("EnterText
// 183746273 ...").
int StableControlId(std::string_view accessibleId, std::string_view treePath, AtspiRole role);

}  // namespace quillock::platform::atspi
