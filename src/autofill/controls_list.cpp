/*
 * Keeps the rows of a setting's controls list in step with both the stored control checks and a
 * live target window. ControlsListFromChecks turns checks into rows. RefreshControlsList attaches
 * rows to the visible controls of the target and adds rows for controls not yet listed.
 * StoreControlsList writes back only the rows that have check text. Each row carries the control
 * ID, class and occurrence by which FindControlByCheck finds the control again.
 */
#include "autofill/controls_list.h"

#include <algorithm>
#include <map>

#include "autofill/control_ident.h"
#include "autofill/wildcard.h"
#include "platform/desktop_operation.h"

namespace quillock {
namespace {

constexpr std::size_t kClassBuffer = 256;

bool IsOneOf(std::u16string_view className, std::initializer_list<std::u16string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::u16string_view name) { return EqualsNoCase(className, name); });
}

// Push buttons, default push buttons, user buttons and owner-drawn buttons;
// not check boxes, radio buttons or group boxes.
bool IsListedButtonStyle(std::uint32_t style) {
  // The mask keeps only the button-type bits, so other style bits do not affect the test.
  std::uint32_t type = style & platform::BS_TYPEMASK;
  return type == platform::BS_PUSHBUTTON || type == platform::BS_DEFPUSHBUTTON ||
         type == platform::BS_USERBUTTON || type == platform::BS_OWNERDRAW;
}

// Whether the row names the control (controlId 0: by class and occurrence).
bool RowNames(const CCLItem& row, int controlId, const std::u16string& className, int occurrence) {
  // With an ID, a stored occurrence of 0 counts as 1 and an empty stored class matches any class;
  // without an ID, class and occurrence must match exactly, case included.
  if (controlId != 0) {
    return row.m_controlId == controlId && std::max(row.m_occurrence, 1) == occurrence &&
           (row.m_className.empty() || EqualsNoCase(row.m_className, className));
  }
  return row.m_controlId == 0 && row.m_className == className && row.m_occurrence == occurrence;
}

}  // namespace

CCLItemArray ControlsListFromChecks(const CAFControlArray& checks) {
  CCLItemArray rows;
  for (const auto& check : checks) {
    auto row = std::make_unique<CCLItem>();
    row->m_controlId = check->m_controlId;
    row->m_occurrence = check->m_occurrence;
    row->m_className = check->GetClassName().ToU16String();
    row->m_checkText = check->GetText();
    rows.push_back(std::move(row));
  }
  return rows;
}

void StoreControlsList(const CCLItemArray& rows, CAutoFillData& setting) {
  CAFControlArray checks;
  for (const auto& row : rows) {
    // Rows without check text are not stored, so clearing a row's text removes its check.
    if (row->m_checkText.empty()) continue;
    auto check = std::make_unique<CAFControl>(setting.GetKeyObject());
    check->m_controlId = row->m_controlId;
    check->m_occurrence = row->m_occurrence;
    check->SetClassName(row->m_className);
    check->SetText(row->m_checkText);
    checks.push_back(std::move(check));
  }
  // The setting's earlier checks are replaced as a whole.
  setting.m_controls = std::move(checks);
}

