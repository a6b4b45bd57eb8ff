#pragma once
// Import of another password file (opened with its own master password by the
// caller): its folders and entries, search folders included, are copied below
// the target folder with fresh IDs and re-encrypted under this document's key;
// references between the copied entries keep pointing at each other. Embedded
// files stay behind (counted in the notes). The copies may take at most the
// import's memory allowance for the other file's size (import_limits.h).
#include "interchange/import_builder.h"
#include "interchange/import_formats.h"

namespace quillock {

CImportResult ImportPasswordFile(const CMainDoc& other, CImportBuilder& builder,
                                 const ImportProgress& progress = {});

}  // namespace quillock
