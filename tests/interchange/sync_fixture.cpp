/*
 * Implements the shared test helpers. PrintTo lets gtest print a sync log line as its UTF-8 text
 * and its category. FieldValue and Labels read an entry's data objects by label and in order.
 * OpenFile opens a file into a new CMainDoc with the given password.
 */
#include "interchange/sync_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "framework/unicode.h"
#include "model/data_object_factory.h"

namespace quillock {

void PrintTo(const CSyncLogLine& line, std::ostream* out) {
  *out << "{\"" << Utf16ToUtf8(line.text) << "\", " << line.category << "}";
}

}  // namespace quillock

namespace quillock::synctest {

std::u16string FieldValue(const CEntry& entry, std::u16string_view label) {
  for (const auto& object : entry.GetDataObjects()) {
    // The first match wins: in an entry merged with two PIN objects, the one listed first is
    // returned.
    if (object->GetLabel().view() == label) return std::u16string(object->GetValue().view());
  }
  return {};
}

std::vector<std::u16string> Labels(const CEntry& entry) {
  std::vector<std::u16string> labels;
  for (const auto& object : entry.GetDataObjects()) labels.emplace_back(object->GetLabel().view());
  return labels;
}

std::unique_ptr<CMainDoc> OpenFile(const std::filesystem::path& path,
                                   std::u16string_view password) {
  auto doc = std::make_unique<CMainDoc>();
  doc->OpenWithPassword(path, password);
  return doc;
}

}  // namespace quillock::synctest
