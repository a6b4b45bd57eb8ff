#pragma once
// Icons of stored files.
//
// A Windows program or library (a PE file: .exe, .dll, .ocx, ...) brings its
// own icons as resources. ExtractIconResource reads the resource directory of
// such a file without running anything: the icon groups (RT_GROUP_ICON) are
// visited in directory order; from each group its 16 by 16 images are
// collected, or its 32 by 32 images when it has no 16 by 16 one; the first
// image collected is looked up among the RT_ICON resources and its bytes (a
// DIB with XOR and AND masks, or a PNG) are returned. Every other file, and a
// damaged program file, gives no icon.
//
// Without icon bytes a stored file shows an icon chosen by its extension: a
// name from the freedesktop icon naming scheme ("text-x-generic",
// "application-pdf", ...) that the desktop program resolves in the current
// icon theme.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/secure_buffer.h"

namespace quillock {

class CFileRecord;

// The bytes of the icon image chosen as above; empty when the file offers none.
std::vector<uint8_t> ExtractIconResource(std::span<const uint8_t> file);

// The icon theme name for files with this extension (without the dot, any
// case); "unknown" for extensions the table does not know.
std::u16string IconNameForExtension(std::u16string_view extension);

// What a stored file shows: its icon image when the record has one, else the
// icon of its extension.
struct CFileIcon {
  SecureBytes resource;      // icon image bytes (empty: use the theme icon)
  std::u16string extension;  // the file name's extension, without the dot
  std::u16string themeIconName;
  bool HasImage() const { return !resource.empty(); }
};
CFileIcon GetIcon(const CFileRecord& file);

}  // namespace quillock
