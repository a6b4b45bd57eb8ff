#include "model/icon_file.h"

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
  if (bytes.size() < kHeaderSize || ReadLe(bytes, 2, 2) != 1) {
    result.error = IconFileContents::Error::kInvalid;
    return result;
  }
  const size_t count = ReadLe(bytes, 4, 2);
  if (count == 0) {
    result.error = IconFileContents::Error::kNoImages;
    return result;
  }
  if (bytes.size() < kHeaderSize + count * kRecordSize) {
    result.error = IconFileContents::Error::kInvalid;
    return result;
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t record = kHeaderSize + i * kRecordSize;
    const uint64_t size = ReadLe(bytes, record + 8, 4);
    const uint64_t offset = ReadLe(bytes, record + 12, 4);
    if (size == 0 || offset + size > bytes.size()) {
      result.error = IconFileContents::Error::kInvalid;
      result.images.clear();
      return result;
    }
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
