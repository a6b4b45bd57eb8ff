#pragma once
// The export writers that produce text: the plain text layout and the
// tab-separated ("Comma Separated Values") layout, into memory.
#include <filesystem>
#include <span>

#include "interchange/export_request.h"

namespace quillock {

// "Textfile exported from <document path>", an empty line, then per entry its
// path, one line "prompt<TAB>text" per data object (texts over several lines
// go on over the following lines) and an empty line. Lines end in CR LF; the
// text is UTF-8, so no character is lost.
SecureBytes WriteTextExport(std::span<const CEntry* const> entries,
                            const std::filesystem::path& documentPath);

// A header line "Entry" and the column headers, then one line per entry: its
// path and a cell per column, separated by tabs, line ends in a line replaced
// by spaces. Column mode kColumnsPromptAndContent: column k holds
// "prompt: text" of object k (its header is object k's prompt, "..." when the
// entries disagree); kColumnsUniqueHeaders: one column per distinct prompt
// holding the text of the entry's (last) object with that prompt.
// unmappable receives the number of characters the ANSI code page cannot hold.
SecureBytes WriteCsvExport(std::span<const CEntry* const> entries, int columnMode,
                           ExportEncoding encoding, size_t* unmappable = nullptr);

}  // namespace quillock
