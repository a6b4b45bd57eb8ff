#include "interchange/sync_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "framework/unicode.h"
#include "model/data_object_factory.h"

namespace quillock {

void PrintTo(const CSyncLogLine& line, std::ostream* out) {
  *out << "{\"" << Utf16ToUtf8(line.text) << "\", " << line.category << "}";
}

}  // namespace quillock

namespace quillock::synctest {

SyncTempDir::SyncTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillock-sync-XXXXXX").string();
  m_path = ::mkdtemp(pattern.data());
}

SyncTempDir::~SyncTempDir() {
  std::error_code error;
  std::filesystem::remove_all(m_path, error);
}

std::unique_ptr<CMainDoc> NewMainDoc(std::u16string_view password) {
  auto doc = std::make_unique<CMainDoc>();
  doc->NewDocument(kCipherBlowfish, password, false);
  return doc;
}

CEntry* AddNode(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder) {
  return doc.InsertEntry(parent, doc.CreateEntry(name, folder), true);
}

CSingleText* AddField(CEntry& entry, std::u16string_view label, std::u16string_view value,
                      bool password) {
  auto text = CreateDataObject<CSingleText>(entry.GetKeyObject(), label);
  text->SetValue(value);
  text->SetPassword(password);
  return static_cast<CSingleText*>(entry.AddDataObject(std::move(text)));
}

std::u16string FieldValue(const CEntry& entry, std::u16string_view label) {
  for (const auto& object : entry.GetDataObjects()) {
    if (object->GetLabel().view() == label) return std::u16string(object->GetValue().view());
  }
  return {};
}

std::vector<std::u16string> Labels(const CEntry& entry) {
  std::vector<std::u16string> labels;
  for (const auto& object : entry.GetDataObjects()) labels.emplace_back(object->GetLabel().view());
  return labels;
}

std::unique_ptr<CMainDoc> OpenFile(const std::filesystem::path& path,
                                   std::u16string_view password) {
  auto doc = std::make_unique<CMainDoc>();
  doc->OpenWithPassword(path, password);
  return doc;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillock::synctest
