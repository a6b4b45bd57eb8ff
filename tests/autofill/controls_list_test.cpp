/*
 * Tests the Controls list that shows a window's controls and lets a setting attach text checks to
 * them. RefreshControlsList fills or updates rows from a window's walk, and FormatControlsListRow
 * renders each row as type, reference and check text separated by tabs. StoreControlsList copies
 * rows that carry a check into a setting, ControlChecksPass evaluates those checks against a
 * window, and ControlsListFromChecks rebuilds rows from stored checks, which a later refresh then
 * joins to live controls.
 */
#include "autofill/controls_list.h"

#include <gtest/gtest.h>

#include "autofill/control_ident.h"
#include "autofill/window_match.h"
#include "platform/sim/sim_desktop.h"
#include "storage/crypt_object.h"
#include "storage/master_key.h"

namespace quillock {
namespace {

using namespace platform;

// Renders each row as shown, so whole lists can be compared.
std::vector<std::u16string> Shown(const CCLItemArray& rows) {
  std::vector<std::u16string> out;
  for (const auto& row : rows) out.push_back(FormatControlsListRow(*row));
  return out;
}

class ControlsList : public testing::Test {
 protected:
  void SetUp() override {
    // The checks and settings below are built on this CCryptObject, with a salt and an active
    // master key.
    key.SetSalt(9);
    key.Activate(CMasterKey::Make(kCipherBlowfish, u"controls"));
    dialog = desktop.AddWindow(u"Login", u"#32770");
    desktop.AddControl(dialog, u"Static", -1, u"&User name:");
    user = desktop.AddControl(dialog, u"Edit", 1001, u"alice");
    desktop.AddControl(dialog, u"Static", 0, u"Password:");
    password = desktop.AddControl(dialog, u"Edit", 1002);
    // A combo box with its own inner edit.
    combo = desktop.AddComboBox(dialog, 1003, u"example.org");
    desktop.AddControl(dialog, u"Button", 1004, u"Remember", BS_AUTOCHECKBOX);
    desktop.AddControl(dialog, u"Button", 1005, u"Options", BS_GROUPBOX);
    rich = desktop.AddControl(dialog, u"RichEdit20W", 1006);
    ok = desktop.AddControl(dialog, u"Button", 1, u"&Log in", BS_DEFPUSHBUTTON);
    // Windows Forms controls carry their window handle as their ID.
    forms = desktop.AddControl(dialog, u"Edit");
    // The ID is set equal to the handle, as the comment above says such controls carry.
    desktop.SetControlId(forms, static_cast<int>(forms));
  }

  CCryptObject key;
  SimDesktop desktop;
  WindowHandle dialog, user, password, combo, rich, ok, forms;
};

TEST_F(ControlsList, ListsTheControlsAChecksCanName) {
  CCLItemArray rows;
  RefreshControlsList(desktop, dialog, rows);
  // The combo box's edit counts as the second "Edit" but is not listed.
  EXPECT_EQ(Shown(rows), (std::vector<std::u16string>{
                             u"Edit \"User name\"\t1001\t",
                             u"Edit \"Password\"\t1002\t",
                             u"ComboBox\t1003\t",
                             u"RichEdit20W\t1006\t",
                             u"Button \"Log in\"\t1\t",
                             u"Edit\tEdit#4\t",
                         }));
  std::vector<WindowHandle> windows;
  for (const auto& row : rows) windows.push_back(row->m_window);
  EXPECT_EQ(windows, (std::vector<WindowHandle>{user, password, combo, rich, ok, forms}));
}

TEST_F(ControlsList, EveryRowsCheckFindsItsControlAgain) {
  // Two property pages with the same control IDs, nested panels.
  WindowHandle page1 = desktop.AddControl(dialog, u"#32770", 0);
  WindowHandle page2 = desktop.AddControl(dialog, u"#32770", 0);
  WindowHandle first = desktop.AddControl(page1, u"Edit", 2001, u"one");
  WindowHandle second = desktop.AddControl(page2, u"Edit", 2001, u"two");
  CCLItemArray rows;
  RefreshControlsList(desktop, dialog, rows);
  // Both pages hold an edit with ID 2001, and occurrence still tells their rows apart, so every
  // row's check finds its own window.
  int withId2001 = 0;
  for (auto& row : rows) {
    EXPECT_EQ(
        FindControlByCheck(desktop, dialog, row->m_controlId, row->m_className, row->m_occurrence),
        row->m_window)
        << std::string(row->m_className.begin(), row->m_className.end()) << " " << row->m_controlId;
    if (row->m_controlId == 2001) ++withId2001;
    row->m_checkText = SecureString(u"*");
  }
  EXPECT_EQ(withId2001, 2);

  CAutoFillData setting(&key);
  setting.m_flags = AF_TITLE;
  setting.SetTitle(u"Login");
  StoreControlsList(rows, setting);
  EXPECT_EQ(setting.m_controls.size(), rows.size());
  EXPECT_TRUE(ControlChecksPass(setting, desktop, dialog));
  desktop.Close(second);
  // With `second` closed, its row's check can no longer find the control, so the checks fail.
  EXPECT_FALSE(ControlChecksPass(setting, desktop, dialog));
  (void)first;
}

TEST_F(ControlsList, RowsWithChecksOutliveTheirControls) {
  CAFControlArray checks;
  auto check = std::make_unique<CAFControl>(&key);
  check->m_controlId = 1002;
  check->SetClassName(u"Edit");
  check->SetText(u"?*");
  checks.push_back(std::move(check));
  auto gone = std::make_unique<CAFControl>(&key);
  gone->m_controlId = 4711;
  gone->SetClassName(u"Edit");
  gone->SetText(u"x");
  checks.push_back(std::move(gone));

  // Rows rebuilt from checks have no window until a refresh joins them to controls.
  CCLItemArray rows = ControlsListFromChecks(checks);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->m_window, kNoWindow);
  RefreshControlsList(desktop, dialog, rows);
  // The check rows come first and keep their place; the control 1002 took its row.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0]->m_window, password);
  EXPECT_EQ(rows[0]->m_description, u"Password");
  EXPECT_EQ(FormatControlsListRow(*rows[0]), u"Edit \"Password\"\t1002\t?*");
  EXPECT_EQ(rows[1]->m_window, kNoWindow);  // drawn greyed

  desktop.Close(rich);
  RefreshControlsList(desktop, dialog, rows);
  // The rich edit's row had no check, so closing the control drops the row. The 4711 check row
  // stays without a window.
  EXPECT_EQ(rows.size(), 6u);  // the rich edit had no check: gone

  CAutoFillData setting(&key);
  StoreControlsList(rows, setting);
  ASSERT_EQ(setting.m_controls.size(), 2u);
  // Only rows with checks are stored, in row order.
  EXPECT_EQ(setting.m_controls[1]->m_controlId, 4711);

  ResetControlChecks(rows);
  // After the checks are reset, refreshing against no window leaves no rows.
  RefreshControlsList(desktop, kNoWindow, rows);
  EXPECT_TRUE(rows.empty());
}

TEST(ControlsListRow, LimitsTheTypeColumn) {
  CCLItem row;
  row.m_className = u"Edit";
  row.m_description = std::u16string(100, u'd');
  std::u16string shown = FormatControlsListRow(row);
  // A long description is cut so that the first tab falls at the column limit.
  EXPECT_EQ(shown.find(u'\t'), kControlsListTypeColumnLimit);
  row.m_description.clear();
  row.m_occurrence = 0;
  EXPECT_EQ(FormatControlsListRow(row), u"Edit\t\t");
}

}  // namespace
}  // namespace quillock
