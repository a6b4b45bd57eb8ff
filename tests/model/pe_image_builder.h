#pragma once
// Small Windows executables written byte by byte, for the tests of the icon
// reader: DOS header, PE32 or PE32+ headers, an empty code section and a
// resource section holding the resources a test asks for (one language each).
// The offsets of the structures are handed back so a test can damage them.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillock::test {

inline void PutLe(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

struct PeResource {
  uint32_t type;        // 3 RT_ICON, 14 RT_GROUP_ICON, 16 RT_VERSION...
  std::u16string name;  // a name string, or empty for the id
  uint16_t id;
  std::vector<uint8_t> data;
};

// One image of an icon group: its width and height, and its RT_ICON id.
struct GroupImage {
  uint8_t size;
  uint16_t id;
};

// A GRPICONDIR listing the images (32 bits, `bytesInRes` each).
inline std::vector<uint8_t> SizedIconGroup(const std::vector<GroupImage>& images,
                                           uint32_t bytesInRes = 0) {
  std::vector<uint8_t> group(6 + 14 * images.size());
  PutLe(group, 2, 1, 2);
  PutLe(group, 4, static_cast<uint32_t>(images.size()), 2);
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t entry = 6 + 14 * i;
    group[entry] = images[i].size;
    group[entry + 1] = images[i].size;
    PutLe(group, entry + 4, 1, 2);
    PutLe(group, entry + 6, 32, 2);
    PutLe(group, entry + 8, bytesInRes, 4);
    PutLe(group, entry + 12, images[i].id, 2);
  }
  return group;
}

// A GRPICONDIR listing the RT_ICON ids as 16x16 images.
inline std::vector<uint8_t> IconGroup(const std::vector<uint16_t>& ids, uint32_t bytesInRes = 0) {
  std::vector<GroupImage> images;
  for (uint16_t id : ids) images.push_back({16, id});
  return SizedIconGroup(images, bytesInRes);
}

struct PeImage {
  std::vector<uint8_t> bytes;
  size_t optionalHeader = 0;  // file offset of the optional header (its magic)
  size_t sectionTable = 0;
  size_t resourceSection = 0;              // file offset of the root resource directory
  std::map<uint32_t, size_t> typeEntries;  // type -> its entry in the root directory
  // Per resource, in the order given: its entry in the type's directory, its
  // (only) language entry, its data entry and its data.
  std::vector<size_t> nameEntries, languageEntries, dataEntries, data;
};

constexpr uint32_t kPeTextRva = 0x1000;
constexpr uint32_t kPeResourceRva = 0x2000;

