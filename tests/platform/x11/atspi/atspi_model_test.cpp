// How accessible objects map onto the control model, without a bus: roles to
// classes and styles, reading order, control IDs.
#include <gtest/gtest.h>

#include <climits>

#include "platform/x11/atspi_roles.h"
#include "platform/x11/atspi_tree.h"

namespace quillock::platform::atspi {
namespace {

// Shifts a 1 of type StateBits rather than int, so the shift happens in StateBits' own width; each
// state enum value selects one bit of the mask.
constexpr StateBits Bit(AtspiStateType state) {
  return StateBits{1} << static_cast<unsigned>(state);
}

// Each row gives ShapeOf a role, a state mask and an editable-text flag, and names the class,
// style bits, ID rule and child rule expected back. The same role can map differently by state: a
// TEXT that is editable gets style 0, one that is not gets ES_READONLY. An editable SPIN_BUTTON
// becomes an Edit with no children, while a plain one stays a SpinButton whose children are all
// kept.
TEST(ControlModel, RolesMapToClassesStylesAndIdRules) {
  const StateBits editable = Bit(ATSPI_STATE_EDITABLE);
  struct Case {
    AtspiRole role;
    StateBits states;
    bool editableText;
    std::u16string className;
    std::uint32_t style;
    IdRule id;
    ChildRule children;
  };
  const Case cases[] = {
      {ATSPI_ROLE_TEXT, editable, true, u"Edit", 0, IdRule::kStable, ChildRule::kNone},
      {ATSPI_ROLE_ENTRY, editable | Bit(ATSPI_STATE_MULTI_LINE), true, u"Edit", ES_MULTILINE,
       IdRule::kStable, ChildRule::kNone},
      {ATSPI_ROLE_PASSWORD_TEXT, editable, true, u"Edit", ES_PASSWORD, IdRule::kStable,
       ChildRule::kNone},
      {ATSPI_ROLE_TEXT, 0, false, u"Edit", ES_READONLY, IdRule::kStable, ChildRule::kNone},
      {ATSPI_ROLE_SPIN_BUTTON, editable, true, u"Edit", 0, IdRule::kStable, ChildRule::kNone},
      {ATSPI_ROLE_SPIN_BUTTON, 0, false, u"SpinButton", 0, IdRule::kStable, ChildRule::kAll},
      {ATSPI_ROLE_PUSH_BUTTON, 0, false, u"Button", BS_PUSHBUTTON, IdRule::kStable,
       ChildRule::kNone},
      {ATSPI_ROLE_PUSH_BUTTON, Bit(ATSPI_STATE_IS_DEFAULT), false, u"Button", BS_DEFPUSHBUTTON,
       IdRule::kStable, ChildRule::kNone},
      {ATSPI_ROLE_TOGGLE_BUTTON, 0, false, u"Button", BS_AUTOCHECKBOX | BS_PUSHLIKE,
       IdRule::kStable, ChildRule::kNone},
      {ATSPI_ROLE_CHECK_BOX, 0, false, u"Button", BS_AUTOCHECKBOX, IdRule::kStable,
       ChildRule::kNone},
      {ATSPI_ROLE_RADIO_BUTTON, 0, false, u"Button", BS_AUTORADIOBUTTON, IdRule::kStable,
       ChildRule::kNone},
      {ATSPI_ROLE_COMBO_BOX, 0, false, u"ComboBox", 0, IdRule::kStable, ChildRule::kEditOnly},
      {ATSPI_ROLE_LABEL, 0, false, u"Static", 0, IdRule::kStatic, ChildRule::kNone},
      {ATSPI_ROLE_STATIC, 0, false, u"Static", 0, IdRule::kStatic, ChildRule::kNone},
      {ATSPI_ROLE_PANEL, 0, false, u"Panel", 0, IdRule::kNone, ChildRule::kAll},
      {ATSPI_ROLE_PAGE_TAB_LIST, 0, false, u"PageTabList", 0, IdRule::kStable, ChildRule::kAll},
      {ATSPI_ROLE_DOCUMENT_WEB, 0, false, u"DocumentWeb", 0, IdRule::kNone, ChildRule::kAll},
  };
  for (const Case& c : cases) {
    // A row has no name of its own, so the role's number identifies a failing row in the output.
    SCOPED_TRACE(static_cast<int>(c.role));
    // The editable-text flag is passed apart from the EDITABLE state bit; in every row here the
    // two agree.
    const ControlShape shape = ShapeOf(c.role, c.states, c.editableText);
    EXPECT_EQ(shape.className, c.className);
    EXPECT_EQ(shape.style, c.style);
    EXPECT_EQ(shape.id, c.id);
    EXPECT_EQ(shape.children, c.children);
  }
}

// ReadingOrder returns indices into its input, listed in reading order. Take the first case, read
// as x, y, width, height. Rects 3 (0,4) and 2 (80,0) form the top row, with 3 on the left; rects 1
// (0,44) and 0 (80,40) form the next row. That gives {3, 2, 1, 0}.
TEST(ControlModel, ChildrenComeInReadingOrder) {
  using Rects = std::vector<std::optional<ScreenRect>>;
  struct Case {
    const char* what;
    Rects rects;
    std::vector<int> order;
  };
  const Case cases[] = {
      // GTK keeps a grid's children last-added first.
      {"a grid kept backwards",
       {ScreenRect{80, 40, 200, 30}, ScreenRect{0, 44, 70, 22}, ScreenRect{80, 0, 200, 30},
        ScreenRect{0, 4, 70, 22}},
       {3, 2, 1, 0}},
      {"a label a little lower than its field stays in the row",
       {ScreenRect{80, 0, 200, 30}, ScreenRect{0, 8, 70, 14}},
       {1, 0}},
      {"a tall item does not swallow the next row",
       {ScreenRect{0, 0, 50, 20}, ScreenRect{60, 0, 50, 200}, ScreenRect{0, 30, 50, 20}},
       {0, 1, 2}},
      {"unplaced items last, in their order",
       {std::nullopt, ScreenRect{0, 0, 10, 10}, std::nullopt},
       {1, 0, 2}},
      {"equal places keep the toolkit's order",
       {ScreenRect{0, 0, 10, 10}, ScreenRect{0, 0, 10, 10}},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Unplaced entries go last in their input order, and equal rects keep the toolkit's order, so
    // the sort must be stable on ties.
    EXPECT_EQ(ReadingOrder(c.rects), c.order);
  }
  // PlacedRect gives no place for a position of INT_MIN on both axes, nor for a width of zero.
  EXPECT_EQ(PlacedRect(INT_MIN, INT_MIN, 1, 1), std::nullopt);
  EXPECT_EQ(PlacedRect(5, 5, 0, 10), std::nullopt);
}

// A control ID must be the same on every call for the same inputs, must be above zero, and must
// differ between sibling paths such as index 1 and index 2.
TEST(ControlModel, ControlIdsAreStablePositiveAndPreferTheAccessibleId) {
  const int byPath = StableControlId("", "/38[0]/61[1]", ATSPI_ROLE_TEXT);
  EXPECT_EQ(byPath, StableControlId("", "/38[0]/61[1]", ATSPI_ROLE_TEXT));
  EXPECT_GT(byPath, 0);
  EXPECT_NE(byPath, StableControlId("", "/38[0]/61[2]", ATSPI_ROLE_TEXT));
  // An accessible ID names the widget wherever it sits.
  const int byId = StableControlId("password", "/38[0]/61[1]", ATSPI_ROLE_PASSWORD_TEXT);
  // Moving a widget that has an accessible ID to a wholly different path leaves its ID unchanged.
  EXPECT_EQ(byId, StableControlId("password", "/20[3]/61[0]", ATSPI_ROLE_PASSWORD_TEXT));
  EXPECT_NE(byId, byPath);
  // Many paths, no ID that a control could not have.
  for (int i = 0; i < 5000; ++i) {
    // Five thousand distinct paths, "/0" to "/4999". ASSERT stops at the first non-positive ID so
    // that one fault does not print thousands of failures.
    const int id = StableControlId("", "/" + std::to_string(i), ATSPI_ROLE_ENTRY);
    ASSERT_GT(id, 0);
  }
}

}  // namespace
}  // namespace quillock::platform::atspi
