// libFuzzer target for the EWallet importer: any text (the bytes as UTF-8),
// split into lines, read as the export file into a document (then discarded).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/unicode.h"
#include "fuzz_document.h"
#include "interchange/ewallet_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillock;
  std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<SecureString> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    lines.emplace_back(std::u16string_view(text).substr(start, end - start));
    start = end + 1;
  }
  CImportBuilder builder(fuzz::Document(), nullptr);
  ImportEWalletLines(lines, builder);
  builder.Discard();
  return 0;
}
