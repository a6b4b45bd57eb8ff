#pragma once
// Services the dialogs call but do not own: the help file and the virtual
// keyboard. The application installs them; without them the help links do
// nothing and the keyboard buttons are disabled.
#include <functional>

class QLineEdit;
class QWidget;

namespace quillock {

using HelpHandler = std::function<void(QWidget* from, int topic)>;
void SetHelpHandler(HelpHandler handler);
void ShowHelpTopic(QWidget* from, int topic);

// Opens the virtual keyboard for a field; the keyboard types into it.
using VirtualKeyboardHandler = std::function<void(QLineEdit* field)>;
void SetVirtualKeyboardHandler(VirtualKeyboardHandler handler);
bool HasVirtualKeyboard();
void OpenVirtualKeyboard(QLineEdit* field);

}  // namespace quillock
