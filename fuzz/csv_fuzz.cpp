// libFuzzer target for the comma-separated import: the first byte chooses the
// separator and qualifier, the rest is the file. The file is written to
// memory-backed storage and goes through the whole path: guessing, reading
// records (quoted fields over several lines), splitting and the import into a
// document (then discarded).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_document.h"
#include "interchange/csv_import.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    int fd = memfd_create("csv_fuzz", 0);
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillock;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string& path = FilePath();
  int fd = std::stoi(path.substr(path.rfind('/') + 1));
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
    return 0;

  CCsvImport csv(path);
  csv.GuessAndLoad();
  if (choice & 1) {
    static const char16_t* const kSeparators[] = {u",", u";", u"\t", u"::"};
    static const char16_t kQualifiers[] = {u'"', u'\'', 0, u'"'};
    CCsvSettings settings;
    settings.separator = kSeparators[(choice >> 1) & 3];
    settings.qualifier = kQualifiers[(choice >> 3) & 3];
    settings.header = (choice >> 5) & 1;
    csv.SetSettings(settings);
  }
  for (size_t c = 0; c < csv.Columns().size(); ++c) {
    csv.SetColumnType(c, CsvColumnTypes()[(choice + c) % CsvColumnTypes().size()]);
  }
  CImportBuilder builder(fuzz::Document(), nullptr);
  csv.Import(builder);
  builder.Discard();
  return 0;
}
