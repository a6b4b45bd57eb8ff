/*
 * Picks the importer for the format and lets it fill a builder bound to the document and target
 * folder. The builder's work is then committed or discarded, depending on the importer's result.
 * On success, the counts are read from the builder before the commit.
 */
#include "interchange/import_run.h"

#include "interchange/ewallet_import.h"
#include "interchange/keepass_xml_import.h"
#include "interchange/tresor_import.h"

namespace quillock {

CImportResult Finish(CImportBuilder& builder, CImportResult result) {
  if (result.Ok()) {
    result.entries = builder.EntryCount();
    result.folders = builder.FolderCount();
    builder.Commit();
  } else {
    builder.Discard();
  }
  return result;
}

CImportResult RunFileImport(CMainDoc& doc, CEntry* target, ImportFormat format,
                            const std::filesystem::path& path, const ImportProgress& progress) {
  CImportBuilder builder(doc, target);
  switch (format) {
    case kImportTresor:
      return Finish(builder, ImportTresor(path, builder, progress));
    case kImportKeePassXml:
      return Finish(builder, ImportKeePassXml(path, builder, progress));
    case kImportEWallet:
      return Finish(builder, ImportEWallet(path, builder, progress));
    default:
      // An unknown format fails without calling Finish, so the builder is neither committed nor
      // discarded here.
      return CImportResult::Failed();
  }
}

}  // namespace quillock
