#include "model/exe_icons.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/le_bytes.h"

namespace quillock {
namespace {

constexpr uint32_t kTypeIcon = 3;        // RT_ICON: one image
constexpr uint32_t kTypeGroupIcon = 14;  // RT_GROUP_ICON: a list of RT_ICON ids

constexpr uint64_t kLfanewField = 0x3C;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint32_t kMagicPe32 = 0x10B;
constexpr uint32_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectory = 2;  // index in the optional header's data directories
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kMostSections = 96;  // the Windows loader takes no more

// In a resource directory entry: a name given as a string, or an entry that
// leads to a subdirectory rather than to a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;

// GRPICONDIR: reserved, type 1, count; then GRPICONDIRENTRY records whose last
// word is the RT_ICON id of the image.
constexpr uint64_t kGroupHeaderSize = 6;
constexpr uint64_t kGroupEntrySize = 14;
constexpr uint64_t kGroupEntryIdField = 12;

// Thrown by the reader at the first sign of damage; the file is then invalid.
struct Damaged {};

struct Section {
  uint64_t address;  // RVA of its start
  uint64_t size;     // how much of it the file holds
  uint64_t offset;   // file offset of its start
};

struct DirectoryEntry {
  uint32_t name;    // an id, or kHighBit | the offset of a name string
  uint32_t target;  // kHighBit | the offset of a subdirectory, or that of a data entry

  bool IsSubdirectory() const { return (target & kHighBit) != 0; }
  uint32_t Offset() const { return target & ~kHighBit; }
};

class CExecutableReader {
 public:
  explicit CExecutableReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

  // Reads the headers and the section table. False when the file has no
  // resource directory.
  bool ReadHeaders();
  // The images of the icon groups, as ParseExecutableIcons describes them.
  std::vector<std::vector<uint8_t>> ReadIcons();

 private:
  uint32_t At(uint64_t offset, int width) const;
  // The file offset of `length` bytes at `rva`, all held by one section.
  uint64_t OffsetOfRva(uint64_t rva, uint64_t length) const;
  // The entries of the resource directory at `offset` (from the start of the
  // resource tree), at most `most` of them. All of its entries must lie in
  // the file, however many are read.
  std::vector<DirectoryEntry> Directory(uint32_t offset, size_t most = SIZE_MAX) const;
  // The subdirectory a type or name entry leads to; damaged when it leads to
  // data instead.
  std::vector<DirectoryEntry> Subdirectory(const DirectoryEntry& entry,
                                           size_t most = SIZE_MAX) const;
  // The bytes of the first language of a name entry; none when it has no
  // language at all. Damaged when the tree goes on below the language.
  std::optional<std::span<const uint8_t>> FirstLanguageData(const DirectoryEntry& name) const;
  // Counts bytes taken from the file against a budget of the file's size.
  void Spend(uint64_t& spent, uint64_t bytes) const;

  std::span<const uint8_t> m_bytes;
  std::vector<Section> m_sections;
  uint64_t m_resourceRva = 0;
};

uint32_t CExecutableReader::At(uint64_t offset, int width) const {
  if (!FitsIn(m_bytes.size(), offset, static_cast<uint64_t>(width))) throw Damaged{};
  return ReadLe(m_bytes, static_cast<size_t>(offset), width);
}

bool CExecutableReader::ReadHeaders() {
  const uint64_t pe = At(kLfanewField, 4);
  if (At(pe, 4) != kPeSignature) throw Damaged{};
  const uint64_t coff = pe + 4;
  const uint32_t sectionCount = At(coff + 2, 2);
  const uint64_t optionalSize = At(coff + 16, 2);
  const uint64_t optional = coff + kCoffHeaderSize;
  uint64_t countField = 0;
  uint64_t directories = 0;
  switch (At(optional, 2)) {
    case kMagicPe32:
      countField = 92;
      directories = 96;
      break;
    case kMagicPe32Plus:
      countField = 108;
      directories = 112;
      break;
    default:
      throw Damaged{};
  }
  if (At(optional + countField, 4) <= kResourceDirectory) return false;
  const uint64_t resourceField = directories + 8 * kResourceDirectory;
  if (resourceField + 8 > optionalSize) throw Damaged{};
  m_resourceRva = At(optional + resourceField, 4);
  if (m_resourceRva == 0 || At(optional + resourceField + 4, 4) == 0) return false;

  if (sectionCount > kMostSections) throw Damaged{};
  const uint64_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t header = table + i * kSectionHeaderSize;
    const uint32_t virtualSize = At(header + 8, 4);
    const uint32_t rawSize = At(header + 16, 4);
    // Past its virtual size a section's file data is padding the loader
    // does not map.
    m_sections.push_back({At(header + 12, 4),
                          virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize),
                          At(header + 20, 4)});
  }
  return true;
}

