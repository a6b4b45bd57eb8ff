/*
 * Writes connected and plain copies of a password document through a replaceable writer, and
 * copies the running program, its language files, its command-line tool and its settings beside a
 * copy. It also compares program versions. WriteMobileCopy asks the document for bytes tagged with
 * a file identifier and writes them. Only after that does it add a new sync record and mark the
 * document changed, so a failed write leaves the document as it was. Versions come from a stamp
 * stored in program files: OwnProgramVersion reads this program's own stamp, ProgramFileVersion
 * scans another file's bytes for the same prefix, and VersionNumber makes both comparable.
 */
#include "interchange/mobile_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "framework/error.h"
#include "framework/paths.h"
#include "framework/secret_file.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "framework/unicode.h"
#include "storage/file_io.h"

#ifndef QUILLOCK_VERSION_TEXT
#error "QUILLOCK_VERSION_TEXT is set by src/interchange/CMakeLists.txt"
#endif

namespace quillock {
namespace {

// The version stamp a program file of ours carries; ProgramFileVersion finds
// it in a file without running it.
constexpr char kStampPrefix[] = "\x01QuillockFileVersion=";
// Starts with the same bytes as kStampPrefix, so OwnProgramVersion skips them by the prefix's
// length. The used attribute asks for the array to be kept in the built program, where
// ProgramFileVersion searches for it.
[[gnu::used]] constexpr char kVersionStamp[] = "\x01QuillockFileVersion=" QUILLOCK_VERSION_TEXT;

constexpr std::u16string_view kRecentFileSection = u"Recent File List";

[[noreturn]] void ThrowWriteFailure(const std::filesystem::path& path, const PFileException& e) {
  // Rethrows a framework file error as a document error of kind File that names the target path
  // and keeps the message and the original error kind.
  throw CDocumentException(CDocumentException::Kind::File, path, e.what(), e.GetKind());
}

}  // namespace

CopyFileWriter DefaultCopyWriter() {
  // Only PFileException is converted; any other exception passes through unchanged.
  return [](const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    try {
      WriteSecretFile(path, bytes, SecretFileKind::PasswordFile);
    } catch (const PFileException& e) {
      ThrowWriteFailure(path, e);
    }
  };
}

CSyncData& WriteMobileCopy(CMainDoc& main, const std::filesystem::path& path, CSyncData* record,
                           std::u16string_view computerName, const CopyFileWriter& writer) {
  // Refused before any identifier or record is made and before anything is written.
  if (main.IsMobileCopy()) {
    throw PError(ErrorKind::NotSaveable, Utf16ToUtf8(LoadString(copy_ids::kOnlyFromMainFile)),
                 main.GetPath());
  }
  std::unique_ptr<CSyncData> created;
  CFileId id;
  // An existing record supplies the copy's identifier. Otherwise a new identifier and record are
  // made, and the record stays owned by created until the write has succeeded.
  if (record) {
    id = {record->m_id.first, record->m_id.second};
  } else {
    id = MakeFileId();
    created = std::make_unique<CSyncData>(&main.GetKeyObject());
    created->m_id = {id.first, id.second};
    created->SetComputerName(computerName);
    created->SetPath(FromFsPath(path));
  }
  const std::vector<uint8_t> bytes = main.WriteMobileCopyBytes(id);
  // If the writer throws, created is destroyed and no record is added, so main keeps its state.
  writer(path, bytes);
  if (created) {
    record = created.get();
    main.GetSyncRecords().push_back(std::move(created));
  }
  // Done for new and existing records alike, and only after the write, so the record holds main's
  // current master key record.
  record->SetKeyRecord(main.GetMasterKeyRecord());
  // Both flags are set so that the new or updated record is part of main's next save.
  main.PartChanged(CDocPart::SyncRecords);
  main.SetModifiedFlag();
  return *record;
}

void WritePlainCopy(const CMainDoc& main, const std::filesystem::path& path,
                    const CopyFileWriter& writer) {
  // Uses the document's ordinary bytes and, unlike WriteMobileCopy, touches neither the sync
  // records nor the modified flag.
  const std::vector<uint8_t> bytes = main.WriteToBytes();
  writer(path, bytes);
}

// --- the program on the device -------------------------------------------------------

std::filesystem::path MobileProgramName(const std::filesystem::path& program) {
  // Returns a bare file name without the folder; callers join it to a target folder.
  std::filesystem::path name = program.stem();
  name += Utf16ToUtf8(LoadString(copy_ids::kMobileSuffix));
  name += program.extension();
  return name;
}

bool IsMobileProgramName(const std::filesystem::path& program) {
  // The stem must be strictly longer than the suffix, so a program named only the suffix does not
  // count, and an empty suffix matches nothing.
  const std::string suffix = Utf16ToUtf8(LoadString(copy_ids::kMobileSuffix));
  const std::string stem = program.stem().string();
  return !suffix.empty() && stem.size() > suffix.size() &&
         stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0;
}

CProgramFiles ProgramFilesOf(const std::filesystem::path& program) {
  CProgramFiles files;
  files.program = program;
  std::error_code error;
  const std::filesystem::path folder = program.parent_path();
  // If the folder cannot be read, error is set and there are no items, leaving the program without
  // companions; the error is not reported.
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& path = item.path();
    const std::string name = path.filename().string();
    // Language files are names that begin with "kvault" and end in ".lng". The tool is matched by
    // exact name and skipped when it is the program itself.
    const bool language = name.rfind("kvault", 0) == 0 && path.extension() == ".lng";
    const bool tool = name == "quillock-cli" && path != program;
    if ((language || tool) && item.is_regular_file(error)) files.companions.push_back(path);
  }
  // Sorting gives a copy order that does not depend on the directory listing.
  std::sort(files.companions.begin(), files.companions.end());
  return files;
}

