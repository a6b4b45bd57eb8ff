#include "model/file_icon.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "model/records/file_record.h"

namespace quillock {
namespace {

constexpr uint32_t kResourceTypeIcon = 3;
constexpr uint32_t kResourceTypeGroupIcon = 14;
constexpr uint32_t kResourceDirectoryIndex = 2;
// No icon of a real program comes near this; a damaged directory that claims
// more is cut off here.
constexpr uint32_t kMaxDirectoryEntries = 4096;

// Bounds-checked little-endian reads over the whole file.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  size_t size() const { return m_bytes.size(); }
  bool Has(uint64_t offset, uint64_t length) const {
    return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
  }
  std::optional<uint16_t> Word(uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
  }
  std::optional<uint32_t> Dword(uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return static_cast<uint32_t>(m_bytes[offset]) |
           (static_cast<uint32_t>(m_bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(m_bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(m_bytes[offset + 3]) << 24);
  }
  std::span<const uint8_t> Bytes(uint64_t offset, uint64_t length) const {
    if (!Has(offset, length)) return {};
    return m_bytes.subspan(offset, length);
  }

 private:
  std::span<const uint8_t> m_bytes;
};

struct Section {
  uint32_t virtualAddress;
  uint32_t virtualSize;
  uint32_t rawSize;
  uint32_t rawOffset;
};

// The resource tree of a PE file: type -> name -> language -> data.
class ResourceTree {
 public:
  static std::optional<ResourceTree> Open(const Reader& file) {
    if (file.size() < 0x40 || file.Word(0) != 0x5A4D) return std::nullopt;  // "MZ"
    const uint32_t pe = file.Dword(0x3C).value_or(0);
    if (file.Dword(pe) != 0x00004550u) return std::nullopt;  // "PE\0\0"
    const auto sectionCount = file.Word(pe + 6);
    const auto optionalSize = file.Word(pe + 20);
    if (!sectionCount || !optionalSize) return std::nullopt;
    const uint64_t optional = static_cast<uint64_t>(pe) + 24;
    const auto magic = file.Word(optional);
    uint64_t countOffset = 0;
    if (magic == 0x10B) {
      countOffset = 92;  // PE32
    } else if (magic == 0x20B) {
      countOffset = 108;  // PE32+
    } else {
      return std::nullopt;
    }
    const uint32_t directoryCount = file.Dword(optional + countOffset).value_or(0);
    const uint64_t directoryOffset = optional + countOffset + 4 + 8ULL * kResourceDirectoryIndex;
    if (directoryCount <= kResourceDirectoryIndex ||
        directoryOffset + 8 > optional + *optionalSize) {
      return std::nullopt;
    }
    const uint32_t resourceRva = file.Dword(directoryOffset).value_or(0);
    if (resourceRva == 0) return std::nullopt;

    ResourceTree tree(file);
    const uint64_t sectionTable = optional + *optionalSize;
    for (uint32_t i = 0; i < *sectionCount; ++i) {
      const uint64_t at = sectionTable + 40ULL * i;
      if (!file.Has(at, 40)) return std::nullopt;
      tree.m_sections.push_back(
          {*file.Dword(at + 12), *file.Dword(at + 8), *file.Dword(at + 16), *file.Dword(at + 20)});
    }
    const auto root = tree.RvaToOffset(resourceRva);
    if (!root) return std::nullopt;
    tree.m_root = *root;
    return tree;
  }

  // The entries of a directory (at an offset relative to the tree's start),
  // in directory order: named entries first, then identifiers ascending.
  struct Entry {
    bool named;
    uint32_t id;
    bool isDirectory;
    uint32_t target;  // offset relative to the tree's start
  };
  std::vector<Entry> Directory(uint32_t relative) const {
    std::vector<Entry> entries;
    const uint64_t at = m_root + relative;
    const auto named = m_file.Word(at + 12);
    const auto ids = m_file.Word(at + 14);
    if (!named || !ids) return entries;
    const uint32_t count = std::min<uint32_t>(*named + *ids, kMaxDirectoryEntries);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t entry = at + 16 + 8ULL * i;
      const auto name = m_file.Dword(entry);
      const auto target = m_file.Dword(entry + 4);
      if (!name || !target) break;
      entries.push_back({(*name & 0x80000000u) != 0, *name & 0x7FFFFFFFu,
                         (*target & 0x80000000u) != 0, *target & 0x7FFFFFFFu});
    }
    return entries;
  }

  // The data of the first language of a resource entry (type level entry ->
  // name directory -> language directory -> data entry).
  std::span<const uint8_t> DataOf(const Entry& nameEntry) const {
    if (!nameEntry.isDirectory) return {};
    for (const Entry& language : Directory(nameEntry.target)) {
      if (language.isDirectory) continue;
      const uint64_t at = m_root + language.target;
      const auto rva = m_file.Dword(at);
      const auto size = m_file.Dword(at + 4);
      if (!rva || !size) return {};
      const auto offset = RvaToOffset(*rva);
      if (!offset) return {};
      return m_file.Bytes(*offset, *size);
    }
    return {};
  }

  // The name-level entries of a resource type.
  std::vector<Entry> OfType(uint32_t type) const {
    for (const Entry& entry : Directory(0)) {
      if (!entry.named && entry.id == type && entry.isDirectory) return Directory(entry.target);
    }
    return {};
  }

 private:
  explicit ResourceTree(const Reader& file) : m_file(file) {}

  std::optional<uint64_t> RvaToOffset(uint32_t rva) const {
    for (const Section& s : m_sections) {
      const uint64_t extent = std::max(s.virtualSize, s.rawSize);
      if (rva >= s.virtualAddress && rva < static_cast<uint64_t>(s.virtualAddress) + extent) {
        const uint64_t delta = rva - s.virtualAddress;
        if (delta >= s.rawSize) return std::nullopt;  // not backed by file data
        const uint64_t offset = static_cast<uint64_t>(s.rawOffset) + delta;
        if (offset >= m_file.size()) return std::nullopt;
        return offset;
      }
    }
    return std::nullopt;
  }

  const Reader& m_file;
  std::vector<Section> m_sections;
  uint64_t m_root = 0;
};

// The icon identifiers of one group that the choice takes: its 16 by 16
// images, or its 32 by 32 images when there is none of 16.
std::vector<uint16_t> CollectFromGroup(std::span<const uint8_t> group) {
  const Reader reader(group);
  const auto count = reader.Word(4);
  if (reader.Word(2) != 1 || !count) return {};
  std::vector<uint16_t> small, large;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t at = 6 + 14ULL * i;
    if (!reader.Has(at, 14)) break;
    const uint8_t width = group[at];
    const uint8_t height = group[at + 1];
    const uint16_t id = *reader.Word(at + 12);
    if (width == 16 && height == 16) small.push_back(id);
    if (width == 32 && height == 32) large.push_back(id);
  }
  return small.empty() ? large : small;
}

}  // namespace

