#pragma once
// Helpers of the synchronisation, copy and backup tests: a temporary folder,
// small documents and reading a copy back as its user would open it.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "interchange/sync_log.h"
#include "model/main_doc.h"
#include "model/text_objects.h"

namespace quillock {
// Readable failures: the text (UTF-8) and the category.
void PrintTo(const CSyncLogLine& line, std::ostream* out);
}  // namespace quillock

namespace quillock::synctest {

constexpr std::u16string_view kPassword = u"pw";

class SyncTempDir {
 public:
  SyncTempDir();
  ~SyncTempDir();
  SyncTempDir(const SyncTempDir&) = delete;
  SyncTempDir& operator=(const SyncTempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

std::unique_ptr<CMainDoc> NewMainDoc(std::u16string_view password = kPassword);
CEntry* AddNode(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder = false);
CSingleText* AddField(CEntry& entry, std::u16string_view label, std::u16string_view value,
                      bool password = false);
// The value of the first data object with that label ("" when none).
std::u16string FieldValue(const CEntry& entry, std::u16string_view label);
// Labels of an entry's data objects, in order.
std::vector<std::u16string> Labels(const CEntry& entry);
// Opens a password file as its user would (password "pw"), locked.
std::unique_ptr<CMainDoc> OpenFile(const std::filesystem::path& path,
                                   std::u16string_view password = kPassword);
std::vector<uint8_t> FileBytes(const std::filesystem::path& path);
void PutFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace quillock::synctest
