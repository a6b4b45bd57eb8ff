/*
 * Keeps one optional callback per dialog service, covering help topics, a virtual keyboard,
 * password generation, TAN lists, quick-access texts and learn titles. Each callback lives in a
 * function-local static, so setters may run before or after any dialog asks for it. Dialogs call
 * the Has functions to decide whether to offer a feature. The Run, Show and Open functions do
 * nothing, or return false, while that callback is empty.
 */
#include "shell/dialogs/dialog_hooks.h"

namespace quillock {

namespace {
// A static inside a function is built on first call, so its use never depends on the order in
// which files are initialized.
HelpHandler& Help() {
  static HelpHandler handler;
  return handler;
}
VirtualKeyboardHandler& Keyboard() {
  static VirtualKeyboardHandler handler;
  return handler;
}
}  // namespace

void SetHelpHandler(HelpHandler handler) {
  Help() = std::move(handler);
}

void ShowHelpTopic(QWidget* from, int topic) {
  // With no handler set, asking for help is silently ignored.
  if (Help()) Help()(from, topic);
}

void SetVirtualKeyboardHandler(VirtualKeyboardHandler handler) {
  Keyboard() = std::move(handler);
}

bool HasVirtualKeyboard() {
  return static_cast<bool>(Keyboard());
}

void OpenVirtualKeyboard(QLineEdit* field) {
  if (Keyboard()) Keyboard()(field);
}

namespace {
PasswordGeneratorHandler& Generator() {
  static PasswordGeneratorHandler handler;
  return handler;
}
TanListHandler& GetTan() {
  static TanListHandler handler;
  return handler;
}
TanListHandler& EditTans() {
  static TanListHandler handler;
  return handler;
}
QuickAccessHandler& QuickAccess() {
  static QuickAccessHandler handler;
  return handler;
}
LearnTitleHandler& LearnTitle() {
  static LearnTitleHandler handler;
  return handler;
}
}  // namespace

void SetPasswordGeneratorHandler(PasswordGeneratorHandler handler) {
  Generator() = std::move(handler);
}
bool HasPasswordGenerator() {
  return static_cast<bool>(Generator());
}
bool RunPasswordGenerator(QWidget* parent, CSingleText& object, SecureString& password) {
  // False both when no generator is set and when the generator itself reports false.
  return Generator() && Generator()(parent, object, password);
}

void SetTanHandlers(TanListHandler getTan, TanListHandler editList) {
  GetTan() = std::move(getTan);
  EditTans() = std::move(editList);
}
bool HasTanHandlers() {
  // Both callbacks must be set; one alone counts as none, so TAN features stay hidden.
  return GetTan() && EditTans();
}
bool RunGetTan(QWidget* parent, CDataObject& tanList) {
  return GetTan() && GetTan()(parent, tanList);
}
bool RunEditTanList(QWidget* parent, CDataObject& tanList) {
  return EditTans() && EditTans()(parent, tanList);
}

void SetQuickAccessHandler(QuickAccessHandler handler) {
  QuickAccess() = std::move(handler);
}
void SetLearnTitleHandler(LearnTitleHandler handler) {
  LearnTitle() = std::move(handler);
}
bool HasQuickAccessHandler() {
  return static_cast<bool>(QuickAccess());
}
bool HasLearnTitleHandler() {
  return static_cast<bool>(LearnTitle());
}
bool RunQuickAccessDialog(QWidget* parent, CDataObject& object, const std::u16string& proposal) {
  return QuickAccess() && QuickAccess()(parent, object, proposal);
}
bool RunLearnTitleDialog(QWidget* parent, CDataObject& object, const std::u16string& proposal) {
  return LearnTitle() && LearnTitle()(parent, object, proposal);
}

}  // namespace quillock
