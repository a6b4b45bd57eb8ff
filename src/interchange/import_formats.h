#pragma once
// The import formats, in the order of the import dialog's list (the order is
// the format index), recognising a file's format, and what every importer
// reports back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

enum ImportFormat : int {
  kImportNone = -1,
  kImportKVault = 0,
  kImportCsv = 1,
  kImportTresor = 2,
  kImportKeePassXml = 3,
  kImportEWallet = 4,
};

struct CImportFormatInfo {
  ImportFormat format;
  uint32_t nameId;                       // the list text
  std::u16string_view primaryExtension;  // without dot
  std::u16string_view secondaryExtension;
  uint32_t descriptionId;  // the text of the description panel
};

std::span<const CImportFormatInfo> ImportFormats();
const CImportFormatInfo* FindImportFormat(int format);

// The extensions of all formats, each once, in format order, as a file pattern:
// "*.kvault;*.csv;*.txt;*.xml".
std::u16string ImportFilePattern();

// The format of a file: "kvault" by its extension; otherwise by its first 100
// lines ("DOCTYPE PasswortTresor", "<KeePassFile>", a line starting with
// "Card Name ", or a tab or comma anywhere; a ".csv" file in any case).
// kImportNone when nothing matches; a file that cannot be opened gives
// kImportKVault.
ImportFormat DetectImportFormat(const std::filesystem::path& path);

// Reports the progress of a long import: done out of total (bytes of the
// file, or records); returns false when the user cancels.
using ImportProgress = std::function<bool(uint64_t done, uint64_t total)>;

struct CImportResult {
  enum Status { kOk, kFailed, kCancelled };
  Status status = kOk;
  // Why it failed (shown to the user); empty for a failure without message.
  std::u16string message;
  // Things the import could not carry (attachments, ...), one line each.
  std::vector<std::u16string> notes;
  size_t entries = 0;
  size_t folders = 0;

  bool Ok() const { return status == kOk; }
  static CImportResult Failed(std::u16string message = {}) {
    CImportResult result;
    result.status = kFailed;
    result.message = std::move(message);
    return result;
  }
  static CImportResult Cancelled() {
    CImportResult result;
    result.status = kCancelled;
    return result;
  }
};

}  // namespace quillock
