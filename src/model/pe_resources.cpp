/*
 * Parses just enough of a PE file's headers to find its resource directory and section table, then
 * walks the resource tree on demand. Open checks the MZ and PE signatures and picks the optional
 * header layout by its magic. It then reads the resource data directory and records each section's
 * address, file-backed size and offset. Later reads go through At, which bounds-checks against the
 * file, and OffsetOfRva, which maps an RVA only when one section holds the whole range. OfType,
 * Subdirectory and FirstLanguageData descend the type, name and language levels, throwing
 * PeDamaged at the first inconsistency.
 */
#include "model/pe_resources.h"

#include <algorithm>

#include "model/le_bytes.h"

namespace quillock {
namespace {

// e_lfanew in the DOS header: the file offset of the PE signature.
constexpr uint64_t kLfanewField = 0x3C;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint32_t kMagicPe32 = 0x10B;
constexpr uint32_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectory = 2;  // index in the optional header's data directories
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kMostSections = 96;  // the Windows loader takes no more

constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;

}  // namespace

// Each little-endian read of width bytes must lie wholly in the file; any read past it aborts the
// whole parse.
uint32_t CPeResources::At(uint64_t offset, int width) const {
  if (!FitsIn(m_bytes.size(), offset, static_cast<uint64_t>(width))) throw PeDamaged{};
  return ReadLe(m_bytes, static_cast<size_t>(offset), width);
}

std::optional<CPeResources> CPeResources::Open(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') throw PeDamaged{};
  CPeResources tree(bytes);
  const uint64_t pe = tree.At(kLfanewField, 4);
  if (tree.At(pe, 4) != kPeSignature) throw PeDamaged{};
  const uint64_t coff = pe + 4;
  // COFF header: the section count is at +2 and the optional header size at +16.
  const uint32_t sectionCount = tree.At(coff + 2, 2);
  const uint64_t optionalSize = tree.At(coff + 16, 2);
  const uint64_t optional = coff + kCoffHeaderSize;
  uint64_t countField = 0;
  uint64_t directories = 0;
  // The magic picks the layout. PE32 has NumberOfRvaAndSizes at 92 and its directories at 96;
  // PE32+ has 64-bit image base and stack/heap fields, which move them to 108 and 112.
  switch (tree.At(optional, 2)) {
    case kMagicPe32:
      countField = 92;
      directories = 96;
      break;
    case kMagicPe32Plus:
      countField = 108;
      directories = 112;
      break;
    default:
      throw PeDamaged{};
  }
  // With two or fewer data directories there is no entry at index 2, so the file has no resources.
  if (tree.At(optional + countField, 4) <= kResourceDirectory) return std::nullopt;
  // Data directories are 8 bytes each (RVA, size): for PE32 the resource entry is at 96 + 16 =
  // 112.
  const uint64_t resourceField = directories + 8 * kResourceDirectory;
  // The entry must lie within the optional header's declared size, not only within the file.
  if (resourceField + 8 > optionalSize) throw PeDamaged{};
  tree.m_resourceRva = tree.At(optional + resourceField, 4);
  if (tree.m_resourceRva == 0 || tree.At(optional + resourceField + 4, 4) == 0) {
    return std::nullopt;
  }

  // Checked after the resource lookup, so a file without resources returns nothing even with an
  // oversized section count.
  if (sectionCount > kMostSections) throw PeDamaged{};
  // The section table follows the optional header at its declared size, whichever magic it has.
  const uint64_t table = optional + optionalSize;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint64_t header = table + i * kSectionHeaderSize;
    const uint32_t virtualSize = tree.At(header + 8, 4);
    // Section header fields: VirtualSize +8, VirtualAddress +12, SizeOfRawData +16,
    // PointerToRawData +20. For example, virtual 0x1200 with raw 0x1400 keeps 0x1200, and virtual
    // 0 falls back to the raw size.
    const uint32_t rawSize = tree.At(header + 16, 4);
    // Past its virtual size a section's file data is padding the loader
    // does not map.
    tree.m_sections.push_back({tree.At(header + 12, 4),
                               virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize),
                               tree.At(header + 20, 4)});
  }
  return tree;
}

std::vector<PeResourceEntry> CPeResources::OfType(uint32_t type) const {
  // Directory(0) is the root of the tree, the type level.
  for (const PeResourceEntry& entry : Directory(0)) {
    if (entry.HasId(type)) return Subdirectory(entry);
  }
  return {};
}

uint64_t CPeResources::OffsetOfRva(uint64_t rva, uint64_t length) const {
  for (const Section& section : m_sections) {
    // The subtraction is formed only once rva >= address, so it cannot wrap, and the whole range
    // must fit in the section's file-backed size.
    if (rva < section.address || !FitsIn(section.size, rva - section.address, length)) continue;
    const uint64_t offset = section.offset + (rva - section.address);
    // A section's own file offset can still point beyond the file.
    if (!FitsIn(m_bytes.size(), offset, length)) throw PeDamaged{};
    return offset;
  }
  // An RVA that no section holds counts as damage.
  throw PeDamaged{};
}

std::vector<PeResourceEntry> CPeResources::Directory(uint32_t offset, size_t most) const {
  const uint64_t rva = m_resourceRva + offset;
  const uint64_t header = OffsetOfRva(rva, kDirectoryHeaderSize);
  // The named and id entry counts sit at +12 and +14. They are summed in 64 bits, so two 16-bit
  // maxima, 131070 entries, cannot wrap.
  const uint64_t count = uint64_t{At(header + 12, 2)} + At(header + 14, 2);
  // The full array of count * 8 bytes is mapped before any entry is read.
  const uint64_t first = OffsetOfRva(rva + kDirectoryHeaderSize, count * kDirectoryEntrySize);
  std::vector<PeResourceEntry> entries;
  for (uint64_t i = 0; i < std::min<uint64_t>(count, most); ++i) {
    const uint64_t entry = first + i * kDirectoryEntrySize;
    entries.push_back({At(entry, 4), At(entry + 4, 4)});
  }
  return entries;
}

std::vector<PeResourceEntry> CPeResources::Subdirectory(const PeResourceEntry& entry,
                                                        size_t most) const {
  if (!entry.IsSubdirectory()) throw PeDamaged{};
  return Directory(entry.Offset(), most);
}

std::optional<std::span<const uint8_t>> CPeResources::FirstLanguageData(
    const PeResourceEntry& name) const {
  // Only one language entry is read, though the whole array is still checked.
  const std::vector<PeResourceEntry> languages = Subdirectory(name, 1);
  if (languages.empty()) return std::nullopt;
  // Type, name and language are all the levels there are: a language
  // leading further down is a damaged or looping tree.
  if (languages.front().IsSubdirectory()) throw PeDamaged{};
  // The data entry's offset is relative to the tree, as directory offsets are. Its RVA field, read
  // next, is absolute and is mapped separately.
  const uint64_t entry = OffsetOfRva(m_resourceRva + languages.front().Offset(), kDataEntrySize);
  const uint32_t rva = At(entry, 4);
  const uint32_t size = At(entry + 4, 4);
  return m_bytes.subspan(static_cast<size_t>(OffsetOfRva(rva, size)), size);
}

}  // namespace quillock
