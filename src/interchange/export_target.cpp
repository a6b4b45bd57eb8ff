/*
 * Decides whether an export may write its target. ClassifyExportTarget tells the source file (by
 * device and inode), another password file and anything else apart. ExportTargetRefusal turns that
 * kind into a message, and CheckSecretFileTarget judges everything else.
 */
#include "interchange/export_target.h"

#include <sys/stat.h>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/secret_file.h"
#include "interchange/interchange_ids.h"

namespace quillock {

namespace fs = std::filesystem;

ExportTargetKind ClassifyExportTarget(const fs::path& target, const fs::path& source) {
  struct stat targetInfo {};
  // stat follows links: a link to the source is the source.
  if (::stat(target.c_str(), &targetInfo) != 0) return ExportTargetKind::kNew;
  struct stat sourceInfo {};
  // An empty source, or one that stat cannot read, never matches.
  if (!source.empty() && ::stat(source.c_str(), &sourceInfo) == 0 &&
      sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino) {
    return ExportTargetKind::kSourceFile;
  }
  return IsPasswordFile(target) ? ExportTargetKind::kPasswordFile : ExportTargetKind::kOrdinaryFile;
}

std::u16string ExportTargetRefusal(const fs::path& source, const CExportRequest& request) {
  const std::u16string name = FromFsPath(request.target);
  const bool passwordFile = request.format == kExportKVault;
  switch (ClassifyExportTarget(request.target, source)) {
    // Refused for every format, whatever replacePasswordFile says.
    case ExportTargetKind::kSourceFile:
      return FormText(xids::kExportOverSource, "%s", name);
    case ExportTargetKind::kPasswordFile:
      if (passwordFile && !request.replacePasswordFile)
        return FormText(xids::kPasswordFileKept, "%s", name);
      break;
    default:
      break;
  }
  try {
    CheckSecretFileTarget(request.target,
                          passwordFile ? SecretFileKind::PasswordFile : SecretFileKind::Plain);
  } catch (const PFileException& e) {
    // The failure is returned as the message, not passed on.
    return e.GetErrorMessage();
  }
  return {};
}

}  // namespace quillock
