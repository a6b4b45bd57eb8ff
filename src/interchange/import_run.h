#pragma once
// Running an import of a format that needs no further settings (the XML and
// EWallet formats) into a document: the importer's result is put into the
// document as one change, or nothing is when it fails or is cancelled.
#include <filesystem>

#include "interchange/import_builder.h"
#include "interchange/import_formats.h"

namespace quillock {

// Formats kImportTresor, kImportKeePassXml and kImportEWallet; target null
// means the root.
CImportResult RunFileImport(CMainDoc& doc, CEntry* target, ImportFormat format,
                            const std::filesystem::path& path, const ImportProgress& progress = {});

// Commits the builder when the result is a success, discards it otherwise.
CImportResult Finish(CImportBuilder& builder, CImportResult result);

}  // namespace quillock
