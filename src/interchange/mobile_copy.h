#pragma once
// Mobile copies of a password file: the document written for another place,
// connected to its main file for synchronisation or as a plain copy, and
// optionally with the program beside it so that the copy runs from there.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/main_doc.h"

namespace quillock {

class PSettingsStore;

namespace copy_ids {
constexpr uint32_t kNeedsSave = 20298;  // "The file needs to be saved for this command..."
constexpr uint32_t kOnlyFromMainFile =
    20299;  // "Mobile copies can only be created from the main file."
constexpr uint32_t kCannotCreateFile = 20186;   // "Cannot create file."
constexpr uint32_t kCannotCopyProgram = 20187;  // "Cannot copy application."
constexpr uint32_t kCopied = 20188;  // "The file has successfully been copied to the target."
constexpr uint32_t kAlreadyMobile = 20189;  // "This application is already a Mobile Copy..."
constexpr uint32_t kTargetExists =
    20214;  // "The target file already exists. Do you want to overwrite it?"
constexpr uint32_t kMobileSuffix = 20297;     // "Mobile"
constexpr uint32_t kProgramOutdated = 20329;  // "Synchronizing file\n\n%1\n\nTo open this file ..."
}  // namespace copy_ids

// Writes the bytes of a copy crash-safely, as a file with secrets; tests give
// one that fails half-way.
using CopyFileWriter =
    std::function<void(const std::filesystem::path& path, std::span<const uint8_t> bytes)>;
// WriteSecretFile for a password file (framework/secret_file.h): a new private
// file renamed over the target, which a program holding it open keeps from
// being replaced. CDocumentException on failure.
CopyFileWriter DefaultCopyWriter();

// Writes the mobile copy of main at path, connected by record. Without a
// record a new one (new identifier, this computer, path) is made and added to
// main's list once the copy was written. In every successful case the
// record's key record becomes main's current master key record and main is
// marked modified. Returns the record. Refused in a mobile copy, which cannot
// be saved as another copy (PError of kind NotSaveable, naming the copy); a
// failed write throws and changes nothing.
CSyncData& WriteMobileCopy(CMainDoc& main, const std::filesystem::path& path, CSyncData* record,
                           std::u16string_view computerName,
                           const CopyFileWriter& writer = DefaultCopyWriter());

// A copy of the document as it is (not connected): the backup writer's form.
void WritePlainCopy(const CMainDoc& main, const std::filesystem::path& path,
                    const CopyFileWriter& writer = DefaultCopyWriter());

// --- the program on the device -----------------------------------------------------

// The mobile program's file name: "Mobile" (string 20297) before the
// extension ("quillock" -> "quillockMobile", "a.exe" -> "aMobile.exe").
std::filesystem::path MobileProgramName(const std::filesystem::path& program);
// True for a program file whose name is a mobile program's name.
bool IsMobileProgramName(const std::filesystem::path& program);

// What a copy "with the program" takes along: the program (renamed as
// above), and under their own names the language files and the command-line
// tool found beside it.
struct CProgramFiles {
  std::filesystem::path program;
  std::vector<std::filesystem::path> companions;
};
// The program file and what lies beside it in its folder.
CProgramFiles ProgramFilesOf(const std::filesystem::path& program);

// Copies the program files into folder (each crash-safe, executable bits
// kept); false with *error set when one could not be copied.
bool CopyProgramFiles(const CProgramFiles& files, const std::filesystem::path& folder,
                      std::string* error = nullptr);
// Writes folder/kvault.ini anew from the settings: every value except the
// section "Recent File List". False when it could not be written.
bool WriteMobileSettings(const PSettingsStore& settings, const std::filesystem::path& folder);

// --- program versions ---------------------------------------------------------------

// A dotted version text as the number a * 10000 + b * 100 + c (each part up
// to its first non-digit; missing parts 0): "4.3.01" -> 40301.
uint32_t VersionNumber(std::string_view text);
// The version stamped into a program file of ours (read, never run); empty
// when the file has none or cannot be read.
std::string ProgramFileVersion(const std::filesystem::path& program);
// This program's own version text.
std::string OwnProgramVersion();

// The mobile program of a copy's folder when it exists and is older than
// this program: its path and version. Nothing otherwise.
struct COutdatedProgram {
  std::filesystem::path path;
  std::string version;
};
std::optional<COutdatedProgram> FindOutdatedMobileProgram(const std::filesystem::path& copyPath,
                                                          const std::filesystem::path& ownProgram);

}  // namespace quillock
