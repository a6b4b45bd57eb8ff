#pragma once
// The check a dialog makes before it writes a file with secrets (an export,
// an extracted file): the same refusals WriteSecretFile makes, shown to the
// user while the dialog can still offer another name.
#include <QString>

class QWidget;

namespace quillock {

// False, after a warning message box that says why, when path may not be
// written: the open password file or any other password file, a folder, a
// FIFO or device. True for a new file or an ordinary file to replace.
bool AcceptWriteTarget(QWidget* parent, const QString& path);

}  // namespace quillock
