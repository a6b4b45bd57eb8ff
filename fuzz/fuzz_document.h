#pragma once
// One document for the import fuzz targets: made once (the key derivation is
// slow), and every import into it is discarded again.
#include "model/main_doc.h"

namespace quillock::fuzz {

inline CMainDoc& Document() {
  static CMainDoc* doc = [] {
    auto* d = new CMainDoc;
    d->NewDocument(kCipherBlowfish, u"fuzz", false);
    return d;
  }();
  return *doc;
}

}  // namespace quillock::fuzz
