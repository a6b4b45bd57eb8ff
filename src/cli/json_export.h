#pragma once
// The whole document as JSON, secrets included (the caller warns).
#include <string>

#include "model/main_doc.h"

namespace quillock::cli {

// Appends the JSON text of the document to out. Deep trees are written
// without recursion.
void ExportJson(const CMainDoc& doc, std::string& out);

}  // namespace quillock::cli
