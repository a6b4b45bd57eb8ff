#pragma once
// Services the dialogs call but do not own: the help file and the virtual
// keyboard. The application installs them; without them the help links do
// nothing and the keyboard buttons are disabled.
#include <functional>
#include <string>

#include "storage/secure_buffer.h"

class QLineEdit;
class QWidget;

namespace quillock {

class CDataObject;
class CEntry;
class CSingleText;

using HelpHandler = std::function<void(QWidget* from, int topic)>;
void SetHelpHandler(HelpHandler handler);
void ShowHelpTopic(QWidget* from, int topic);

// Opens the virtual keyboard for a field; the keyboard types into it.
using VirtualKeyboardHandler = std::function<void(QLineEdit* field)>;
void SetVirtualKeyboardHandler(VirtualKeyboardHandler handler);
bool HasVirtualKeyboard();
void OpenVirtualKeyboard(QLineEdit* field);

// The password generator for a single-line text: preset with the object's
// generator settings; on OK it fills `password` and keeps or drops the
// object's settings, and returns true.
using PasswordGeneratorHandler =
    std::function<bool(QWidget* parent, CSingleText& object, SecureString& password)>;
void SetPasswordGeneratorHandler(PasswordGeneratorHandler handler);
bool HasPasswordGenerator();
bool RunPasswordGenerator(QWidget* parent, CSingleText& object, SecureString& password);

// TAN list procedures: get a TAN (copied through the clipboard routine) and
// edit the list. True when the list changed.
using TanListHandler = std::function<bool(QWidget* parent, CDataObject& tanList)>;
void SetTanHandlers(TanListHandler getTan, TanListHandler editList);
bool HasTanHandlers();
bool RunGetTan(QWidget* parent, CDataObject& tanList);
bool RunEditTanList(QWidget* parent, CDataObject& tanList);

// The Quick Access dialog of a data-object row in the entry editor:
// `proposal` is the menu text an object without one receives before the
// dialog opens. True after OK.
using QuickAccessHandler =
    std::function<bool(QWidget* parent, CDataObject& object, const std::u16string& proposal)>;
void SetQuickAccessHandler(QuickAccessHandler handler);
bool HasQuickAccessHandler();
bool RunQuickAccessDialog(QWidget* parent, CDataObject& object, const std::u16string& proposal);

// The learn-title procedure of a row's learn button: `proposal` is the title
// an object without one receives before the dialog opens. True after OK.
using LearnTitleHandler =
    std::function<bool(QWidget* parent, CDataObject& object, const std::u16string& proposal)>;
void SetLearnTitleHandler(LearnTitleHandler handler);
bool HasLearnTitleHandler();
bool RunLearnTitleDialog(QWidget* parent, CDataObject& object, const std::u16string& proposal);

}  // namespace quillock
