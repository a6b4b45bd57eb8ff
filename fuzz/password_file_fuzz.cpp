// libFuzzer target for the password file reader: the input is a whole file.
// It is read as the header alone, opened with a fixed master key, and — when
// it loads — walked, decrypted and written again. Only CDocumentException may
// escape; anything else (crash, sanitizer report, other exception) is a finding.
//
// Seed corpus: any .kvault file (quillock-cli create ... --samples).
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/main_doc.h"

using namespace quillock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  try {
    CMainDoc::ReadHeaderOnly(bytes);
  } catch (const CDocumentException&) {
  }
  // The corpus files are made with "pw"; most inputs fail the password check,
  // so the whole file is read with the key of any cipher type the header names.
  for (uint32_t type : {kCipherBlowfish, kCipherAES}) {
    CMainDoc doc;
    try {
      doc.LoadFromBytes(bytes, CMasterKey::Make(type, u"pw"));
    } catch (const CDocumentException&) {
      continue;
    }
    for (CEntry* node = doc.GetRoot(); node; node = node->GetNextInTree()) {
      node->GetName();
      node->GetCustomIcon();
      for (const auto& object : node->GetDataObjects()) {
        object->GetLabel();
        object->GetValue();
        object->GetActions();
      }
    }
    doc.WriteToBytes();
  }
  return 0;
}
