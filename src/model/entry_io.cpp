/*
 * Reads and writes the document's entries. First comes a table of rows, each a name and data
 * objects. Then come the tree records, each a head, the record of its next sibling, the record of
 * its first child, then its tail. Reader and writer walk the tree with an explicit stack of
 * three-stage frames instead of recursion. While reading, nodes first take rows of a scratch
 * table; AssignRows then moves them to the document's rows and fills their contents from the
 * table. The writer plans a distinct row for every node before writing the table.
 */
#include "model/entry_io.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "storage/archive.h"

namespace quillock {

namespace {

// Written format. The reader also accepts older ones, where some fields are missing (formats below
// 2, 3, 4 and 40).
constexpr uint16_t kEntryFormat = 40;

// Structural damage found while reading becomes a generic archive exception.
[[noreturn]] void Damaged(const std::string& what) {
  throw CArchiveException(CArchiveException::Kind::Generic, what);
}

}  // namespace

// Friend of CEntry: the record fields without recursion.
class CEntryReader {
 public:
  CEntryReader(CArchive& ar, CEntryRowsPtr scratch) : m_ar(ar), m_scratch(std::move(scratch)) {}

  std::unique_ptr<CEntry> Read();
  // Gives the nodes read their rows of `rows` and their contents from `table`.
  void AssignRows(CEntryTable& table, const CEntryRowsPtr& rows, CCryptObject* key);

 private:
  enum class Stage { AfterHead, AfterSibling, AfterChild };
  struct Frame {
    CEntry* node;
    uint16_t format;
    Stage stage;
  };

  // Null, or a new node (linked by the caller at once).
  CEntry* ReadLink();
  uint16_t ReadHead(CEntry& node);
  void ReadTail(CEntry& node, uint16_t format);

