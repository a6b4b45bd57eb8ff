#include "model/icon_file.h"

#include <fstream>
#include <iterator>

namespace quillock {
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kRecordSize = 16;

uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<size_t>(i)];
  return value;
}

}  // namespace

IconFileContents ParseIconFile(const std::vector<uint8_t>& bytes) {
  IconFileContents result;
  if (bytes.size() < kHeaderSize || Le(bytes, 2, 2) != 1) {
    result.error = IconFileContents::Error::kInvalid;
    return result;
  }
  const size_t count = Le(bytes, 4, 2);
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
    const uint64_t size = Le(bytes, record + 8, 4);
    const uint64_t offset = Le(bytes, record + 12, 4);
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

IconFileContents ReadIconFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    IconFileContents result;
    result.error = IconFileContents::Error::kCannotOpen;
    return result;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  return ParseIconFile(bytes);
}

}  // namespace quillock
