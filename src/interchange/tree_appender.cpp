/*
 * Inserts each node after the folder's remembered last child, or as the first child of an empty
 * folder. A folder's last child is read from the document only on first use.
 */
#include "interchange/tree_appender.h"

namespace quillock {

CEntry* CTreeAppender::Append(CEntry* folder, std::unique_ptr<CEntry> node) {
  auto [it, added] = m_lastChild.try_emplace(folder, nullptr);
  if (added) it->second = folder->GetLastChild();
  CEntry* last = it->second;
  CEntry* inserted = last ? m_doc.InsertEntry(last, std::move(node), false)
                          : m_doc.InsertEntry(folder, std::move(node), true);
  it->second = inserted;
  return inserted;
}

}  // namespace quillock
