#pragma once
// Where an export may write: the one rule the command line and the export
// dialog share, so that an export never destroys a password file by mistake.
//
//   - The password file the export is made from is never the target. It is
//     recognised by device and inode, not by name: a symbolic link to it, a
//     hard link and any other path of the same file are that file.
//   - Another password file (recognised by its contents, whatever its name)
//     is replaced by an export in the password-file format only when the
//     user confirmed it (the dialog's question, the command line's
//     --overwrite); an unencrypted export never replaces one.
//   - Anything else follows WriteSecretFile (framework/secret_file.h): a new
//     file is created, an ordinary file is replaced, a folder, FIFO or device
//     is refused, and so is a password file another program holds open.
#include <filesystem>
#include <string>

#include "interchange/export_request.h"

namespace quillock {

enum class ExportTargetKind {
  kNew,           // nothing there yet (or a link that leads nowhere)
  kOrdinaryFile,  // an existing file that is no password file
  kPasswordFile,  // another password file
  kSourceFile,    // the password file the export is made from
};

// What is at target. source: the exported document's file (empty: a document
// that has no file yet).
ExportTargetKind ClassifyExportTarget(const std::filesystem::path& target,
                                      const std::filesystem::path& source);

// Empty when request.target may be written by this export; otherwise the
// reason, ready to be shown.
std::u16string ExportTargetRefusal(const std::filesystem::path& source,
                                   const CExportRequest& request);

}  // namespace quillock
