#pragma once
// Reading the icons of a Windows executable (a PE32 or PE32+ program or DLL)
// for the symbol chooser. Each icon comes as the bytes of its RT_ICON
// resource, which are the same image bytes an icon file's directory points
// to, so an entry stores and shows it the same way.
#include <cstdint>
#include <span>

#include "model/icon_file.h"

namespace quillock {

// Whether the bytes start like an executable ("MZ").
bool LooksLikeExecutable(std::span<const uint8_t> bytes);

// The images of the executable's icon groups (RT_GROUP_ICON): the groups in
// the order of their resource directory, each group's images in the order of
// its entries, always the first language of a resource. An image shared by
// several groups comes once; an entry naming an image the file does not have
// is left out, so the others can still be used.
//
// kNoImages when no image is left (no resources, no icon groups). kInvalid
// when a header, table, directory or image lies outside the file or outside
// its section, a count cannot fit in the file, the resource tree goes deeper
// than type, name and language (a loop does), or the groups and images add
// up to more bytes than the file has (shared data a hostile file could
// multiply). The walk never reads outside `bytes` and does work in
// proportion to their size.
IconFileContents ParseExecutableIcons(std::span<const uint8_t> bytes);

}  // namespace quillock