uint64_t CExecutableReader::OffsetOfRva(uint64_t rva, uint64_t length) const {
  for (const Section& section : m_sections) {
    if (rva < section.address || !FitsIn(section.size, rva - section.address, length)) continue;
    const uint64_t offset = section.offset + (rva - section.address);
    if (!FitsIn(m_bytes.size(), offset, length)) throw Damaged{};
    return offset;
  }
  throw Damaged{};
}

std::vector<DirectoryEntry> CExecutableReader::Directory(uint32_t offset, size_t most) const {
  const uint64_t rva = m_resourceRva + offset;
  const uint64_t header = OffsetOfRva(rva, kDirectoryHeaderSize);
  const uint64_t count = uint64_t{At(header + 12, 2)} + At(header + 14, 2);
  const uint64_t first = OffsetOfRva(rva + kDirectoryHeaderSize, count * kDirectoryEntrySize);
  std::vector<DirectoryEntry> entries;
  for (uint64_t i = 0; i < std::min<uint64_t>(count, most); ++i) {
    const uint64_t entry = first + i * kDirectoryEntrySize;
    entries.push_back({At(entry, 4), At(entry + 4, 4)});
  }
  return entries;
}

std::vector<DirectoryEntry> CExecutableReader::Subdirectory(const DirectoryEntry& entry,
                                                            size_t most) const {
  if (!entry.IsSubdirectory()) throw Damaged{};
  return Directory(entry.Offset(), most);
}

std::optional<std::span<const uint8_t>> CExecutableReader::FirstLanguageData(
    const DirectoryEntry& name) const {
  const std::vector<DirectoryEntry> languages = Subdirectory(name, 1);
  if (languages.empty()) return std::nullopt;
  // Type, name and language are all the levels there are: a language
  // leading further down is a damaged or looping tree.
  if (languages.front().IsSubdirectory()) throw Damaged{};
  const uint64_t entry = OffsetOfRva(m_resourceRva + languages.front().Offset(), kDataEntrySize);
  const uint32_t rva = At(entry, 4);
  const uint32_t size = At(entry + 4, 4);
  return m_bytes.subspan(static_cast<size_t>(OffsetOfRva(rva, size)), size);
}

void CExecutableReader::Spend(uint64_t& spent, uint64_t bytes) const {
  spent += bytes;
  if (spent > m_bytes.size()) throw Damaged{};
}

std::vector<std::vector<uint8_t>> CExecutableReader::ReadIcons() {
  std::optional<DirectoryEntry> groupType;
  std::optional<DirectoryEntry> iconType;
  for (const DirectoryEntry& type : Directory(0)) {
    if (type.name == kTypeGroupIcon && !groupType) groupType = type;
    if (type.name == kTypeIcon && !iconType) iconType = type;
  }
  if (!groupType) return {};

  // The images by id; the first of two entries with the same id counts.
  std::map<uint32_t, DirectoryEntry> iconsById;
  if (iconType) {
    for (const DirectoryEntry& icon : Subdirectory(*iconType)) iconsById.emplace(icon.name, icon);
  }

  std::vector<std::vector<uint8_t>> images;
  std::set<uint32_t> taken;
  uint64_t groupBytes = 0;
  uint64_t imageBytes = 0;
  for (const DirectoryEntry& name : Subdirectory(*groupType)) {
    const std::optional<std::span<const uint8_t>> group = FirstLanguageData(name);
    if (!group) continue;
    Spend(groupBytes, group->size());
    if (group->size() < kGroupHeaderSize || ReadLe(*group, 2, 2) != 1) throw Damaged{};
    const uint64_t count = ReadLe(*group, 4, 2);
    if (!FitsIn(group->size(), kGroupHeaderSize, count * kGroupEntrySize)) throw Damaged{};
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t id = ReadLe(
          *group, static_cast<size_t>(kGroupHeaderSize + i * kGroupEntrySize + kGroupEntryIdField),
          2);
      const auto icon = iconsById.find(id);
      if (icon == iconsById.end() || !taken.insert(id).second) continue;
      const std::optional<std::span<const uint8_t>> image = FirstLanguageData(icon->second);
      if (!image) continue;
      if (image->empty()) throw Damaged{};
      Spend(imageBytes, image->size());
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
    CExecutableReader reader(bytes);
    if (reader.ReadHeaders()) result.images = reader.ReadIcons();
  } catch (const Damaged&) {
    result.error = IconFileContents::Error::kInvalid;
    result.images.clear();
    return result;
  }
  if (result.images.empty()) result.error = IconFileContents::Error::kNoImages;
  return result;
}

}  // namespace quillock
