#include "shell/dialogs/dialog_hooks.h"

namespace quillock {

namespace {
HelpHandler& Help() {
  static HelpHandler handler;
  return handler;
}
VirtualKeyboardHandler& Keyboard() {
  static VirtualKeyboardHandler handler;
  return handler;
}
}  // namespace

void SetHelpHandler(HelpHandler handler) { Help() = std::move(handler); }

void ShowHelpTopic(QWidget* from, int topic) {
  if (Help()) Help()(from, topic);
}

void SetVirtualKeyboardHandler(VirtualKeyboardHandler handler) { Keyboard() = std::move(handler); }

bool HasVirtualKeyboard() { return static_cast<bool>(Keyboard()); }

void OpenVirtualKeyboard(QLineEdit* field) {
  if (Keyboard()) Keyboard()(field);
}

}  // namespace quillock