  CArchive& m_ar;
  CEntryRowsPtr m_scratch;
  std::vector<std::pair<CEntry*, uint32_t>> m_order;  // node, row index read
};

// A back-reference would make a node owned by two links, so it is rejected. A new node is
// registered with the archive so later parent references can point back to it.
CEntry* CEntryReader::ReadLink() {
  CArchive::ObjectHeader header = m_ar.ReadObjectHeader(CEntry::ClassInfo());
  switch (header.kind) {
    case CArchive::HeaderKind::Null:
      return nullptr;
    case CArchive::HeaderKind::BackReference:
      throw CArchiveException(CArchiveException::Kind::BadIndex,
                              "an entry is linked into the tree twice");
    case CArchive::HeaderKind::NewObject:
      break;
  }
  auto* node = new CEntry(m_scratch);
  m_ar.BeginLoadedObject(*node);
  return node;
}

uint16_t CEntryReader::ReadHead(CEntry& node) {
  uint16_t format = m_ar.ReadWord();
  node.m_id = m_ar.ReadInt32();
  node.m_isFolder = m_ar.ReadInt32() != 0 ? 1 : 0;
  // A search is stored only from format 40 on.
  if (format >= 40) node.m_search = m_ar.ReadOptional<CFindData>();
  // The stored parent is only checked for its kind; the links of the tree
  // decide who the parent is.
  CArchive::ObjectHeader parent = m_ar.ReadObjectHeader(CEntry::ClassInfo());
  // The writer writes the parent after the node's own header, and parents are written before their
  // children, so only a null or a back-reference is valid here.
  if (parent.kind == CArchive::HeaderKind::NewObject) {
    throw CArchiveException(CArchiveException::Kind::BadIndex,
                            "the parent of an entry is not an entry read before it");
  }
  return format;
}

void CEntryReader::ReadTail(CEntry& node, uint16_t format) {
  // The stored key object reference is discarded; AssignRows attaches the key passed in.
  m_ar.ReadObjectRef<CCryptObject>();  // the document's key object
  int32_t symbol = m_ar.ReadInt32();
  // Any symbol outside 0..21 other than 9999 becomes 0; for example, 25 becomes 0.
  node.m_symbol = (symbol >= 0 && symbol < kSymbolCount) || symbol == kSymbolCustom ? symbol : 0;
  if (format >= 2) {
    node.m_dataObjectCounter = m_ar.ReadDword();
    node.m_autoFill = m_ar.ReadObjectArray<CAutoFillData>();
    node.m_expiryPeriod = m_ar.ReadInt32();
    node.m_created = m_ar.ReadFiletime();
    node.m_modified = m_ar.ReadFiletime();
    node.m_expiryDate = m_ar.ReadFiletime();
  }
  if (format >= 4) node.m_synchronised = m_ar.ReadFiletime();
  // From format 3 a dword is skipped; the writer always writes 1 there.
  if (format >= 3) m_ar.ReadDword();
  uint32_t row = m_ar.ReadDword();
  if (symbol == kSymbolCustom) {
    node.m_customIcon.Serialize(m_ar);
    node.m_customIconSource.Serialize(m_ar);
  }
  node.FixUnknownTimes();
  // m_order records nodes in the order their tails are read; AssignRows processes them in that
  // order.
  m_order.emplace_back(&node, row);
}

std::unique_ptr<CEntry> CEntryReader::Read() {
  CEntry* first = ReadLink();
  if (!first) return nullptr;
  std::unique_ptr<CEntry> root(first);
  std::vector<Frame> stack;
  stack.push_back({first, ReadHead(*first), Stage::AfterHead});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    CEntry* node = frame.node;
    switch (frame.stage) {
      case Stage::AfterHead: {
        // The stage is advanced before any push_back, because pushing may reallocate the stack and
        // leave `frame` dangling.
        frame.stage = Stage::AfterSibling;
        CEntry* sibling = ReadLink();
        if (!sibling) break;
        if (!node->m_pParent) {
          // The sibling is not linked yet, so it is deleted here. The nodes already linked are
          // freed by `root` when the exception leaves.
          delete sibling;
          Damaged("the root entry has a sibling");
        }
        node->m_pNextSibling = sibling;
        // A sibling shares the node's parent.
        sibling->m_pParent = node->m_pParent;
        stack.push_back({sibling, ReadHead(*sibling), Stage::AfterHead});
        break;
      }
      case Stage::AfterSibling: {
        frame.stage = Stage::AfterChild;
        CEntry* child = ReadLink();
        if (!child) break;
        node->m_pFirstChild = child;
        child->m_pParent = node;
        stack.push_back({child, ReadHead(*child), Stage::AfterHead});
        break;
      }
      case Stage::AfterChild: {
        // The format is copied before pop_back destroys the frame.
        uint16_t format = frame.format;
        stack.pop_back();
        ReadTail(*node, format);
        break;
      }
    }
  }
  return root;
}

// The order matters. Non-owners copy a row's contents in the second pass before the owners move
// them out in the third. Example: two nodes name row 5; the first in m_order claims it, and the
// second gets the lowest free row and a copy of row 5's name and objects.
void CEntryReader::AssignRows(CEntryTable& table, const CEntryRowsPtr& rows, CCryptObject* key) {
  // Rows: the first node naming a row takes it; the others get fresh rows and
  // a copy of the contents. Rows beyond the table give empty contents.
  std::vector<uint8_t> owner(m_order.size(), 0);
  for (size_t i = 0; i < m_order.size(); ++i) {
    uint32_t row = m_order[i].second;
    if (row < table.Size() && rows->Claim(row)) {
      CEntry* node = m_order[i].first;
      // Gives back the scratch row taken in ReadLink.
      node->m_rows->Release(node->m_row);
      node->m_rows = rows;
      node->m_row = row;
      owner[i] = 1;
    }
  }
  for (size_t i = 0; i < m_order.size(); ++i) {
    if (owner[i]) continue;
    CEntry* node = m_order[i].first;
    node->MoveToRows(rows);
    const CEntryRow* row = table.Find(m_order[i].second);
    // A row without a table entry (empty, or beyond the table) leaves the node with no name and no
    // objects.
    if (!row) continue;
    node->m_name = row->name;
    for (const auto& object : row->objects) {
      if (auto copy = object->Clone()) node->m_dataObjects.push_back(std::move(copy));
    }
  }
  for (size_t i = 0; i < m_order.size(); ++i) {
    if (!owner[i]) continue;
    CEntry* node = m_order[i].first;
    CEntryRow* row = table.Find(m_order[i].second);
    if (!row) continue;
    node->m_name = std::move(row->name);
    node->m_dataObjects = std::move(row->objects);
  }
  // Runs after the contents are in place, so the moved and cloned data objects are pointed at the
  // document's key as well.
  for (auto& [node, row] : m_order) node->AttachKeyObject(key);
}