bool CopyProgramFiles(const CProgramFiles& files, const std::filesystem::path& folder,
                      std::string* error) {
  // Each file is read whole and written under folder/name. The source's permission bits, including
  // the executable ones, are then applied when stat succeeds; a failed stat or chmod is ignored.
  auto copyOne = [&](const std::filesystem::path& source, const std::filesystem::path& name) {
    try {
      const std::vector<uint8_t> bytes = ReadWholeFile(source);
      const std::filesystem::path target = folder / name;
      WriteSecretFile(target, bytes);
      struct stat info {};
      if (::stat(source.c_str(), &info) == 0) ::chmod(target.c_str(), info.st_mode & 07777);
      return true;
    } catch (const std::exception& e) {
      if (error) *error = e.what();
      return false;
    }
  };
  // The program goes first, under its mobile name. The first failure stops the loop and leaves the
  // files already copied in place.
  if (!copyOne(files.program, MobileProgramName(files.program))) return false;
  for (const auto& companion : files.companions) {
    if (!copyOne(companion, companion.filename())) return false;
  }
  return true;
}

bool WriteMobileSettings(const PSettingsStore& settings, const std::filesystem::path& folder) {
  bool written = false;
  {
    // The inner braces destroy target before its lock file is removed.
    PSettingsStore target(folder / "kvault.ini");
    // Starting the target empty keeps values from an earlier copy from surviving.
    target.Erase();
    const std::u16string_view excluded[] = {kRecentFileSection};
    written = settings.CopyTo(target, excluded);
  }
  // The store's lock file has no use on the device.
  std::error_code error;
  // A missing lock file or a failed removal is ignored; only the copy's result is returned.
  std::filesystem::remove(folder / "kvault.ini.lock", error);
  return written;
}

// --- program versions ------------------------------------------------------------------

uint32_t VersionNumber(std::string_view text) {
  // Example: "12.x" gives 12, then 0 for "x" with no further dot, so 120000. Empty text gives 0.
  uint32_t parts[3] = {0, 0, 0};
  size_t index = 0;
  size_t pos = 0;
  while (index < 3 && pos <= text.size()) {
    uint32_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Capping each part at 99999 keeps value * 10 + 9 within uint32_t.
      value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(text[pos] - '0'), 99999);
      ++pos;
    }
    parts[index++] = value;
    // The next part starts after the next dot.
    size_t dot = text.find('.', pos);
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

std::string OwnProgramVersion() {
  // sizeof counts the terminating null, hence the minus one before the version text starts.
  return std::string(kVersionStamp + sizeof kStampPrefix - 1);
}

std::string ProgramFileVersion(const std::filesystem::path& program) {
  std::ifstream in(program, std::ios::binary);
  if (!in) return {};
  const std::string_view prefix(kStampPrefix, sizeof kStampPrefix - 1);
  std::string buffer;
  std::vector<char> block(1 << 16);
  // Reads in blocks, keeping the tail of the previous block so that a stamp
  // across two blocks is found.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    buffer.append(block.data(), static_cast<size_t>(in.gcount()));
    size_t at = 0;
    while ((at = buffer.find(prefix, at)) != std::string::npos) {
      size_t end = at + prefix.size();
      size_t stop = end;
      while (stop < buffer.size() &&
             (std::isdigit(static_cast<unsigned char>(buffer[stop])) || buffer[stop] == '.')) {
        ++stop;
      }
      // The digit-and-dot run must be non-empty and followed by another byte, so a run that
      // reaches the buffer's end is not returned while it may be cut short.
      if (stop > end && stop < buffer.size()) return buffer.substr(end, stop - end);
      // With more to read, the search waits for the next block. At end of file the candidate is
      // passed over.
      if (stop == buffer.size() && in) break;  // may go on in the next block
      at = end;
    }
    // Keeping the last 64 bytes lets a prefix and version split across blocks match once the next
    // block is appended.
    if (buffer.size() > 64) buffer.erase(0, buffer.size() - 64);
  }
  return {};
}

std::optional<COutdatedProgram> FindOutdatedMobileProgram(const std::filesystem::path& copyPath,
                                                          const std::filesystem::path& ownProgram) {
  // Only this program's mobile name, in the copy's own folder, is considered.
  const std::filesystem::path candidate = copyPath.parent_path() / MobileProgramName(ownProgram);
  std::error_code error;
  if (!std::filesystem::is_regular_file(candidate, error)) return std::nullopt;
  const std::string version = ProgramFileVersion(candidate);
  // A file without a readable stamp gives an empty version, which counts as 0 and so is outdated
  // unless this program's own version is also 0.
  if (VersionNumber(version) >= VersionNumber(OwnProgramVersion())) return std::nullopt;
  return COutdatedProgram{candidate, version.empty() ? std::string("0") : version};
}

}  // namespace quillock
