#pragma once
// What an export writes: the request kept across runs (section "Export"), the
// formats in list order, the scope walk and the entry path.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/text_encoder.h"
#include "model/main_doc.h"

namespace quillock {

enum ExportScope : int { kScopeAll = 0, kScopeFolder = 1, kScopeSubfolders = 2 };
enum ExportFormat : int { kExportKVault = 0, kExportText = 1, kExportHtml = 2, kExportCsv = 3 };
enum CsvColumnMode : int { kColumnsPromptAndContent = 0, kColumnsUniqueHeaders = 1 };

struct CExportRequest {
  int scope = kScopeAll;
  int format = kExportKVault;
  std::filesystem::path target;
  int columnMode = kColumnsPromptAndContent;
  ExportEncoding encoding = ExportEncoding::kAnsi;
  // The user agreed that the export replaces another password file at
  // target (never kept across runs; see export_target.h).
  bool replacePasswordFile = false;
};

struct CExportFormatInfo {
  ExportFormat format;
  uint32_t nameId;
  std::u16string_view primaryExtension;
  std::u16string_view secondaryExtension;
  bool previewable;
};

std::span<const CExportFormatInfo> ExportFormats();
const CExportFormatInfo* FindExportFormat(int format);

// When the path's extension is neither of the format's, it becomes the
// format's first one ("x.txt" -> "x.htm" for HTML; "x.html" stays).
std::filesystem::path AdjustExtension(const std::filesystem::path& path, int format);

// The entries an export visits, in tree order (folders are never written):
// all entries; the entries directly in the chosen folder (or the chosen entry
// alone); or every entry below the chosen folder. A null chosen node means
// the root.
std::vector<const CEntry*> ScopeEntries(const CMainDoc& doc, const CEntry* chosen, int scope);

// The names from the first level below the root down to the entry, joined
// by " | ".
SecureString EntryPath(const CEntry& entry);

// The text of a data object as exports write it (its value; the text form of
// a TAN list; the referenced object's value for a reference).
SecureString ObjectText(const CDataObject& object);

}  // namespace quillock
