/*
 * Gives the OK, Cancel and Help buttons of a QDialogButtonBox their texts from the string table.
 * MakeButtonRow creates the box and labels it at once. LabelStandardButtons can label a box again
 * after buttons have been added to it.
 */
#include "shell/common/button_row.h"

#include <QPushButton>
#include <cstdint>

#include "generated/string_ids.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

struct StandardText {
  QDialogButtonBox::StandardButton button;
  uint32_t id;
};
// Both functions are driven by this table: a standard button gets a text only if it has a row
// here.
constexpr StandardText kStandardTexts[] = {
    {QDialogButtonBox::Ok, ids::kButtonOk},
    {QDialogButtonBox::Cancel, ids::kButtonCancel},
    {QDialogButtonBox::Help, ids::kButtonHelp},
};

}  // namespace

void LabelStandardButtons(QDialogButtonBox* box) {
  for (const StandardText& standard : kStandardTexts) {
    // button() gives null for a standard button the box does not hold, so rows for missing buttons
    // are skipped.
    if (QPushButton* button = box->button(standard.button)) {
      button->setText(LoadQString(standard.id));
    }
  }
}

QDialogButtonBox* MakeButtonRow(QDialogButtonBox::StandardButtons buttons, QWidget* parent) {
  auto* box = new QDialogButtonBox(buttons, parent);
  LabelStandardButtons(box);
  return box;
}

}  // namespace quillock
