// libFuzzer target for the Passwort Tresor importer: any text (the bytes as
// UTF-8) read as the export file into a document (then discarded).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/unicode.h"
#include "fuzz_document.h"
#include "interchange/tresor_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillock;
  std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  CImportBuilder builder(fuzz::Document(), nullptr);
  ImportTresorText(text, builder);
  DecodeXmlText(text);
  builder.Discard();
  return 0;
}
