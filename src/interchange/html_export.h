#pragma once
// The HTML export: the head of template 211 with the file name and date, one
// heading and table per entry (template 210) and the closing tags of template
// 209. The result is windows-1252 (as the templates declare); characters it
// cannot hold are written as character references, so nothing is lost.
#include <filesystem>
#include <span>
#include <string_view>

#include "interchange/export_request.h"

namespace quillock {

class CTANList;

SecureBytes WriteHtmlExport(std::span<const CEntry* const> entries,
                            const std::filesystem::path& documentPath, std::u16string_view date);

// The TANs of a list as a preformatted HTML table: number, value and use
// information in columns, as many TANs side by side as fit 80 characters,
// used TANs struck through.
SecureString HtmlTanTable(const CTANList& list);

// Text to windows-1252 bytes; characters outside it become "&#NNNN;".
SecureBytes ToWindows1252WithReferences(std::u16string_view text);

}  // namespace quillock
