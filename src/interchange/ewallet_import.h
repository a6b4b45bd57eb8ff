#pragma once
// Import of the text export of EWallet: "Category: " lines make folders below
// the target folder, "Card Name " lines entries in the current category,
// "Card Type " sets the type of the following cards, and every other line of a
// card is a field "Label value" read against EWallet's label table (the
// longest matching label wins; an unknown label is the text before the first
// blank). Passwords and PINs are hidden, "Card Notes" and "Text" are memos that
// take in the rest of the card, "URL" and "Web Site" are URL objects. Cards of
// the type "General Purpose" hold pairs "LabelN" / "InfoN" (N = 1 to 10).
//
// The blank (or colon) between a label and its value is not part of the value,
// a label must end where a word ends ("Otherwise" is no "Other" field), and all
// ten general-purpose pairs are imported.
#include <filesystem>
#include <span>

#include "interchange/import_builder.h"
#include "interchange/import_formats.h"

namespace quillock {

CImportResult ImportEWallet(const std::filesystem::path& path, CImportBuilder& builder,
                            const ImportProgress& progress = {});
CImportResult ImportEWalletLines(std::span<const SecureString> lines, CImportBuilder& builder,
                                 const ImportProgress& progress = {});

// One field line: the label, the value and the kind (0 text, 1 hidden text,
// 2 memo, 4 URL); false when the line holds no field.
struct CEWalletField {
  std::u16string_view label;
  std::u16string_view value;
  int kind = 0;
};
bool ParseEWalletField(std::u16string_view line, CEWalletField& field);

}  // namespace quillock
