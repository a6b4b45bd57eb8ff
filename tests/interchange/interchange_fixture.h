#pragma once
// Helpers shared by the interchange tests (with the documents and files of
// tests/support).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "model/main_doc.h"
#include "support/doc_builder.h"
#include "support/temp_dir.h"

namespace quillock::test {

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

// UTF-8 text to bytes of another encoding: "utf16le", "utf16be" (each with
// its byte-order mark), "utf8bom", "utf8", "cp1252".
std::string Encode(std::string_view utf8, std::string_view encoding);

}  // namespace quillock::test
