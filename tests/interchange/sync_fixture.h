#pragma once
// Helpers of the synchronisation, copy and backup tests: a temporary folder,
// small documents and reading a copy back as its user would open it.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "interchange/sync_log.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "support/doc_builder.h"
#include "support/temp_dir.h"

namespace quillock {
// Readable failures: the text (UTF-8) and the category.
void PrintTo(const CSyncLogLine& line, std::ostream* out);
}  // namespace quillock

namespace quillock::synctest {

constexpr std::u16string_view kPassword = u"pw";

using test::AddNode;
using test::AddText;
using test::NewDoc;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The value of the first data object with that label ("" when none).
std::u16string FieldValue(const CEntry& entry, std::u16string_view label);
// Labels of an entry's data objects, in order.
std::vector<std::u16string> Labels(const CEntry& entry);
// Opens a password file as its user would (password "pw"), locked.
std::unique_ptr<CMainDoc> OpenFile(const std::filesystem::path& path,
                                   std::u16string_view password = kPassword);

}  // namespace quillock::synctest