void RefreshControlsList(Desktop& desktop, WindowHandle target, CCLItemArray& rows) {
  // Every row loses its window first; rows not found again below stay detached, and those without
  // check text are erased at the end.
  for (auto& row : rows) row->m_window = platform::kNoWindow;
  platform::DesktopOperation operation(desktop);
  if (desktop.IsWindow(target)) {
    const std::vector<WalkedControl> walked = WalkControls(desktop, target);
    // The occurrences count what FindControlByCheck counts: visible windows
    // of the class, and of the class with the ID.
    std::map<std::u16string, int> classCounts;
    std::map<std::pair<int, std::u16string>, int> idCounts;
    // Filled in walk order, which always visits a parent before its children, so a parent's flag
    // is ready when its child needs it.
    std::vector<bool> insideCombo(walked.size(), false);
    for (std::size_t i = 0; i < walked.size(); ++i) {
      const WalkedControl& control = walked[i];
      const std::u16string className = Truncated(control.className, kClassBuffer);
      const bool combo = IsOneOf(className, {u"COMBOBOX", u"COMBOBOXEX32"});
      if (control.parent >= 0) {
        const auto parent = static_cast<std::size_t>(control.parent);
        insideCombo[i] =
            insideCombo[parent] || IsOneOf(Truncated(walked[parent].className, kClassBuffer),
                                           {u"COMBOBOX", u"COMBOBOXEX32"});
      }
      const int rawId = desktop.ControlId(control.window);
      const std::u16string folded = LowerCase(className);
      // Keys use the lowercased class, so "Edit" and "EDIT" share one count.
      const int classOccurrence = ++classCounts[folded];
      const int idOccurrence = ++idCounts[{rawId, folded}];
      // Controls without a usable ID (0, -1) are not listed; a control whose
      // ID is its own window handle (Windows Forms) is named by class.
      int controlId = rawId;
      // Example: a control whose ID equals the low 32 bits of its handle gets controlId 0 and is
      // then named by its class occurrence.
      if (static_cast<std::uint32_t>(rawId) == static_cast<std::uint32_t>(control.window))
        controlId = 0;
      const int occurrence = controlId != 0 ? idOccurrence : classOccurrence;
      // Skipped controls have already advanced both counters, so later occurrences still count
      // them.
      if (insideCombo[i] || rawId == 0 || rawId == -1) continue;

      std::u16string description;
      // Controls of any class other than edit, combo box and button are listed with an empty
      // description.
      if (IsOneOf(className, {u"EDIT", u"RICHEDIT"})) {
        description = FieldLabel(desktop, control.window);
      } else if (combo) {
        // listed without a description; its children are not listed
      } else if (IsOneOf(className, {u"BUTTON"})) {
        // Check boxes, radio buttons and group boxes are left out altogether.
        if (!IsListedButtonStyle(desktop.Style(control.window))) continue;
        description = ButtonCaption(desktop, control.window);
      }

      // A matched row keeps its ID and occurrence; only its class, description and window are
      // refreshed.
      auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
        return RowNames(*row, controlId, className, occurrence);
      });
      CCLItem* row = nullptr;
      if (found != rows.end()) {
        row = found->get();
      } else {
        rows.push_back(std::make_unique<CCLItem>());
        row = rows.back().get();
        row->m_controlId = controlId;
        row->m_occurrence = occurrence;
      }
      row->m_className = className;
      row->m_description = std::move(description);
      row->m_window = control.window;
    }
  }
  // A row survives if a control was found for it, or if it has check text even though its control
  // is absent now.
  std::erase_if(rows, [](const auto& row) {
    return row->m_window == platform::kNoWindow && row->m_checkText.empty();
  });
}

void ResetControlChecks(CCLItemArray& rows) {
  for (auto& row : rows) row->m_checkText.clear();
}

std::u16string FormatControlsListRow(const CCLItem& row) {
  std::u16string type = row.m_className;
  if (!row.m_description.empty()) type += u" \"" + row.m_description + u"\"";
  // The type column keeps at most kControlsListTypeColumnLimit units and never half a surrogate
  // pair.
  type = Truncated(std::move(type), kControlsListTypeColumnLimit + 1);
  std::u16string id;
  if (row.m_controlId != 0) {
    id = FormatControlId(row.m_controlId);
  } else if (row.m_occurrence >= 1) {
    id = FormatClassOccurrence(row.m_className, row.m_occurrence);
  }
  // Tabs separate the three columns: type, ID and check text.
  return type + u'\t' + id + u'\t' + std::u16string(row.m_checkText.view());
}

}  // namespace quillock
