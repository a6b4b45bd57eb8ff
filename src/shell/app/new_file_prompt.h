#pragma once
// The New File step of File/New: asks for the master password of the new
// file, its cipher and whether sample entries are made.
#include <functional>

#include "storage/master_key.h"

class QWidget;

namespace quillock {

// Runs the New File dialog. `createSamples` comes in preset and goes out as
// chosen; `key` receives cipher type and password. False for Cancel.
bool RunNewFileDialog(QWidget* parent, bool* createSamples, CMasterKey* key);

// Tests replace the dialog (nullptr restores it).
using NewFileDialogHook =
    std::function<bool(QWidget* parent, bool* createSamples, CMasterKey* key)>;
void SetNewFileDialogHook(NewFileDialogHook hook);

}  // namespace quillock