// Resources of one type must be given together, types in ascending order,
// within a type the named ones first: the order a resource compiler writes.
inline PeImage BuildPe(bool pe32Plus, const std::vector<PeResource>& resources,
                       bool withResourceDirectory = true) {
  PeImage image;
  // Layout of the resource section: root directory, type directories,
  // language directories, data entries, name strings, data.
  std::vector<uint32_t> types;
  for (const PeResource& r : resources)
    if (types.empty() || types.back() != r.type) types.push_back(r.type);
  std::map<uint32_t, std::vector<size_t>> byType;
  for (size_t i = 0; i < resources.size(); ++i) byType[resources[i].type].push_back(i);

  size_t cursor = 16 + 8 * types.size();
  std::map<uint32_t, size_t> typeDirectory;
  for (uint32_t type : types) {
    typeDirectory[type] = cursor;
    cursor += 16 + 8 * byType[type].size();
  }
  std::vector<size_t> languageDirectory, dataEntry, nameString, dataAt;
  for (size_t i = 0; i < resources.size(); ++i, cursor += 24) languageDirectory.push_back(cursor);
  for (size_t i = 0; i < resources.size(); ++i, cursor += 16) dataEntry.push_back(cursor);
  for (const PeResource& r : resources) {
    nameString.push_back(cursor);
    if (!r.name.empty()) cursor += 2 + 2 * r.name.size();
  }
  for (const PeResource& r : resources) {
    cursor = (cursor + 3) & ~size_t{3};
    dataAt.push_back(cursor);
    cursor += r.data.size();
  }
  std::vector<uint8_t> rsrc(cursor);
  auto directory = [&](size_t at, uint16_t named, uint16_t ids) {
    PutLe(rsrc, at + 12, named, 2);
    PutLe(rsrc, at + 14, ids, 2);
  };
  directory(0, 0, static_cast<uint16_t>(types.size()));
  std::map<uint32_t, size_t> typeEntry;
  for (size_t t = 0; t < types.size(); ++t) {
    typeEntry[types[t]] = 16 + 8 * t;
    PutLe(rsrc, 16 + 8 * t, types[t], 4);
    PutLe(rsrc, 16 + 8 * t + 4, 0x80000000u | static_cast<uint32_t>(typeDirectory[types[t]]), 4);
    const std::vector<size_t>& members = byType[types[t]];
    const auto named = std::count_if(members.begin(), members.end(),
                                     [&](size_t i) { return !resources[i].name.empty(); });
    directory(typeDirectory[types[t]], static_cast<uint16_t>(named),
              static_cast<uint16_t>(members.size() - static_cast<size_t>(named)));
  }
  std::vector<size_t> nameEntry(resources.size());
  for (uint32_t type : types) {
    size_t slot = typeDirectory[type] + 16;
    for (size_t i : byType[type]) {
      const PeResource& r = resources[i];
      nameEntry[i] = slot;
      if (r.name.empty()) {
        PutLe(rsrc, slot, r.id, 4);
      } else {
        PutLe(rsrc, slot, 0x80000000u | static_cast<uint32_t>(nameString[i]), 4);
        PutLe(rsrc, nameString[i], static_cast<uint32_t>(r.name.size()), 2);
        for (size_t c = 0; c < r.name.size(); ++c)
          PutLe(rsrc, nameString[i] + 2 + 2 * c, r.name[c], 2);
      }
      PutLe(rsrc, slot + 4, 0x80000000u | static_cast<uint32_t>(languageDirectory[i]), 4);
      slot += 8;
      directory(languageDirectory[i], 0, 1);
      PutLe(rsrc, languageDirectory[i] + 16, 0x409, 4);
      PutLe(rsrc, languageDirectory[i] + 20, static_cast<uint32_t>(dataEntry[i]), 4);
      PutLe(rsrc, dataEntry[i], kPeResourceRva + static_cast<uint32_t>(dataAt[i]), 4);
      PutLe(rsrc, dataEntry[i] + 4, static_cast<uint32_t>(r.data.size()), 4);
      std::copy(r.data.begin(), r.data.end(),
                rsrc.begin() + static_cast<std::ptrdiff_t>(dataAt[i]));
    }
  }

  // Headers: DOS header and stub up to 0x80, then "PE\0\0", COFF header,
  // optional header with 16 data directories, two section headers; the
  // sections start at 0x200 and 0x400 in the file.
  const size_t optionalSize = pe32Plus ? 240 : 224;
  const size_t fileAlignment = 0x200;
  const size_t rsrcRaw = (rsrc.size() + fileAlignment - 1) / fileAlignment * fileAlignment;
  std::vector<uint8_t>& out = image.bytes;
  out.assign(0x400 + rsrcRaw, 0);
  out[0] = 'M';
  out[1] = 'Z';
  PutLe(out, 0x3C, 0x80, 4);
  const std::string stub = "This program cannot be run in DOS mode.";
  std::copy(stub.begin(), stub.end(), out.begin() + 0x4E);
  PutLe(out, 0x80, 0x00004550, 4);
  const size_t coff = 0x84;
  PutLe(out, coff, pe32Plus ? 0x8664 : 0x14C, 2);
  PutLe(out, coff + 2, 2, 2);
  PutLe(out, coff + 16, static_cast<uint32_t>(optionalSize), 2);
  PutLe(out, coff + 18, pe32Plus ? 0x22 : 0x102, 2);
  const size_t optional = coff + 20;
  image.optionalHeader = optional;
  PutLe(out, optional, pe32Plus ? 0x20B : 0x10B, 2);
  PutLe(out, optional + 16, kPeTextRva, 4);  // entry point
  PutLe(out, optional + 32, 0x1000, 4);      // section alignment
  PutLe(out, optional + 36, static_cast<uint32_t>(fileAlignment), 4);
  PutLe(out, optional + 56,
        kPeResourceRva + 0x1000 * static_cast<uint32_t>((rsrc.size() + 0xFFF) / 0x1000), 4);
  PutLe(out, optional + 60, 0x200, 4);  // size of headers
  PutLe(out, optional + 68, 2, 2);      // GUI subsystem
  const size_t directories = optional + (pe32Plus ? 112 : 96);
  PutLe(out, directories - 4, 16, 4);
  if (withResourceDirectory) {
    PutLe(out, directories + 16, kPeResourceRva, 4);
    PutLe(out, directories + 20, static_cast<uint32_t>(rsrc.size()), 4);
  }
  image.sectionTable = optional + optionalSize;
  auto section = [&](size_t at, const char* name, uint32_t virtualSize, uint32_t rva, uint32_t raw,
                     uint32_t pointer, uint32_t flags) {
    std::copy(name, name + std::char_traits<char>::length(name),
              out.begin() + static_cast<std::ptrdiff_t>(at));
    PutLe(out, at + 8, virtualSize, 4);
    PutLe(out, at + 12, rva, 4);
    PutLe(out, at + 16, raw, 4);
    PutLe(out, at + 20, pointer, 4);
    PutLe(out, at + 36, flags, 4);
  };
  section(image.sectionTable, ".text", 0x10, kPeTextRva, 0x200, 0x200, 0x60000020);
  section(image.sectionTable + 40, ".rsrc", static_cast<uint32_t>(rsrc.size()), kPeResourceRva,
          static_cast<uint32_t>(rsrcRaw), 0x400, 0x40000040);
  out[0x200] = 0xC3;  // ret
  std::copy(rsrc.begin(), rsrc.end(), out.begin() + 0x400);

  image.resourceSection = 0x400;
  for (const auto& [type, at] : typeEntry) image.typeEntries[type] = 0x400 + at;
  for (size_t i = 0; i < resources.size(); ++i) {
    image.nameEntries.push_back(0x400 + nameEntry[i]);
    image.languageEntries.push_back(0x400 + languageDirectory[i] + 16);
    image.dataEntries.push_back(0x400 + dataEntry[i]);
    image.data.push_back(0x400 + dataAt[i]);
  }
  return image;
}

}  // namespace quillock::test