void CEntryTable::AppendEmpty(size_t count) {
  m_size += count;
}

void CEntryTable::Append(CEntryRow row) {
  // Only non-empty rows are kept, with their index. Indices grow with m_size, so m_filled stays
  // sorted for Find's binary search.
  if (!row.name.IsEmpty() || !row.objects.empty()) m_filled.emplace_back(m_size, std::move(row));
  ++m_size;
}

CEntryRow* CEntryTable::Find(size_t index) {
  auto it = std::lower_bound(m_filled.begin(), m_filled.end(), index,
                             [](const auto& filled, size_t i) { return filled.first < i; });
  return it != m_filled.end() && it->first == index ? &it->second : nullptr;
}

CEntryTable ReadEntryTable(CArchive& ar) {
  CEntryTable table;
  // The table ends where the first entry object header begins.
  while (!ar.NextIsNewObjectOf(CEntry::ClassInfo())) {
    if (ar.AtEnd()) ar.ReadWord();  // reports the end of the file
    // A run of empty rows (four zero bytes each; a damaged file may hold
    // millions) in one step.
    if (const size_t empty = ar.ZeroBytesAhead() / 4; empty > 0) {
      ar.Skip(empty * 4);
      table.AppendEmpty(empty);
      continue;
    }
    CEntryRow row;
    row.name.Serialize(ar);
    row.objects = ar.ReadObjectArray<CDataObject>();
    table.Append(std::move(row));
  }
  return table;
}

std::unique_ptr<CEntry> ReadEntryTree(CArchive& ar, CEntryTable& table, const CEntryRowsPtr& rows,
                                      CCryptObject* key) {
  // The separate scratch table means rows of `rows` are claimed only by AssignRows, from the row
  // numbers read. The table must already have been read with ReadEntryTable. Null when the file
  // holds no root.
  auto scratch = std::make_shared<CEntryRows>();
  CEntryReader reader(ar, scratch);
  std::unique_ptr<CEntry> root = reader.Read();
  if (!root) return nullptr;
  reader.AssignRows(table, rows, key);
  return root;
}

// --- writing -------------------------------------------------------------------------

class CEntryWriter {
 public:
  // With mobileCopy the synchronisation time is written as the modification time.
  CEntryWriter(CArchive& ar, const CEntry* root, bool mobileCopy)
      : m_ar(ar), m_root(root), m_mobileCopy(mobileCopy) {}

  void Write();

 private:
  enum class Stage { AfterHead, AfterSibling, AfterChild };
  struct Frame {
    const CEntry* node;
    Stage stage;
  };

  void PlanRows();
  uint32_t RowOf(const CEntry* node) const {
    auto it = m_moved.find(node);
    return it == m_moved.end() ? node->m_row : it->second;
  }
  void WriteTable();
  void WriteHead(const CEntry& node);
  void WriteTail(const CEntry& node);
  bool WriteLink(const CEntry* node);

  CArchive& m_ar;
  const CEntry* m_root;
  bool m_mobileCopy;
  std::vector<const CEntry*> m_byRow;
  // Nodes whose row cannot be used (another table, or taken twice) and the
  // row they are written with.
  std::unordered_map<const CEntry*, uint32_t> m_moved;
};

// A node keeps its row when it is in the root's table, in range and not yet taken. Every other
// node gets a new row past the end. Example: End 4, nodes A(0), B(2), C(2): m_byRow becomes
// [A,–,B,–,C], and C is written with row 4. Rows without a node are written empty.
void CEntryWriter::PlanRows() {
  if (!m_root) return;
  const CEntryRows* table = m_root->m_rows.get();
  std::vector<const CEntry*> later;
  m_byRow.assign(table->End(), nullptr);
  for (const CEntry* node = m_root; node; node = node->GetNextInTree()) {
    uint32_t row = node->m_row;
    if (node->m_rows.get() == table && row < m_byRow.size() && !m_byRow[row]) {
      m_byRow[row] = node;
    } else {
      later.push_back(node);
    }
  }
  for (const CEntry* node : later) {
    auto row = static_cast<uint32_t>(m_byRow.size());
    m_byRow.push_back(node);
    m_moved[node] = row;
  }
  // Every entry is recorded for back-references (parents).
  m_ar.ReserveObjects(m_byRow.size());
}

