// libFuzzer target for the KeePass 2 XML importer: any bytes as the export
// file, parsed in place and walked into a document (then discarded). A result
// of any kind is fine; a crash, a sanitizer report or an exception is a
// finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_document.h"
#include "interchange/keepass_xml_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillock;
  std::vector<char> buffer(data, data + size);
  CImportBuilder builder(fuzz::Document(), nullptr);
  ImportKeePassXmlBuffer(buffer, builder);
  builder.Discard();
  return 0;
}
