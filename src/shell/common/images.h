#pragma once
// The 16x16 images of the entry trees, the title line and the lists: one
// image list in the layout the tree uses (index 0 root, 1 folder, 2 open
// folder, 3 expiring, 4 expired, 5 embedded files, 6 synchronization
// conflicts, 7 AutoFill, 8 find, 9 search folder, 11 to 14 the four default
// templates, 15 onwards the built-in entry symbols 0..21), plus custom icons
// added at run time. The pictures come from the embedded icon theme
// (theme_icons.h); the symbols' pictures and names from symbols.h.
#include <QIcon>
#include <cstdint>
#include <span>

namespace quillock {

namespace image {
constexpr int kRoot = 0;
constexpr int kFolder = 1;
constexpr int kOpenFolder = 2;
constexpr int kExpiring = 3;
constexpr int kExpired = 4;
constexpr int kEmbeddedFiles = 5;
constexpr int kSyncConflicts = 6;
constexpr int kAutoFill = 7;
constexpr int kFind = 8;
constexpr int kSearchFolder = 9;
constexpr int kFirstDefaultTemplate = 10;  // + the template's digit 1..4
constexpr int kFirstSymbol = 15;
constexpr int kSymbolCount = 22;
constexpr int kBuiltInCount = kFirstSymbol + kSymbolCount;
}  // namespace image

// The built-in image at `index` (an empty icon outside the built-in range).
QIcon BuiltInImage(int index);

// A closed padlock (the Lock command).
QIcon LockImage();

// An icon made from icon resource bytes (the image data of one icon:
// bitmap header, colour bits and mask, as a custom entry symbol stores it),
// or from the bytes of a whole .ico file. Null icon when unusable.
QIcon IconFromResource(std::span<const uint8_t> bytes);

}  // namespace quillock
