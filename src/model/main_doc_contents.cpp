// CMainDoc: replacing the contents of a node and re-keying for synchronisation.
#include "model/main_doc.h"

namespace quillock {

void CMainDoc::SetEntryContents(CEntry* node, const CEntry& from) {
  if (!node || node == &from) return;
  node->CopyContents(from);
  node->AttachKeyObject(m_key.get());
  SetModifiedFlag();
}

void CMainDoc::ReKeyTo(const CCryptObject& key) {
  ReKeyAll(key);
}

}  // namespace quillock
