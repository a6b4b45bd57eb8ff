#include "model/exe_icons.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/le_bytes.h"
#include "model/pe_resources.h"

namespace quillock {
namespace {

constexpr uint32_t kTypeIcon = 3;        // RT_ICON: one image
constexpr uint32_t kTypeGroupIcon = 14;  // RT_GROUP_ICON: a list of RT_ICON ids

// GRPICONDIR: reserved, type 1, count; then GRPICONDIRENTRY records whose last
// word is the RT_ICON id of the image.
constexpr uint64_t kGroupHeaderSize = 6;
constexpr uint64_t kGroupEntrySize = 14;
constexpr uint64_t kGroupEntryIdField = 12;

// The images of the icon groups, as ParseExecutableIcons describes them.
std::vector<std::vector<uint8_t>> ReadIcons(const CPeResources& tree) {
  const std::vector<PeResourceEntry> groups = tree.OfType(kTypeGroupIcon);
  if (groups.empty()) return {};

  // The images by id; the first of two entries with the same id counts.
  std::map<uint32_t, PeResourceEntry> iconsById;
  for (const PeResourceEntry& icon : tree.OfType(kTypeIcon)) iconsById.emplace(icon.name, icon);

  // Groups and images are counted against a budget of the file's size: in a
  // an undamaged file they do not overlap.
  const uint64_t budget = tree.Bytes().size();
  const auto spend = [budget](uint64_t& spent, uint64_t bytes) {
    spent += bytes;
    if (spent > budget) throw PeDamaged{};
  };
  std::vector<std::vector<uint8_t>> images;
  std::set<uint32_t> taken;
  uint64_t groupBytes = 0;
  uint64_t imageBytes = 0;
  for (const PeResourceEntry& name : groups) {
    const std::optional<std::span<const uint8_t>> group = tree.FirstLanguageData(name);
    if (!group) continue;
    spend(groupBytes, group->size());
    if (group->size() < kGroupHeaderSize || ReadLe(*group, 2, 2) != 1) throw PeDamaged{};
    const uint64_t count = ReadLe(*group, 4, 2);
    if (!FitsIn(group->size(), kGroupHeaderSize, count * kGroupEntrySize)) throw PeDamaged{};
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t id = ReadLe(
          *group, static_cast<size_t>(kGroupHeaderSize + i * kGroupEntrySize + kGroupEntryIdField),
          2);
      const auto icon = iconsById.find(id);
      if (icon == iconsById.end() || !taken.insert(id).second) continue;
      const std::optional<std::span<const uint8_t>> image = tree.FirstLanguageData(icon->second);
      if (!image) continue;
      if (image->empty()) throw PeDamaged{};
      spend(imageBytes, image->size());
      images.emplace_back(image->begin(), image->end());
    }
  }
  return images;
}

}  // namespace

bool LooksLikeExecutable(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

IconFileContents ParseExecutableIcons(std::span<const uint8_t> bytes) {
  IconFileContents result;
  try {
    if (const std::optional<CPeResources> tree = CPeResources::Open(bytes)) {
      result.images = ReadIcons(*tree);
    }
  } catch (const PeDamaged&) {
    result.error = IconFileContents::Error::kInvalid;
    result.images.clear();
    return result;
  }
  if (result.images.empty()) result.error = IconFileContents::Error::kNoImages;
  return result;
}

}  // namespace quillock
