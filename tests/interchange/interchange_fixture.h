#pragma once
// Helpers shared by the interchange tests.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "model/main_doc.h"

namespace quillock::test {

// A new document (no samples) with a cheap cipher and the password "pw".
std::unique_ptr<CMainDoc> NewDoc(uint32_t cipher = kCipherBlowfish);

// Adds a node under parent (null: the root) and returns it.
CEntry* AddNode(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder = false);
// Appends a data object of a kind (text, password, memo, URL) with a label
// and value.
void AddObject(CEntry& entry, int32_t kind, std::u16string_view label, std::u16string_view value);

// A fixture file written for these tests (tests/data/interchange/NAME).
std::filesystem::path Fixture(const std::string& name);

// The subtree below node (node itself not included) as text, one line per
// node, two spaces of indent per level:
//   "[F] name" for folders, "[E] name" for entries, and below an entry one
//   line per data object "kind label=value" (kind text, password, memo, url,
//   tan, file, ref), with CR as "\r" and LF as "\n".
std::string Dump(const CEntry& node);

// A folder removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path operator/(std::string_view name) const { return m_path / name; }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// UTF-8 text to bytes of another encoding: "utf16le", "utf16be" (each with
// its byte-order mark), "utf8bom", "utf8", "cp1252".
std::string Encode(std::string_view utf8, std::string_view encoding);

}  // namespace quillock::test
