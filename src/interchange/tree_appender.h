#pragma once
// Appends many nodes to folders of a document through CMainDoc's operations
// without walking a folder's children for every node: the last child of each
// folder is remembered, so the next node goes in right after it.
#include <cstddef>
#include <memory>
#include <unordered_map>

#include "model/main_doc.h"

namespace quillock {

// Callers that insert more nodes than this make the insertions one bulk change
// (CMainDoc::CBulkChange): the listeners then show the tree anew once instead
// of following every insertion.
inline constexpr size_t kBulkInsertions = 100;

class CTreeAppender {
 public:
  explicit CTreeAppender(CMainDoc& doc) : m_doc(doc) {}

  // Inserts node as the last child of folder (which must be in the document's
  // tree) and returns it.
  CEntry* Append(CEntry* folder, std::unique_ptr<CEntry> node);

 private:
  CMainDoc& m_doc;
  std::unordered_map<const CEntry*, CEntry*> m_lastChild;
};

}  // namespace quillock
