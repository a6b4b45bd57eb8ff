#pragma once
// Interim entry editor used until the entry editor of the dialogs library is
// available: a plain editor for the name and the text values.
class QWidget;

namespace quillock {

class CEntry;
class CMainDoc;

// Edits the name and the text values of `entry` on a copy and puts the copy
// in place. Returns the entry as stored now (the copy, for an entry of the
// tree), or null when cancelled.
CEntry* InterimEditEntry(CMainDoc& doc, CEntry* entry, QWidget* parent);

}  // namespace quillock
