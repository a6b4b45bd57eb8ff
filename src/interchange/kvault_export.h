#pragma once
// The export into another password file: the entries of the scope walk with
// the folders above them, encrypted with the current master password (a fresh
// salt); references between exported entries keep pointing at each other.
#include <filesystem>
#include <span>

#include "model/main_doc.h"

namespace quillock {

// The new document (not saved). CCMPException when a value does not survive
// re-encryption.
std::unique_ptr<CMainDoc> MakeExportDocument(const CMainDoc& doc,
                                             std::span<const CEntry* const> entries);

}  // namespace quillock