std::vector<uint8_t> ExtractIconResource(std::span<const uint8_t> file) {
  const Reader reader(file);
  const auto tree = ResourceTree::Open(reader);
  if (!tree) return {};
  const std::vector<ResourceTree::Entry> icons = tree->OfType(kResourceTypeIcon);
  if (icons.empty()) return {};
  for (const auto& group : tree->OfType(kResourceTypeGroupIcon)) {
    const std::vector<uint16_t> chosen = CollectFromGroup(tree->DataOf(group));
    if (chosen.empty()) continue;
    for (const auto& icon : icons) {
      if (!icon.named && icon.id == chosen.front()) {
        const std::span<const uint8_t> bytes = tree->DataOf(icon);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
      }
    }
    return {};  // the first image collected is missing: the file offers no usable icon
  }
  return {};
}

std::u16string IconNameForExtension(std::u16string_view extension) {
  struct Kind {
    std::u16string_view icon;
    std::initializer_list<std::u16string_view> extensions;
  };
  static const Kind kKinds[] = {
      {u"text-x-generic",
       {u"txt", u"text", u"log", u"ini", u"cfg", u"conf", u"csv", u"md", u"nfo"}},
      {u"text-html", {u"htm", u"html", u"xhtml", u"mht", u"mhtml"}},
      {u"text-xml", {u"xml", u"xsl", u"xsd"}},
      {u"text-x-script", {u"sh", u"bat", u"cmd", u"ps1", u"py", u"pl", u"js", u"vbs"}},
      {u"application-pdf", {u"pdf"}},
      {u"application-x-executable", {u"exe", u"com", u"msi", u"bin", u"appimage"}},
      {u"application-x-sharedlib", {u"dll", u"ocx", u"so", u"sys", u"cpl"}},
      {u"package-x-generic",
       {u"zip", u"rar", u"7z", u"gz", u"tgz", u"bz2", u"xz", u"tar", u"cab", u"deb", u"rpm",
        u"jar"}},
      {u"image-x-generic",
       {u"png", u"jpg", u"jpeg", u"gif", u"bmp", u"tif", u"tiff", u"ico", u"svg", u"webp",
        u"heic"}},
      {u"audio-x-generic", {u"mp3", u"wav", u"ogg", u"flac", u"wma", u"m4a", u"aac", u"mid"}},
      {u"video-x-generic", {u"avi", u"mp4", u"mkv", u"mov", u"wmv", u"mpg", u"mpeg", u"webm"}},
      {u"x-office-document", {u"doc", u"docx", u"odt", u"rtf", u"wpd"}},
      {u"x-office-spreadsheet", {u"xls", u"xlsx", u"ods"}},
      {u"x-office-presentation", {u"ppt", u"pptx", u"odp"}},
      {u"application-certificate",
       {u"pem", u"crt", u"cer", u"der", u"p12", u"pfx", u"key", u"asc", u"gpg", u"pgp", u"kdbx",
        u"kvault"}},
  };
  std::u16string lower;
  for (char16_t c : extension) lower.push_back(static_cast<char16_t>(u_tolower(c)));
  for (const Kind& kind : kKinds) {
    for (std::u16string_view known : kind.extensions) {
      if (lower == known) return std::u16string(kind.icon);
    }
  }
  return u"unknown";
}

CFileIcon GetIcon(const CFileRecord& file) {
  CFileIcon icon;
  icon.extension = file.GetExtension();
  if (file.HasIcon()) icon.resource = file.GetIcon();
  icon.themeIconName = IconNameForExtension(icon.extension);
  return icon;
}

}  // namespace quillock
