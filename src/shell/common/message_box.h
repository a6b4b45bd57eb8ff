#pragma once
// Plain message boxes of the program: the platform's standard message box
// with the application title as its caption.
#include <QMessageBox>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

class QWidget;

namespace quillock {

// Shows `text` and returns the button the user chose. `defaultButton`
// NoButton lets Qt pick the first affirmative button.
QMessageBox::StandardButton MessageBox(
    QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::Icon icon = QMessageBox::Information,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The same for a text of the string table or a UTF-16 text.
QMessageBox::StandardButton MessageBox(
    QWidget* parent, uint32_t stringId, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::Icon icon = QMessageBox::Information,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton MessageBox(
    QWidget* parent, std::u16string_view text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::Icon icon = QMessageBox::Information,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// The picture of a message of kind `icon` (null for NoIcon), as message
// boxes and alerts show it.
QIcon MessageIcon(QMessageBox::Icon icon);

// Yes/No question with No as the default button; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// The text of an exception for the user (its what(), UTF-8).
QString ExceptionText(const std::exception& e);

// Runs action. An exception it throws is shown in a warning message box with
// its text, and the result is false; otherwise the result is true. For the
// commands whose failure the user only needs to read about (open, save, new).
bool RunShowingErrors(QWidget* parent, const std::function<void()>& action);

// Tests and scripted runs install a hook that answers message boxes without
// showing them. The hook receives the text and the buttons offered and
// returns the chosen button. nullptr restores the real message boxes.
using MessageBoxHook = QMessageBox::StandardButton (*)(const QString& text,
                                                       QMessageBox::StandardButtons buttons);
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace quillock