void CEntryWriter::WriteTable() {
  for (const CEntry* node : m_byRow) {
    if (!node) {
      // An empty row is two zero counts.
      m_ar.WriteCount(0);
      m_ar.WriteCount(0);
      continue;
    }
    m_ar.WriteBytes(node->m_name.Encrypted());
    // Data objects are referred to by identifier, never by pointer.
    m_ar.WriteOwnedObjectArray(node->m_dataObjects);
  }
}

bool CEntryWriter::WriteLink(const CEntry* node) {
  bool isNew = m_ar.WriteObjectHeader(node);
  // A node met twice means it is owned by two links. For null the archive writes its null marker
  // and the function returns false.
  if (node && !isNew) throw std::logic_error("an entry is linked into the tree twice");
  return isNew;
}

void CEntryWriter::WriteHead(const CEntry& node) {
  m_ar.WriteWord(kEntryFormat);
  m_ar.WriteInt32(node.m_id);
  m_ar.WriteInt32(node.m_isFolder);
  m_ar.WriteOptional(node.m_search.get());
  // The parent's header was written before this node's, so this is always a back-reference or
  // null.
  m_ar.WriteObject(node.m_pParent);
}

void CEntryWriter::WriteTail(const CEntry& node) {
  m_ar.WriteObject(node.m_pCrypt);
  m_ar.WriteInt32(node.m_symbol);
  m_ar.WriteDword(node.m_dataObjectCounter);
  m_ar.WriteObjectArray(node.m_autoFill);
  m_ar.WriteInt32(node.m_expiryPeriod);
  m_ar.WriteFiletime(node.m_created);
  m_ar.WriteFiletime(node.m_modified);
  m_ar.WriteFiletime(node.m_expiryDate);
  m_ar.WriteFiletime(m_mobileCopy ? node.m_modified : node.m_synchronised);
  // The constant the reader skips from format 3 on.
  m_ar.WriteDword(1);
  m_ar.WriteDword(RowOf(&node));
  if (node.m_symbol == kSymbolCustom) {
    m_ar.WriteBytes(node.m_customIcon.Encrypted());
    m_ar.WriteBytes(node.m_customIconSource.Encrypted());
  }
}

void CEntryWriter::Write() {
  // Rows must be planned before the table is written, and the table comes before the tree, as
  // ReadEntryTable and ReadEntryTree expect. A null root writes only a null marker.
  PlanRows();
  WriteTable();
  if (!WriteLink(m_root)) return;
  std::vector<Frame> stack;
  WriteHead(*m_root);
  stack.push_back({m_root, Stage::AfterHead});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const CEntry* node = frame.node;
    switch (frame.stage) {
      // As in the reader, the stage is advanced before push_back, which can leave `frame`
      // dangling.
      case Stage::AfterHead: {
        frame.stage = Stage::AfterSibling;
        // The root never has a sibling; a stray link is not written.
        const CEntry* sibling = node == m_root ? nullptr : node->m_pNextSibling;
        if (WriteLink(sibling)) {
          WriteHead(*sibling);
          stack.push_back({sibling, Stage::AfterHead});
        }
        break;
      }
      case Stage::AfterSibling: {
        frame.stage = Stage::AfterChild;
        const CEntry* child = node->m_pFirstChild;
        if (WriteLink(child)) {
          WriteHead(*child);
          stack.push_back({child, Stage::AfterHead});
        }
        break;
      }
      case Stage::AfterChild:
        // The tail is written after the node's sibling chain and children, matching the reader's
        // AfterChild stage.
        stack.pop_back();
        WriteTail(*node);
        break;
    }
  }
}

void WriteEntryTableAndTree(CArchive& ar, const CEntry* root, bool mobileCopy) {
  CEntryWriter writer(ar, root, mobileCopy);
  writer.Write();
}

}  // namespace quillock
