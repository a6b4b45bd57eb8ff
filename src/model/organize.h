#pragma once
// The "Organize Quick Access Menu" operation: the dialog edits a copy of the
// document's quick-access list (order, menu texts, removed items) and the
// document takes the result on OK.
#include "model/file_options.h"
#include "model/quick_access.h"

namespace quillock {

class CMainDoc;

// A copy of the list with its menu texts, for the dialog to edit.
CQuickAccessArray CopyQuickAccess(const CQuickAccessArray& list);

// The document's list takes the copy's order; every item of the copy writes
// its menu text back as the quick-access text of its data object (when the
// entry and the object still exist); every item missing from the copy clears
// the quick-access text of its data object. Then the list is rebuilt and the
// document is marked modified.
void ApplyOrganizedQuickAccess(CMainDoc& doc, const CQuickAccessArray& edited);

// The options page "Current File" edits a copy of the file options; the
// document takes them only when they differ (save mode or any backup target
// byte for byte) and is then marked modified. Returns whether they changed.
bool ApplyFileOptions(CMainDoc& doc, const CFileOptions& edited);
// "These settings are stored within the current file."
std::u16string CurrentFileOptionsNote();

}  // namespace quillock
