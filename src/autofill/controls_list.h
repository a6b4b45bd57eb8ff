#pragma once
// The controls list of the Recognize Window dialog as data: one row per
// control of the target window that a control check can name, with the check
// text the user gave it. The dialog shows the rows; the setting's control
// checks are made from them.
//
// A row names its control the way FindControlByCheck looks for it: by control
// ID, or (ID 0) by class name and occurrence. The occurrence of an ID row
// counts the visible windows with that ID and class so far in the walk (two
// property pages may both have an ID 1001); that of a class row counts the
// visible windows of its class, the children of combo boxes included though
// they are not listed. So every row's check finds its own control again.
#include <memory>
#include <string>
#include <vector>

#include "autofill/window_info.h"
#include "model/records/autofill_data.h"
#include "storage/secure_buffer.h"

namespace quillock {

constexpr uint32_t kMsgResetControlChecks = 20091;  // "Do you want to reset all control checks?"
constexpr std::size_t kControlsListTypeColumnLimit = 79;

class CCLItem {
 public:
  int m_controlId = 0;  // 0: identified by class name and occurrence
  int m_occurrence = 0;
  SecureString m_checkText;                     // empty: no check
  WindowHandle m_window = platform::kNoWindow;  // none while the control is absent
  std::u16string m_className;
  std::u16string m_description;  // label or caption
};

using CCLItemArray = std::vector<std::unique_ptr<CCLItem>>;

// The rows of the setting's control checks, none of them present yet.
CCLItemArray ControlsListFromChecks(const CAFControlArray& checks);

// Replaces the setting's control checks by one for every row with a check
// text, in row order.
void StoreControlsList(const CCLItemArray& rows, CAutoFillData& setting);

// Collects the target's controls into the rows: a row that names a control
// is updated (class, description, current window), other controls get new
// rows; afterwards rows without a current window and without a check text are
// dropped. A target that is not a window leaves only the rows with checks.
void RefreshControlsList(Desktop& desktop, WindowHandle target, CCLItemArray& rows);

// Clears every check text ("Reset").
void ResetControlChecks(CCLItemArray& rows);

// A row as the list shows it, three tab-separated columns: the class with
// the description in double quotes (at most 79 characters), the ID or
// "class#occurrence", the check text.
std::u16string FormatControlsListRow(const CCLItem& row);

}  // namespace quillock
