/*
 * Labels a field with a string-table text whose mnemonic moves focus to the field.
 */
#include "shell/common/buddy_label.h"

#include <QLabel>

#include "shell/common/qt_text.h"

namespace quillock {

QLabel* BuddyLabel(uint32_t stringId, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(LoadQString(stringId), parent);
  label->setBuddy(field);
  return label;
}

}  // namespace quillock
