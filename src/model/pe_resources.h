#pragma once
// The resources of a Windows executable (a PE32 or PE32+ program or DLL),
// read from its bytes without running anything: the tree of type, name and
// language that leads to each resource's data.
//
// Every read is checked against the file and against the section that holds
// it; the first sign of damage (a header, table, directory or data block
// outside the file or its section, a tree deeper than its three levels, as a
// loop makes it) throws PeDamaged. Readers decide what a damaged file means
// to them.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quillock {

struct PeDamaged {};

// One entry of a resource directory.
struct PeResourceEntry {
  uint32_t name;    // an id, or kHighBit | the offset of a name string
  uint32_t target;  // kHighBit | the offset of a subdirectory, or that of a data entry

  static constexpr uint32_t kHighBit = 0x80000000u;
  bool IsSubdirectory() const { return (target & kHighBit) != 0; }
  uint32_t Offset() const { return target & ~kHighBit; }
  // Entries named by a string never match an id: their high bit is set.
  bool HasId(uint32_t id) const { return name == id; }
};

class CPeResources {
 public:
  // The resource tree of `bytes` (which must outlive it); nothing when the
  // file is an executable without resources. Throws PeDamaged for anything
  // else, including files that are no executable at all (no "MZ" start).
  static std::optional<CPeResources> Open(std::span<const uint8_t> bytes);

  // The name-level entries of the first type entry with the id `type`, in
  // directory order; empty when the file has no resource of that type.
  std::vector<PeResourceEntry> OfType(uint32_t type) const;
  // The data of the first language of a name-level entry; nothing when it
  // has no language.
  std::optional<std::span<const uint8_t>> FirstLanguageData(const PeResourceEntry& name) const;

  std::span<const uint8_t> Bytes() const { return m_bytes; }

 private:
  struct Section {
    uint64_t address;  // RVA of its start
    uint64_t size;     // how much of it the file holds
    uint64_t offset;   // file offset of its start
  };

  explicit CPeResources(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  uint32_t At(uint64_t offset, int width) const;
  // The file offset of `length` bytes at `rva`, all held by one section.
  uint64_t OffsetOfRva(uint64_t rva, uint64_t length) const;
  // The entries of the resource directory at `offset` (from the start of the
  // resource tree), at most `most` of them. All of its entries must lie in
  // the file, however many are read.
  std::vector<PeResourceEntry> Directory(uint32_t offset, size_t most = SIZE_MAX) const;
  // The subdirectory a type or name entry leads to; damaged when it leads to
  // data instead.
  std::vector<PeResourceEntry> Subdirectory(const PeResourceEntry& entry,
                                            size_t most = SIZE_MAX) const;

  std::span<const uint8_t> m_bytes;
  std::vector<Section> m_sections;
  uint64_t m_resourceRva = 0;
};

}  // namespace quillock
