#pragma once
// Running an export: the contents of the text, HTML and tab-separated formats
// (for the preview and the file), and writing the export file of any format.
#include <filesystem>
#include <string>

#include "interchange/export_request.h"

namespace quillock {

// The export's contents for formats 1 to 3 (empty for the password-file
// format). unmappable: characters the ANSI code page cannot hold.
SecureBytes ExportContents(const CMainDoc& doc, const CEntry* chosen, const CExportRequest& request,
                           size_t* unmappable = nullptr);

// Writes request.target when export_target.h allows it (source: the file the
// document was read from). On failure false and the reason in *error (the
// refusal, or "Cannot open file." and what the system said).
bool RunExport(const CMainDoc& doc, const CEntry* chosen, const CExportRequest& request,
               std::u16string* error = nullptr);

}  // namespace quillock
