#pragma once
// Shows a prompt described by an alert text of the string table (caption,
// text lines, one edit field, buttons), as the renaming of AutoFill settings
// uses: "[Rename AutoFill Settings][?,24SName:][!|~]".
#include <cstdint>
#include <string>

class QWidget;

namespace quillock {

// The edit field starts with `value` and takes minLength to maxLength
// characters; true (with the new value) when the default button was chosen.
bool AskTextAlert(QWidget* parent, uint32_t alertId, std::u16string& value, int minLength,
                  int maxLength);

}  // namespace quillock
