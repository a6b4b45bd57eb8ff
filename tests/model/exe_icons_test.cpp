// Icons read from Windows executables for the symbol chooser: the images of
// the icon groups in order, missing and shared images, executables without
// icons, and damaged or hostile files.
#include "model/exe_icons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/icon_file.h"
#include "model_fixture.h"
#include "pe_image_builder.h"

namespace quillock {
namespace {

using test::BuildPe;
using test::IconGroup;
using test::PeImage;
using test::PeResource;
using test::PutLe;
using Error = IconFileContents::Error;

constexpr uint32_t kIcon = 3;
constexpr uint32_t kGroup = 14;
constexpr uint32_t kVersion = 16;

// The bytes of a stand-in image: a BITMAPINFOHEADER size, then `fill`.
std::vector<uint8_t> ImageBytes(uint8_t fill, size_t size) {
  std::vector<uint8_t> bytes(size, fill);
  PutLe(bytes, 0, 40, 4);
  return bytes;
}

// Three images (the first one large) and two groups: "MAINICON" lists
// images 2 and 1 in that order, group 7 lists image 3.
std::vector<PeResource> TwoGroups() {
  return {
      {kIcon, u"", 1, ImageBytes(0x11, 2000)}, {kIcon, u"", 2, ImageBytes(0x22, 60)},
      {kIcon, u"", 3, ImageBytes(0x33, 50)},   {kGroup, u"MAINICON", 0, IconGroup({2, 1})},
      {kGroup, u"", 7, IconGroup({3})},
  };
}
constexpr size_t kMainIcon = 3;  // index of the "MAINICON" group in TwoGroups()
constexpr size_t kFirstImage = 0;

TEST(ExeIcons, GroupsAndTheirImagesInOrder) {
  const std::vector<PeResource> resources = TwoGroups();
  for (bool pe32Plus : {false, true}) {
    const PeImage pe = BuildPe(pe32Plus, resources);
    ASSERT_TRUE(LooksLikeExecutable(pe.bytes));
    const IconFileContents contents = ParseIconFileOrExecutable(pe.bytes);
    ASSERT_EQ(contents.error, Error::kNone) << pe32Plus;
    ASSERT_EQ(contents.images.size(), 3u) << pe32Plus;
    EXPECT_EQ(contents.images[0], resources[1].data) << pe32Plus;
    EXPECT_EQ(contents.images[1], resources[0].data) << pe32Plus;
    EXPECT_EQ(contents.images[2], resources[2].data) << pe32Plus;
  }
}

// An id without an RT_ICON is left out and the rest still offered; an image
// two groups share comes once.
TEST(ExeIcons, MissingImagesAreSkippedAndSharedOnesComeOnce) {
  const std::vector<PeResource> resources = {
      {kIcon, u"", 1, ImageBytes(0x11, 40)}, {kIcon, u"", 2, ImageBytes(0x22, 44)},
      {kIcon, u"", 3, ImageBytes(0x33, 48)}, {kGroup, u"", 1, IconGroup({1, 9, 2})},
      {kGroup, u"", 2, IconGroup({2, 3})},
  };
  const IconFileContents contents = ParseExecutableIcons(BuildPe(false, resources).bytes);
  ASSERT_EQ(contents.error, Error::kNone);
  ASSERT_EQ(contents.images.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(contents.images[i], resources[i].data) << i;
}

TEST(ExeIcons, ExecutablesWithoutIconsHaveNoImages) {
  const std::vector<uint8_t> version(64, 1);
  const struct {
    const char* name;
    PeImage pe;
  } cases[] = {
      {"no resource directory", BuildPe(true, TwoGroups(), false)},
      {"only a version resource", BuildPe(false, {{kVersion, u"", 1, version}})},
      {"images but no group", BuildPe(false, {{kIcon, u"", 1, ImageBytes(1, 40)}})},
      {"group of no images",
       BuildPe(false, {{kIcon, u"", 1, ImageBytes(1, 40)}, {kGroup, u"", 1, IconGroup({})}})},
      {"group naming only missing images", BuildPe(false, {{kGroup, u"", 1, IconGroup({4, 5})}})},
  };
  for (const auto& c : cases) {
    const IconFileContents contents = ParseIconFileOrExecutable(c.pe.bytes);
    EXPECT_EQ(contents.error, Error::kNoImages) << c.name;
    EXPECT_TRUE(contents.images.empty()) << c.name;
  }
}

TEST(ExeIcons, DamagedExecutablesAreInvalid) {
  const PeImage pe = BuildPe(false, TwoGroups());
  const size_t coff = pe.optionalHeader - 20;
  const size_t resourceDirectory = pe.optionalHeader + 96 + 16;
  const size_t resourceSection = pe.sectionTable + 40;
  const size_t group = kMainIcon;
  const size_t image = kFirstImage;
  // "MAINICON" comes first in its directory, right after the header.
  const struct {
    const char* name;
    size_t at;
    uint32_t value;
    int width;
  } cases[] = {
      {"PE header past the end", 0x3C, 0xFFFFFFF0, 4},
      {"no PE signature", 0x80, 0x00004551, 4},
      {"unknown optional header", pe.optionalHeader, 0x107, 2},
      {"optional header too short for its directories", coff + 16, 96, 2},
      {"absurd number of sections", coff + 2, 0xFFFF, 2},
      {"resource section past the end", resourceSection + 20, 0x7FFFFFF0, 4},
      {"resources outside every section", resourceDirectory, 0x9000, 4},
      {"absurd number of types", pe.resourceSection + 12, 0xFFFF, 2},
      {"absurd number of groups", pe.nameEntries[group] - 2, 0xFFFF, 2},
      {"group type leading to data", pe.typeEntries.at(kGroup) + 4, 0x10, 4},
      {"group name leading to data", pe.nameEntries[group] + 4, 0x10, 4},
      {"group name looping to the root", pe.nameEntries[group] + 4, 0x80000000u, 4},
      {"group type looping to the root", pe.typeEntries.at(kGroup) + 4, 0x80000000u, 4},
      // A fourth level, here one that reads well as a data entry.
      {"language leading further down", pe.languageEntries[group] + 4,
       0x80000000u | static_cast<uint32_t>(pe.dataEntries[group] - pe.resourceSection), 4},
      {"group data outside every section", pe.dataEntries[group], 0x50000, 4},
      {"group data past the section", pe.dataEntries[group] + 4, 0x10000000, 4},
      {"group shorter than its header", pe.dataEntries[group] + 4, 5, 4},
      {"group with more entries than bytes", pe.data[group] + 4, 500, 2},
      {"cursor group", pe.data[group] + 2, 2, 2},
      {"image past the section", pe.dataEntries[image] + 4, 0x10000000, 4},
      {"empty image", pe.dataEntries[image] + 4, 0, 4},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = pe.bytes;
    PutLe(bytes, c.at, c.value, c.width);
    const IconFileContents contents = ParseIconFileOrExecutable(bytes);
    EXPECT_EQ(contents.error, Error::kInvalid) << c.name;
    EXPECT_TRUE(contents.images.empty()) << c.name;
  }
}

// Data entries that all point at the same large image or group would let a
// small file hand out (and make the reader walk) far more bytes than it holds.
TEST(ExeIcons, SharedBytesAddingUpToMoreThanTheFileAreInvalid) {
  const std::vector<PeResource> images = {
      {kIcon, u"", 1, ImageBytes(0x11, 2000)},
      {kIcon, u"", 2, ImageBytes(0x22, 40)},
      {kIcon, u"", 3, ImageBytes(0x33, 40)},
      {kGroup, u"", 1, IconGroup({1, 2, 3})},
  };
  const std::vector<PeResource> groups = {
      {kIcon, u"", 1, ImageBytes(0x11, 40)},
      {kGroup, u"", 1, IconGroup(std::vector<uint16_t>(200, 1))},
      {kGroup, u"", 2, IconGroup({1})},
  };
  const struct {
    const char* name;
    std::vector<PeResource> resources;
    size_t from;
    std::vector<size_t> to;  // resources whose data entry becomes that of `from`
  } cases[] = {
      {"three image ids, one large image", images, 0, {1, 2}},
      {"two group names, one large group", groups, 1, {2}},
  };
  for (const auto& c : cases) {
    PeImage pe = BuildPe(false, c.resources);
    ASSERT_EQ(ParseExecutableIcons(pe.bytes).error, Error::kNone) << c.name;
    for (size_t to : c.to) {
      std::copy_n(pe.bytes.begin() + static_cast<std::ptrdiff_t>(pe.dataEntries[c.from]), 8,
                  pe.bytes.begin() + static_cast<std::ptrdiff_t>(pe.dataEntries[to]));
    }
    EXPECT_EQ(ParseExecutableIcons(pe.bytes).error, Error::kInvalid) << c.name;
  }
}

TEST(ExeIcons, EveryTruncationIsInvalid) {
  const std::vector<PeResource> resources = TwoGroups();
  for (bool pe32Plus : {false, true}) {
    const PeImage pe = BuildPe(pe32Plus, resources);
    // The last data ends the meaningful part; padding after it may go.
    const size_t end = pe.data.back() + resources.back().data.size();
    for (size_t size = 0; size < end; ++size) {
      const std::vector<uint8_t> cut(pe.bytes.begin(),
                                     pe.bytes.begin() + static_cast<std::ptrdiff_t>(size));
      const IconFileContents contents = ParseIconFileOrExecutable(cut);
      ASSERT_EQ(contents.error, Error::kInvalid) << pe32Plus << " cut at " << size;
      ASSERT_TRUE(contents.images.empty());
    }
    EXPECT_EQ(ParseIconFileOrExecutable(
                  std::vector<uint8_t>(pe.bytes.begin(),
                                       pe.bytes.begin() + static_cast<std::ptrdiff_t>(end)))
                  .error,
              Error::kNone);
  }
}

// ReadIconFile takes an executable by its "MZ" start, whatever its name; a
// folder or a FIFO cannot be opened (reading a FIFO would never end).
TEST(ExeIcons, ReadFromDisk) {
  test::TempDir dir;
  const std::vector<PeResource> resources = TwoGroups();
  test::WriteFileBytes(dir / "tool.dll", BuildPe(true, resources).bytes);
  const IconFileContents contents = ReadIconFile(dir / "tool.dll");
  ASSERT_EQ(contents.error, Error::kNone);
  ASSERT_EQ(contents.images.size(), 3u);
  EXPECT_EQ(contents.images[0], resources[1].data);

  ASSERT_EQ(::mkfifo((dir / "pipe.ico").c_str(), 0600), 0);
  EXPECT_EQ(ReadIconFile(dir / "pipe.ico").error, Error::kCannotOpen);
  EXPECT_EQ(ReadIconFile(dir.path()).error, Error::kCannotOpen);
}

}  // namespace
}  // namespace quillock
