#pragma once
// Helpers shared by the model tests.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/main_doc.h"
#include "model/text_objects.h"

namespace quillock::test {

// A new document (no samples) with a cheap cipher and a known password.
std::unique_ptr<CMainDoc> NewDoc(uint32_t cipher = kCipherBlowfish,
                                 std::u16string_view password = u"pw", bool samples = false);

// Adds a node under parent (null: the root) and returns it.
CEntry* Add(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder = false);

// Adds a text object with a label and value (password-marked when asked).
CSingleText* AddText(CEntry& entry, std::u16string_view label, std::u16string_view value,
                     bool password = false);

// Names of the children of a node, in order.
std::vector<std::u16string> ChildNames(const CEntry& node);

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace quillock::test

namespace quillock::test {

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t Word(const std::vector<uint8_t>& bytes, size_t offset);
void PutDword(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// Reads bytes as a password file with the password (header, check, load).
std::unique_ptr<CMainDoc> LoadBytes(const std::vector<uint8_t>& bytes,
                                    std::u16string_view password);

// A document with every kind of record: all data object classes, TANs,
// generator settings, a custom icon, expiry, AutoFill settings with a control
// check, a search folder, quick access, file options with backup targets, an
// embedded file, a synchronisation record, saved searches and a header text.
std::unique_ptr<CMainDoc> RichDoc(uint32_t cipher = kCipherBlowfish,
                                  std::u16string_view password = u"pw");

}  // namespace quillock::test
