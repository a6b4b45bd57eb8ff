#pragma once
// Reading and writing the entry-contents table and the CEntry tree of a
// password file. The tree nests every next sibling inside the record of the
// node before it, so a folder with a million children nests a million records
// deep: reader and writer keep their own stack instead of recursing.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/entry.h"

namespace quillock {

class CArchive;
class CCryptObject;

// One row of the entry-contents table: an entry's name and data objects.
struct CEntryRow {
  CCryptString name;
  CDataObjects objects;
};

// The entry-contents table as read. Rows without name and data objects (the
// rows of deleted entries, or a damaged file full of zeros) are only counted,
// so the memory the table takes follows the bytes of its filled rows.
class CEntryTable {
 public:
  size_t Size() const { return m_size; }
  // Appends a row (kept only when it holds something).
  void Append(CEntryRow row);
  void AppendEmpty(size_t count);
  // The filled row at index; null for an empty row or one beyond the table.
  CEntryRow* Find(size_t index);

 private:
  size_t m_size = 0;
  std::vector<std::pair<size_t, CEntryRow>> m_filled;  // ascending indices
};

// Reads rows until the next OBJECT is the root's "CEntry" record (its class
// record, full or short name, or a back-reference to the class). A row begins
// with the COUNT of an encrypted name, which never looks like that.
CEntryTable ReadEntryTable(CArchive& ar);

// Reads the tree (OBJECT "CEntry", the root) and fills each node's name and
// data objects from its row; rows are moved out of `table`. Nodes get their
// rows in `rows` (a row named twice, or out of range, gets a fresh row and, in
// the first case, a copy of the contents). Null when the stored root is null.
std::unique_ptr<CEntry> ReadEntryTree(CArchive& ar, CEntryTable& table, const CEntryRowsPtr& rows,
                                      CCryptObject* key);

// Writes the entry-contents table (rows 0 up to the highest row in use; unused
// rows as an empty name and an empty array) and then the tree. mobileCopy:
// every node writes its modified time in the synchronised-time place.
void WriteEntryTableAndTree(CArchive& ar, const CEntry* root, bool mobileCopy);

}  // namespace quillock
