/*
 * Describes the export formats and decides what an export visits. The format table drives
 * FindExportFormat and AdjustExtension. ScopeEntries turns the chosen node and the scope into the
 * list of non-folder entries the writers walk. EntryPath and ObjectText give the text each writer
 * puts down for an entry and for an object.
 */
#include "interchange/export_request.h"

#include "framework/paths.h"
#include "interchange/interchange_ids.h"

namespace quillock {

namespace {

// Extensions are stored without the dot, and the last field is false only for the password-file
// format.
constexpr CExportFormatInfo kFormats[] = {
    {kExportKVault, xids::kExportNameKVault, u"kvault", u"", false},
    {kExportText, xids::kExportNameText, u"txt", u"", true},
    {kExportHtml, xids::kExportNameHtml, u"htm", u"html", true},
    {kExportCsv, xids::kExportNameCsv, u"csv", u"", true},
};

}  // namespace

std::span<const CExportFormatInfo> ExportFormats() {
  return kFormats;
}

const CExportFormatInfo* FindExportFormat(int format) {
  for (const auto& info : kFormats) {
    if (info.format == format) return &info;
  }
  return nullptr;
}

std::filesystem::path AdjustExtension(const std::filesystem::path& path, int format) {
  const CExportFormatInfo* info = FindExportFormat(format);
  if (!info || path.empty()) return path;
  std::u16string extension = FromFsPath(path.extension());
  // extension() keeps the dot, so it is removed here. The comparison is case-sensitive, so "x.TXT"
  // exported as text becomes "x.txt".
  if (!extension.empty()) extension.erase(0, 1);
  if (extension == info->primaryExtension ||
      (!info->secondaryExtension.empty() && extension == info->secondaryExtension))
    return path;
  std::filesystem::path adjusted = path;
  adjusted.replace_extension(ToFsPath(u"." + std::u16string(info->primaryExtension)));
  return adjusted;
}

std::vector<const CEntry*> ScopeEntries(const CMainDoc& doc, const CEntry* chosen, int scope) {
  std::vector<const CEntry*> entries;
  const CEntry* root = doc.GetRoot();
  if (!root) return entries;
  if (!chosen || scope == kScopeAll) chosen = root;
  if (scope == kScopeFolder && !chosen->IsFolder() && chosen != root) {
    entries.push_back(chosen);
    return entries;
  }
  if (scope == kScopeFolder) {
    for (const CEntry* child = chosen->GetFirstChild(); child; child = child->GetNextSibling()) {
      if (!child->IsFolder()) entries.push_back(child);
    }
    return entries;
  }
  // Any scope other than the folder scope, unknown values included, takes this walk. It starts
  // after chosen, so the chosen node itself is never added.
  for (const CEntry* node = chosen->GetNextInTree(chosen); node;
       node = node->GetNextInTree(chosen)) {
    if (!node->IsFolder()) entries.push_back(node);
  }
  return entries;
}

SecureString EntryPath(const CEntry& entry) {
  return entry.GetPath(u" | ", false);
}

SecureString ObjectText(const CDataObject& object) {
  // An attached file has no text of its own: its file name stands for it.
  if (object.GetKind() == kKindFile) return object.GetDisplayText();
  return object.GetValueText();
}

}  // namespace quillock
