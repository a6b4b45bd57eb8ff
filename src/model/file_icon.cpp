/*
 * Picks an icon for a stored file. For a PE file, CollectFromGroup filters an icon group's entries
 * by size and ExtractIconResource returns the bytes of the first chosen image. Otherwise
 * IconNameForExtension maps the extension to a theme icon name. GetIcon combines the record's own
 * icon bytes with that name.
 */
#include "model/file_icon.h"

#include <unicode/uchar.h>

#include <optional>

#include "model/le_bytes.h"
#include "model/pe_resources.h"
#include "model/records/file_record.h"

namespace quillock {
namespace {

constexpr uint32_t kResourceTypeIcon = 3;
constexpr uint32_t kResourceTypeGroupIcon = 14;

// The icon identifiers of one group that the choice takes: its 16 by 16
// images, or its 32 by 32 images when there is none of 16. A group that
// cannot be read offers none.
std::vector<uint16_t> CollectFromGroup(std::span<const uint8_t> group) {
  // A group is a 6-byte header, with a type word at offset 2 that must be 1 and a count at offset
  // 4, followed by 14-byte entries: width, height, and the image id at offset 12.
  if (group.size() < 6 || ReadLe(group, 2, 2) != 1) return {};
  const uint32_t count = ReadLe(group, 4, 2);
  std::vector<uint16_t> small, large;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = 6 + 14ULL * i;
    // A truncated table keeps the entries that fit. For example, entry 2 starts at 6 + 28 = 34 and
    // is read only when FitsIn accepts its 14 bytes.
    if (!FitsIn(group.size(), at, 14)) break;
    const uint8_t width = group[at];
    const uint8_t height = group[at + 1];
    const auto id = static_cast<uint16_t>(ReadLe(group, at + 12, 2));
    if (width == 16 && height == 16) small.push_back(id);
    if (width == 32 && height == 32) large.push_back(id);
  }
  return small.empty() ? large : small;
}

}  // namespace

std::vector<uint8_t> ExtractIconResource(std::span<const uint8_t> file) {
  try {
    const std::optional<CPeResources> tree = CPeResources::Open(file);
    if (!tree) return {};
    const std::vector<PeResourceEntry> icons = tree->OfType(kResourceTypeIcon);
    // Without any RT_ICON resource no group can be satisfied, so the groups are not read.
    if (icons.empty()) return {};
    for (const PeResourceEntry& group : tree->OfType(kResourceTypeGroupIcon)) {
      const std::optional<std::span<const uint8_t>> groupBytes = tree->FirstLanguageData(group);
      const std::vector<uint16_t> chosen =
          groupBytes ? CollectFromGroup(*groupBytes) : std::vector<uint16_t>{};
      // Groups with no readable 16 or 32 pixel image are passed over; the first group that offers
      // one decides the result.
      if (chosen.empty()) continue;
      for (const PeResourceEntry& icon : icons) {
        // Only the first chosen id is looked up; the other candidates and any later groups are
        // never tried.
        if (!icon.HasId(chosen.front())) continue;
        const std::optional<std::span<const uint8_t>> bytes = tree->FirstLanguageData(icon);
        if (!bytes) return {};
        return std::vector<uint8_t>(bytes->begin(), bytes->end());
      }
      return {};  // the first image collected is missing: the file offers no usable icon
    }
  } catch (const PeDamaged&) {
    // A damaged program file offers no icon.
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
  // u_tolower maps each UTF-16 unit on its own, so "PDF" becomes "pdf". An empty extension matches
  // nothing and gives "unknown".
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
  // The theme name is filled in even when the record has icon bytes; HasImage tells the caller
  // which of the two to show.
  icon.themeIconName = IconNameForExtension(icon.extension);
  return icon;
}

}  // namespace quillock
