#include "model/icon_file.h"

#include <set>
#include <utility>

#include "framework/file_exception.h"
#include "model/exe_icons.h"
#include "model/le_bytes.h"
#include "storage/file_io.h"

namespace quillock {
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kRecordSize = 16;

}  // namespace

IconFileContents ParseIconFile(const std::vector<uint8_t>& bytes) {
  IconFileContents result;
  const auto invalidFile = [] {
    IconFileContents invalid;
    invalid.error = IconFileContents::Error::kInvalid;
    return invalid;
  };
  if (bytes.size() < kHeaderSize || ReadLe(bytes, 2, 2) != 1) return invalidFile();
  const size_t count = ReadLe(bytes, 4, 2);
  if (count == 0) {
    result.error = IconFileContents::Error::kNoImages;
    return result;
  }
  if (bytes.size() < kHeaderSize + count * kRecordSize) return invalidFile();
  // Images of an undamaged file do not overlap, so together they are smaller
  // than the file; records sharing their bytes could otherwise make a small
  // file ask for thousands of times its size. A repeated record comes once.
  std::set<std::pair<uint64_t, uint64_t>> taken;
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t record = kHeaderSize + i * kRecordSize;
    const uint64_t size = ReadLe(bytes, record + 8, 4);
    const uint64_t offset = ReadLe(bytes, record + 12, 4);
    if (size == 0 || !FitsIn(bytes.size(), offset, size)) return invalidFile();
    if (!taken.insert({offset, size}).second) continue;
    total += size;
    if (total > bytes.size()) return invalidFile();
    result.images.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                               bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  return result;
}

IconFileContents ParseIconFileOrExecutable(const std::vector<uint8_t>& bytes) {
  return LooksLikeExecutable(bytes) ? ParseExecutableIcons(bytes) : ParseIconFile(bytes);
}

IconFileContents ReadIconFile(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const PFileException&) {
    IconFileContents result;
    result.error = IconFileContents::Error::kCannotOpen;
    return result;
  }
  return ParseIconFileOrExecutable(bytes);
}

}  // namespace quillock
