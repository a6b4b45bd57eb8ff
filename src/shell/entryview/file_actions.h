#pragma once
// Opening and extracting stored files from the desktop: the program-wide list
// of decrypted temporary copies (cleaned once a second while it holds copies,
// and completely when the application quits), the opener that hands a copy to
// the user's application, and the extract-to-file dialog.
#include <QString>

#include "model/temp_files.h"

class QWidget;

namespace quillock {

class CFileRecord;

// The program's list of opened copies (made on first use).
CTemporaryFileList& OpenedFileCopies();

// Asks, writes a private copy and opens it with the associated application.
// Reports failures in message boxes; true when the file was opened.
bool OpenStoredFile(QWidget* parent, const CFileRecord& file);

// Asks for a target file (start folder remembered under
// "Directory"/"EmbeddedFile") and writes the decrypted content there.
bool ExtractStoredFile(QWidget* parent, const CFileRecord& file);

}  // namespace quillock
