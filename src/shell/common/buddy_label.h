#pragma once
// The label of a field: a text of the string table whose "&" letter moves the
// focus to the field.
#include <cstdint>

class QLabel;
class QWidget;

namespace quillock {

QLabel* BuddyLabel(uint32_t stringId, QWidget* field, QWidget* parent);

}  // namespace quillock
