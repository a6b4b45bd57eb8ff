// Reading icon files for the symbol chooser: the images of a well-formed
// file, and the three failures (invalid, no images, cannot open).
#include "model/icon_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace quillock {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A file of `images` images of `size` bytes each (byte i of image n is n).
std::vector<uint8_t> IconFile(uint16_t type, uint16_t images, uint32_t size) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, type);
  Put16(out, images);
  const uint32_t first = 6 + 16u * images;
  for (uint32_t n = 0; n < images; ++n) {
    out.insert(out.end(), {16, 16, 0, 0});
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, size);
    Put32(out, first + n * size);
  }
  for (uint32_t n = 0; n < images; ++n) out.insert(out.end(), size, static_cast<uint8_t>(n + 1));
  return out;
}

TEST(IconFile, ImagesInFileOrder) {
  const IconFileContents contents = ParseIconFile(IconFile(1, 2, 40));
  ASSERT_EQ(contents.error, IconFileContents::Error::kNone);
  ASSERT_EQ(contents.images.size(), 2u);
  EXPECT_EQ(contents.images[0], std::vector<uint8_t>(40, 1));
  EXPECT_EQ(contents.images[1], std::vector<uint8_t>(40, 2));
}

TEST(IconFile, DamagedFilesAreRejected) {
  std::vector<uint8_t> cursor = IconFile(2, 1, 40);
  std::vector<uint8_t> shortDirectory = IconFile(1, 2, 40);
  shortDirectory.resize(6 + 16);
  std::vector<uint8_t> imageBeyondEnd = IconFile(1, 1, 40);
  imageBeyondEnd.resize(imageBeyondEnd.size() - 1);
  // Three records over nearly the same bytes: a small file asking for more
  // than it holds (with thousands of records, far more).
  std::vector<uint8_t> overlapping = IconFile(1, 3, 40);
  for (uint32_t n = 0; n < 3; ++n) {
    overlapping[6 + 16 * n + 8] = static_cast<uint8_t>(overlapping.size() - n);
    overlapping[6 + 16 * n + 12] = 0;
  }
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    IconFileContents::Error error;
  } cases[] = {
      {"empty", {}, IconFileContents::Error::kInvalid},
      {"cursor file", cursor, IconFileContents::Error::kInvalid},
      {"no images", IconFile(1, 0, 40), IconFileContents::Error::kNoImages},
      {"directory cut short", shortDirectory, IconFileContents::Error::kInvalid},
      {"image beyond the end", imageBeyondEnd, IconFileContents::Error::kInvalid},
      {"images overlapping past the file's size", overlapping, IconFileContents::Error::kInvalid},
  };
  for (const auto& c : cases) {
    const IconFileContents contents = ParseIconFile(c.bytes);
    EXPECT_EQ(contents.error, c.error) << c.name;
    EXPECT_TRUE(contents.images.empty()) << c.name;
  }
}

// A record repeating an earlier one (same bytes) is offered once.
TEST(IconFile, RepeatedRecordComesOnce) {
  std::vector<uint8_t> bytes = IconFile(1, 2, 40);
  std::copy_n(bytes.begin() + 6, 16, bytes.begin() + 22);
  const IconFileContents contents = ParseIconFile(bytes);
  ASSERT_EQ(contents.error, IconFileContents::Error::kNone);
  ASSERT_EQ(contents.images.size(), 1u);
  EXPECT_EQ(contents.images[0], std::vector<uint8_t>(40, 1));
}

TEST(IconFile, MissingFileCannotBeOpened) {
  const auto path = std::filesystem::temp_directory_path() / "quillock-no-such-icon.ico";
  EXPECT_EQ(ReadIconFile(path).error, IconFileContents::Error::kCannotOpen);
}

}  // namespace
}  // namespace quillock
