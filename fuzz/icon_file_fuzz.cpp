// libFuzzer target for the symbol chooser's file reader: the input is a whole
// file, read as an icon file, as an executable, and as ReadIconFile would
// (by its start). Nothing may escape, a failure carries no images, and the
// images of an executable never add up to more bytes than the file has.
// Anything else (crash, sanitizer report, exception, trap) is a finding.
//
// Seed corpus: .ico files and small executables or DLLs of your own making.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/exe_icons.h"
#include "model/icon_file.h"

using namespace quillock;

namespace {

size_t Check(const IconFileContents& contents) {
  if (contents.error != IconFileContents::Error::kNone && !contents.images.empty())
    __builtin_trap();
  if (contents.error == IconFileContents::Error::kNone && contents.images.empty()) __builtin_trap();
  size_t total = 0;
  for (const std::vector<uint8_t>& image : contents.images) total += image.size();
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  Check(ParseIconFile(bytes));
  if (Check(ParseExecutableIcons(bytes)) > size) __builtin_trap();
  Check(ParseIconFileOrExecutable(bytes));
  return 0;
}
