#pragma once
// Import of the XML export of KeePass 2.x and KeePassXC: groups become
// folders (to any depth), entries become entries with one data object per
// string field. Title names the entry; URL becomes a URL object; Notes and
// every value with a line feed become memos; other fields single-line texts,
// "Password" hidden. The objects of an entry end up in the reverse order of
// the strings (KeePass writes them sorted: UserName, URL, Password, Notes).
// History entries, times and other elements are not read; attachments cannot
// be carried and are listed in the result's notes.
#include <filesystem>
#include <span>

#include "interchange/import_builder.h"
#include "interchange/import_formats.h"

namespace quillock {

CImportResult ImportKeePassXml(const std::filesystem::path& path, CImportBuilder& builder,
                               const ImportProgress& progress = {});

// The same over the file's bytes, parsed in place (the buffer is changed).
CImportResult ImportKeePassXmlBuffer(std::span<char> buffer, CImportBuilder& builder,
                                     const ImportProgress& progress = {});

}  // namespace quillock
