/*
 * Helpers for the document's embedded files and file objects: making a usable local file name from
 * a stored one, embedding, loading, finding, and deleting. Each change to the embedded file list
 * is followed by marking the EmbeddedFiles part changed and setting the document's modified flag.
 * Embedded files take their identifiers from the same counter as entries.
 */
#include "model/embedded_files.h"

#include <algorithm>

#include "framework/string_table.h"
#include "framework/unicode.h"
#include "model/file_object.h"
#include "model/main_doc.h"
#include "model/records/embedded_file.h"
#include "model/string_ids.h"

namespace quillock {
namespace {

constexpr std::u16string_view kFallbackFileName = u"file";
constexpr size_t kMaxNameBytes = 255;

size_t Utf8Length(std::u16string_view text) {
  return Utf16ToUtf8(text).size();
}

// Cuts text to at most maxBytes of UTF-8 without splitting a surrogate pair.
std::u16string CutToBytes(std::u16string_view text, size_t maxBytes) {
  // Each code unit counts 1, 2 or 3 bytes of UTF-8 and a complete surrogate pair counts 4; with a
  // limit of 4, "aé€" gives "aé" (1+2, since € needs 3 more).
  std::u16string out;
  size_t bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t units = 1;
    size_t need = text[i] < 0x80 ? 1 : text[i] < 0x800 ? 2 : 3;
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      units = 2;
      need = 4;
    }
    // Stops at the first character that does not fit rather than skipping it, so the result is
    // always a prefix.
    if (bytes + need > maxBytes) break;
    out.append(text.substr(i, units));
    bytes += need;
    i += units - 1;
  }
  return out;
}

}  // namespace

std::u16string SafeFileName(std::u16string_view storedName) {
  // Drops any directory part, after either kind of slash, so only the last path component is kept.
  const size_t slash = storedName.find_last_of(u"/\\");
  if (slash != std::u16string_view::npos) storedName.remove_prefix(slash + 1);
  std::u16string name;
  for (char16_t c : storedName) {
    // Control characters and DEL are dropped.
    if (c < 0x20 || c == 0x7F) continue;
    name.push_back(c);
  }
  if (name.empty() || name == u"." || name == u"..") return std::u16string(kFallbackFileName);
  if (Utf8Length(name) <= kMaxNameBytes) return name;
  // Too long for one name: keep the extension (when it is short) and cut the stem.
  const size_t dot = name.rfind(u'.');
  std::u16string extension;
  if (dot != std::u16string::npos && dot > 0 && name.size() - dot <= 16)
    extension = name.substr(dot);
  const std::u16string stem = name.substr(0, name.size() - extension.size());
  // The stem gets the bytes the extension leaves; a 300-byte ASCII name ending in ".txt" keeps 251
  // stem bytes plus ".txt", 255 in all.
  std::u16string cut = CutToBytes(stem, kMaxNameBytes - Utf8Length(extension)) + extension;
  if (cut.empty() || cut == u"." || cut == u"..") return std::u16string(kFallbackFileName);
  return cut;
}

CEmbeddedFile* EmbedFile(CMainDoc& doc, const std::filesystem::path& source) {
  // The new file uses the document's key object; if the load fails, nothing is added and the
  // result is null.
  auto file = std::make_unique<CEmbeddedFile>(&doc.GetKeyObject());
  if (!file->GetFile().LoadFile(source)) return nullptr;
  const FileTime now = NowFileTime();
  file->SetCreated(now);
  file->SetModified(now);
  // Drawing from the entry counter keeps identifiers unique across entries and embedded files.
  file->SetId(doc.NewEntryId());
  CEmbeddedFile* added = file.get();
  doc.GetEmbeddedFiles().push_back(std::move(file));
  doc.PartChanged(CDocPart::EmbeddedFiles);
  doc.SetModifiedFlag();
  return added;
}

bool LoadFile(CFileObject& object, const std::filesystem::path& source) {
  // The file record is pointed at the object's key object before loading, so its content is
  // encrypted under it; on success the label is reset to "File".
  object.GetFile().SetKeyObject(object.GetKeyObject());
  if (!object.GetFile().LoadFile(source)) return false;
  object.SetLabel(LoadString(ids::kLabelFile));
  return true;
}

// First embedded file whose stored name equals name, or null.
CEmbeddedFile* FindEmbeddedFile(const CMainDoc& doc, std::u16string_view name) {
  for (const auto& file : doc.GetEmbeddedFiles()) {
    if (file->GetFile().GetFileName() == name) return file.get();
  }
  return nullptr;
}

std::u16string_view ExtractFileFilter() {
  return u"All File Types(*.*)|*.*||";
}

// The stored name is made usable before it is proposed; "docs/report.pdf" becomes "report.pdf".
std::u16string ProposedExtractName(const CFileRecord& file) {
  const SecureString name = file.GetFileName();
  return SafeFileName(name.view());
}

// Removes the first file with the id; an unknown id changes nothing and returns false.
bool DeleteEmbeddedFile(CMainDoc& doc, int32_t id) {
  auto& files = doc.GetEmbeddedFiles();
  const auto it =
      std::find_if(files.begin(), files.end(), [id](const auto& f) { return f->GetId() == id; });
  if (it == files.end()) return false;
  files.erase(it);
  doc.PartChanged(CDocPart::EmbeddedFiles);
  doc.SetModifiedFlag();
  return true;
}

}  // namespace quillock
