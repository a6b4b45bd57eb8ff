#pragma once
// Reading a Windows icon file (.ico), or the icons of an executable, for the
// symbol chooser: the images it holds, each as the icon resource bytes an
// entry stores as its custom icon.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillock {

struct IconFileContents {
  enum class Error { kNone, kCannotOpen, kInvalid, kNoImages };
  Error error = Error::kNone;
  // One element per image of the directory, in the file's order.
  std::vector<std::vector<uint8_t>> images;
};

// Parses the bytes of an icon file: a 6-byte header (reserved word, type 1,
// image count), 16-byte directory records and the images they point to. A
// record pointing outside the file makes the file invalid, and so do records
// whose images overlap to more bytes than the file has; a record repeating
// an earlier one is left out.
IconFileContents ParseIconFile(const std::vector<uint8_t>& bytes);

// The images of an executable (bytes starting with "MZ", see exe_icons.h)
// or, for anything else, of an icon file.
IconFileContents ParseIconFileOrExecutable(const std::vector<uint8_t>& bytes);

// Reads the icon file or executable at `path`. kCannotOpen when it cannot be
// read or is no regular file (a folder, a FIFO that would never end).
IconFileContents ReadIconFile(const std::filesystem::path& path);

}  // namespace quillock
