#pragma once
// Reading and writing the entry-contents table and the CEntry tree of a
// password file. The tree nests every next sibling inside the record of the
// node before it, so a folder with a million children nests a million records
// deep: reader and writer keep their own stack instead of recursing.
#include <cstdint>
#include <memory>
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

// Reads rows until the next OBJECT is the root's "CEntry" record (its class
// record, full or short name, or a back-reference to the class). A row begins
// with the COUNT of an encrypted name, which never looks like that.
std::vector<CEntryRow> ReadEntryTable(CArchive& ar);

// Reads the tree (OBJECT "CEntry", the root) and fills each node's name and
// data objects from its row; rows are moved out of `table`. Nodes get their
// rows in `rows` (a row named twice, or out of range, gets a fresh row and, in
// the first case, a copy of the contents). Null when the stored root is null.
std::unique_ptr<CEntry> ReadEntryTree(CArchive& ar, std::vector<CEntryRow>& table,
                                      const CEntryRowsPtr& rows, CCryptObject* key);

// Writes the entry-contents table (rows 0 up to the highest row in use; unused
// rows as an empty name and an empty array) and then the tree. mobileCopy:
// every node writes its modified time in the synchronised-time place.
void WriteEntryTableAndTree(CArchive& ar, const CEntry* root, bool mobileCopy);

}  // namespace quillock
