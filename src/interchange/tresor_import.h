#pragma once
// Import of the XML export of Passwort Tresor: "<groupname>" opens a folder
// inside the current group ("</Group>" closes it), "<PassItem>" starts an
// entry, and its "<itemname>", "<url>", "<username>", "<password>" and
// "<description>" give the name, a URL object "URL", texts "Benutzername" and
// "Passwort" (hidden) and a memo "Bemerkung".
//
// The file is read as a stream of tags, not line by line: a value may go over
// several lines, and every XML character reference and entity in it is decoded
// once (so "&amp;lt;" stays "&lt;"). A value whose closing tag does not follow
// it is skipped.
#include <filesystem>
#include <string_view>

#include "interchange/import_builder.h"
#include "interchange/import_formats.h"

namespace quillock {

CImportResult ImportTresor(const std::filesystem::path& path, CImportBuilder& builder,
                           const ImportProgress& progress = {});
CImportResult ImportTresorText(std::u16string_view text, CImportBuilder& builder,
                               const ImportProgress& progress = {});

// Decodes the five XML entities and numeric character references (decimal
// and hexadecimal); anything else is left as it is.
SecureString DecodeXmlText(std::u16string_view text);

}  // namespace quillock
