#pragma once
// The file dialogs and the password prompt of import, export and merge.
// Tests answer them through hooks instead of showing them.
#include <QString>
#include <functional>

#include "storage/secure_buffer.h"

class QWidget;

namespace quillock {

// An existing file to read (open) or a file to write (save); filter in the
// string table's "Name|*.x;*.y|...||" form. Empty when cancelled.
QString ChooseFileToOpen(QWidget* parent, const QString& pipeFilter, const QString& current = {});
QString ChooseFileToSave(QWidget* parent, const QString& pipeFilter, const QString& current = {});

// The master password of another password file; false when cancelled.
bool AskFilePassword(QWidget* parent, const QString& fileName, SecureString& password);

// Opens a file with the program the desktop associates with it; false when
// that failed.
bool OpenWithAssociatedProgram(const QString& path);

// Hooks: (save, filter) -> path; (fileName, password) -> accepted; path ->
// opened.
using FileChooserHook = std::function<QString(bool save, const QString& pipeFilter)>;
using FilePasswordHook = std::function<bool(const QString& fileName, SecureString& password)>;
void SetFileChooserHook(FileChooserHook hook);
void SetFilePasswordHook(FilePasswordHook hook);
void SetOpenFileHook(std::function<bool(const QString& path)> hook);

}  // namespace quillock
