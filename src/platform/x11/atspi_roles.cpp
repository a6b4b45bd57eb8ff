/*
 * Turns an accessible object's role and states into the class name, style bits, ID rule and child
 * rule of the Windows-style control model, and derives the numbers that stable control IDs carry.
 * ShapeOf tests the text-entry roles before its switch, so an editable spin button becomes an
 * Edit; all button roles go through one helper; every other role gets a class name built by
 * RoleClassName. StableControlId hashes either the accessible ID or the tree path, together with
 * the role.
 */
#include "platform/x11/atspi_roles.h"

#include "platform/desktop.h"
#include "platform/x11/atspi_util.h"

namespace quillock::platform::atspi {
namespace {

// Roles of controls a user operates besides edits, buttons and combo boxes.
bool IsOperable(AtspiRole role) {
  // Roles listed here get IdRule::kStable in ShapeOf's default case but keep all their children; a
  // spin button without editable text also lands here.
  switch (role) {
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_SCROLL_BAR:
    case ATSPI_ROLE_PAGE_TAB_LIST:
    case ATSPI_ROLE_PROGRESS_BAR:
    case ATSPI_ROLE_DIAL:
    case ATSPI_ROLE_CALENDAR:
    case ATSPI_ROLE_DATE_EDITOR:
    case ATSPI_ROLE_TERMINAL:
      return true;
    default:
      return false;
  }
}

// Every button has a stable ID and no children in the model, so a caption held as a child text is
// never walked.
ControlShape Button(std::uint32_t style) {
  ControlShape shape{u"Button", style, IdRule::kStable, ChildRule::kNone};
  shape.isButton = true;
  return shape;
}

}  // namespace

bool IsTextEntryRole(AtspiRole role) {
  return role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_PASSWORD_TEXT;
}

ControlShape ShapeOf(AtspiRole role, StateBits states, bool hasEditableText) {
  // A spin button counts as an Edit only when it has editable text; otherwise it falls through to
  // the default case.
  if (IsTextEntryRole(role) || (role == ATSPI_ROLE_SPIN_BUTTON && hasEditableText)) {
    std::uint32_t style = 0;
    if (role == ATSPI_ROLE_PASSWORD_TEXT) style |= ES_PASSWORD;
    if (HasState(states, ATSPI_STATE_MULTI_LINE)) style |= ES_MULTILINE;
    // ES_READONLY is set by the absence of the EDITABLE state, so a text object without that state
    // reads as read-only.
    if (!HasState(states, ATSPI_STATE_EDITABLE)) style |= ES_READONLY;
    ControlShape shape{u"Edit", style, IdRule::kStable, ChildRule::kNone};
    shape.isEdit = true;
    return shape;
  }
  switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
      // Only a push button in the IS_DEFAULT state gets BS_DEFPUSHBUTTON; a push-button menu is
      // always a plain push button.
      return Button(HasState(states, ATSPI_STATE_IS_DEFAULT) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ATSPI_ROLE_PUSH_BUTTON_MENU:
      return Button(BS_PUSHBUTTON);
    case ATSPI_ROLE_TOGGLE_BUTTON:
      return Button(BS_AUTOCHECKBOX | BS_PUSHLIKE);
    case ATSPI_ROLE_CHECK_BOX:
      return Button(BS_AUTOCHECKBOX);
    case ATSPI_ROLE_RADIO_BUTTON:
      return Button(BS_AUTORADIOBUTTON);
    case ATSPI_ROLE_COMBO_BOX: {
      ControlShape shape{u"ComboBox", 0, IdRule::kStable, ChildRule::kEditOnly};
      shape.isComboBox = true;
      return shape;
    }
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
      return ControlShape{u"Static", 0, IdRule::kStatic, ChildRule::kNone};
    default:
      return ControlShape{RoleClassName(role), 0,
                          IsOperable(role) ? IdRule::kStable : IdRule::kNone, ChildRule::kAll};
  }
}

std::u16string RoleClassName(AtspiRole role) {
  GCharPtr name(atspi_role_get_name(role));
  std::u16string out;
  bool upper = true;
  // Separators are dropped and the letter after one is upper-cased, so "page tab list" becomes
  // "PageTabList"; each other byte is widened to one char16_t as it is.
  for (const char* c = name.get(); c != nullptr && *c != '\0'; ++c) {
    if (*c == ' ' || *c == '-' || *c == '_') {
      upper = true;
      continue;
    }
    char letter = *c;
    if (upper && letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    out += static_cast<char16_t>(static_cast<unsigned char>(letter));
    upper = false;
  }
  // A null name or one made only of separators gives an empty result, reported as "Unknown".
  return out.empty() ? u"Unknown" : out;
}

int StableControlId(std::string_view accessibleId, std::string_view treePath, AtspiRole role) {
  // FNV-1a, 32 bits.
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](std::string_view bytes) {
    for (unsigned char byte : bytes) {
      hash ^= byte;
      hash *= 16777619u;
    }
  };
  // The "id:" and "path:" prefixes keep an accessible ID from hashing like a tree path with the
  // same text.
  if (!accessibleId.empty()) {
    mix("id:");
    mix(accessibleId);
  } else {
    mix("path:");
    mix(treePath);
  }
  const auto roleNumber = static_cast<unsigned char>(role);
  // The role is mixed in as a single byte, so a widget whose ID or path matches another's but
  // whose role differs usually gets a different number.
  mix(std::string_view(reinterpret_cast<const char*>(&roleNumber), 1));
  // Masking to 31 bits keeps the ID non-negative, so it is never -1; a masked hash of 0 becomes 1,
  // so it never looks like a container's 0.
  const int id = static_cast<int>(hash & 0x7FFFFFFFu);
  return id == 0 ? 1 : id;
}

}  // namespace quillock::platform::atspi
