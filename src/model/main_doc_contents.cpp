// CMainDoc: replacing the contents of a node and re-keying for synchronisation.
#include "model/main_doc.h"

namespace quillock {

void CMainDoc::SetEntryContents(CEntry* node, const CEntry& from) {
  if (!node || node == &from) return;
  // Both under this document's key: equal names have equal bytes.
  const bool renamed = node->GetNameBytes() != from.GetNameBytes();
  node->CopyContents(from);
  node->AttachKeyObject(m_key.get());
  AnnounceContents(*node, renamed);
}

void CMainDoc::ReKeyTo(const CCryptObject& key) {
  ReKeyAll(key);
}

}  // namespace quillock
