#include "model/model_fixture.h"

#include <fstream>
#include <random>

#include "model/data_object_factory.h"

namespace quillock::test {

std::unique_ptr<CMainDoc> NewDoc(uint32_t cipher, std::u16string_view password, bool samples) {
  auto doc = std::make_unique<CMainDoc>();
  doc->NewDocument(cipher, password, samples);
  return doc;
}

CEntry* Add(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder) {
  return doc.InsertEntry(parent, doc.CreateEntry(name, folder), true);
}

CSingleText* AddText(CEntry& entry, std::u16string_view label, std::u16string_view value, bool password) {
  auto text = CreateDataObject<CSingleText>(entry.GetKeyObject(), label);
  text->SetValue(value);
  text->SetPassword(password);
  return static_cast<CSingleText*>(entry.AddDataObject(std::move(text)));
}

std::vector<std::u16string> ChildNames(const CEntry& node) {
  std::vector<std::u16string> names;
  for (const CEntry* c = node.GetFirstChild(); c; c = c->GetNextSibling()) {
    names.push_back(c->GetName().ToU16String());
  }
  return names;
}

TempDir::TempDir() {
  std::random_device rd;
  m_path = std::filesystem::temp_directory_path() / ("quillock-model-" + std::to_string(rd()));
  std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(m_path, ec);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillock::test
