/*
 * Shows a document's entry tree to Qt through a lazily built mirror of Node objects. Each node
 * holds its entry, its parent node and its row, and a folder's children are made only when index,
 * rowCount or NodeOf first populates it. m_pool owns every node until the next Reset, m_byEntry
 * maps each made entry to its node, and each QModelIndex carries a raw Node pointer into the pool.
 * The Entry* notification methods run after the document has changed: they read the new rows from
 * the document and emit the matching begin/end calls, or only a dataChanged when the affected
 * folder has never been populated.
 */
#include "shell/mainwindow/entry_tree_model.h"

#include <algorithm>

#include "model/entry.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"
#include "shell/common/tree_image_list.h"

namespace quillock {
namespace {

// Unknown kinds, kNodeEntry among them, fall back to the folder image.
int SpecialImage(int kind) {
  switch (kind) {
    case kNodeExpired:
      return image::kExpired;
    case kNodeExpiring:
      return image::kExpiring;
    case kNodeEmbeddedFiles:
      return image::kEmbeddedFiles;
    case kNodeSyncConflicts:
      return image::kSyncConflicts;
    case kNodeAutoFill:
      return image::kAutoFill;
    case kNodeFind:
      return image::kFind;
    default:
      return image::kFolder;
  }
}

}  // namespace

CEntryTreeModel::CEntryTreeModel(QObject* parent) : QAbstractItemModel(parent) {}
CEntryTreeModel::~CEntryTreeModel() = default;

// Const because index and rowCount populate lazily, which is why m_pool and m_byEntry are mutable.
// Special nodes pass a null entry and so stay out of m_byEntry. The pool holds unique_ptrs, so
// node addresses stay stable while the vector grows, and indexes can keep them as internal
// pointers.
CEntryTreeModel::Node* CEntryTreeModel::NewNode(CEntry* entry, Node* parent, int row) const {
  m_pool.push_back(std::make_unique<Node>());
  Node* node = m_pool.back().get();
  node->entry = entry;
  node->parent = parent;
  node->row = row;
  if (entry) m_byEntry[entry] = node;
  return node;
}

void CEntryTreeModel::AppendSpecials(const std::vector<Special>& specials) {
  for (const Special& s : specials) {
    // Rows continue from the current top count, so with a root at row 0 the first special is row
    // 1. Specials are marked populated with no children, so they never expand.
    Node* node = NewNode(nullptr, nullptr, static_cast<int>(m_top.size()));
    node->kind = s.kind;
    node->label = s.label;
    node->populated = true;
    m_top.push_back(node);
  }
}

void CEntryTreeModel::Reset(CEntry* root, const std::vector<Special>& specials, bool readOnly) {
  // Maps and pool are cleared inside begin/endResetModel, so no index into the old nodes outlives
  // the reset. With a null root the specials start at row 0.
  beginResetModel();
  m_top.clear();
  m_byEntry.clear();
  m_pool.clear();
  m_root = root;
  m_readOnly = readOnly;
  if (m_root) m_top.push_back(NewNode(m_root, nullptr, 0));
  AppendSpecials(specials);
  endResetModel();
}

void CEntryTreeModel::SetSpecials(const std::vector<Special>& specials) {
  // first skips the root row. Example: root present, current kinds [2,4], new kinds [2,4] with a
  // new label for 4: only row 2 gets dataChanged. New kinds [2,4,7] differ in count, so rows 1..2
  // are removed and rows 1..3 inserted.
  const int first = m_root ? 1 : 0;
  // Update in place where the kinds agree; otherwise replace the rows.
  bool same = static_cast<int>(m_top.size()) - first == static_cast<int>(specials.size());
  for (size_t i = 0; same && i < specials.size(); ++i)
    same = m_top[first + i]->kind == specials[i].kind;
  if (same) {
    for (size_t i = 0; i < specials.size(); ++i) {
      Node* node = m_top[first + i];
      if (node->label != specials[i].label) {
        node->label = specials[i].label;
        const QModelIndex idx = createIndex(node->row, 0, node);
        emit dataChanged(idx, idx);
      }
    }
    return;
  }
  if (static_cast<int>(m_top.size()) > first) {
    beginRemoveRows({}, first, static_cast<int>(m_top.size()) - 1);
    // Only the pointers go; the old special nodes stay in the pool until the next Reset.
    m_top.resize(static_cast<size_t>(first));
    endRemoveRows();
  }
  if (!specials.empty()) {
    beginInsertRows({}, first, first + static_cast<int>(specials.size()) - 1);
    AppendSpecials(specials);
    endInsertRows();
  }
}

CEntryTreeModel::Node* CEntryTreeModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

CEntry* CEntryTreeModel::EntryAt(const QModelIndex& index) const {
  Node* node = NodeAt(index);
  return node ? node->entry : nullptr;
}

// -1 for an invalid index; entry nodes report kNodeEntry.
int CEntryTreeModel::KindAt(const QModelIndex& index) const {
  Node* node = NodeAt(index);
  return node ? node->kind : -1;
}

void CEntryTreeModel::Populate(Node* node) const {
  if (node->populated) return;
  // Marked before the entry check, so a node without an entry is never revisited. Children get
  // rows 0, 1, 2 and so on in sibling order.
  node->populated = true;
  if (!node->entry) return;
  int row = 0;
  for (CEntry* child = node->entry->GetFirstChild(); child; child = child->GetNextSibling())
    node->children.push_back(NewNode(child, node, row++));
}

void CEntryTreeModel::Renumber(Node* parent, size_t from) const {
  // After an insert or erase at `from`, rows from there to the end are set to their vector
  // position. A null parent means the top level; the const_cast lets the const lazy paths share
  // the code.
  std::vector<Node*>& list = parent ? parent->children : const_cast<std::vector<Node*>&>(m_top);
  for (size_t i = from; i < list.size(); ++i) list[i]->row = static_cast<int>(i);
}

QModelIndex CEntryTreeModel::IndexOfNode(const Node* node) const {
  if (!node) return {};
  return createIndex(node->row, 0, const_cast<Node*>(node));
}

// A node that exists is returned at once. Otherwise the parent links are walked up; if the topmost
// ancestor is not m_root the entry lies outside this tree and null is returned. Example: chain [C,
// B, A=root]; the reverse loop populates A, which makes B, then B, which makes C, and the final
// lookup finds C. If any ancestor on the way has no node, the result is null.
CEntryTreeModel::Node* CEntryTreeModel::NodeOf(const CEntry* entry) {
  if (!entry || !m_root) return nullptr;
  auto it = m_byEntry.find(entry);
  if (it != m_byEntry.end()) return it->second;
  // Make the items on the way from the root.
  std::vector<const CEntry*> chain;
  for (const CEntry* e = entry; e; e = e->GetParent()) chain.push_back(e);
  if (chain.back() != m_root) return nullptr;
  // Populate every ancestor, from the root down; the entry's own children
  // are left alone.
  for (auto i = chain.rbegin(); i + 1 != chain.rend(); ++i) {
    auto found = m_byEntry.find(*i);
    if (found == m_byEntry.end()) return nullptr;
    Populate(found->second);
  }
  it = m_byEntry.find(entry);
  return it == m_byEntry.end() ? nullptr : it->second;
}

QModelIndex CEntryTreeModel::IndexOf(const CEntry* entry) {
  return IndexOfNode(NodeOf(entry));
}

// Linear over the top rows; the root node is skipped because it has an entry.
QModelIndex CEntryTreeModel::IndexOfSpecial(int kind) const {
  for (Node* node : m_top) {
    if (!node->entry && node->kind == kind) return IndexOfNode(node);
  }
  return {};
}

bool CEntryTreeModel::HasSpecial(int kind) const {
  return IndexOfSpecial(kind).isValid();
}

CEntryTreeModel::Node* CEntryTreeModel::MadeNodeOf(const CEntry* entry) const {
  const auto it = m_byEntry.find(entry);
  return it == m_byEntry.end() ? nullptr : it->second;
}

// Counts the siblings before entry and needs a non-null parent. The document is already updated,
// so this is the row the entry has after the change.
int CEntryTreeModel::RowInDocument(const CEntry* entry) {
  int row = 0;
  for (const CEntry* c = entry->GetParent()->GetFirstChild(); c && c != entry;
       c = c->GetNextSibling())
    ++row;
  return row;
}

void CEntryTreeModel::EntryInserted(CEntry* entry) {
  // Items made after the document changed show the entry already.
  if (m_byEntry.count(entry)) return;
  CEntry* parentEntry = entry->GetParent();
  // May populate ancestors along the way; a parent outside the root's tree leaves the model
  // unchanged.
  Node* parent = NodeOf(parentEntry);
  if (!parent) return;
  if (!parent->populated) {
    // The view has not asked for these children yet; it will find the new one.
    const QModelIndex idx = IndexOfNode(parent);
    emit dataChanged(idx, idx);
    return;
  }
  // The document row matches parent->children as long as every earlier change was announced.
  // Example: a new third child gets row 2, and rows from 2 on move down by one.
  const int row = RowInDocument(entry);
  beginInsertRows(IndexOfNode(parent), row, row);
  Node* node = NewNode(entry, parent, row);
  parent->children.insert(parent->children.begin() + row, node);
  Renumber(parent, static_cast<size_t>(row));
  endInsertRows();
}

// Needs a non-null parent; both callers check node->parent first, so top-level nodes (root and
// specials) are never removed here.
void CEntryTreeModel::RemoveNode(Node* node) {
  Node* parent = node->parent;
  const int row = node->row;
  beginRemoveRows(IndexOfNode(parent), row, row);
  parent->children.erase(parent->children.begin() + row);
  Renumber(parent, static_cast<size_t>(row));
  // Forget the removed items; their memory stays in the pool until the next reset.
  std::vector<Node*> pending{node};
  while (!pending.empty()) {
    Node* n = pending.back();
    pending.pop_back();
    if (n->entry) m_byEntry.erase(n->entry);
    // With the entry cleared, any leftover index into these nodes reads as entry-less.
    n->entry = nullptr;
    for (Node* c : n->children) pending.push_back(c);
    n->children.clear();
  }
  endRemoveRows();
}

void CEntryTreeModel::EntryRemoved(const CEntry* entry) {
  // An entry whose node was never made needs nothing, since no row shows it.
  Node* node = MadeNodeOf(entry);
  if (node && node->parent) RemoveNode(node);
}

void CEntryTreeModel::EntryMoved(CEntry* entry) {
  Node* node = MadeNodeOf(entry);
  if (!node || !node->parent) {
    // Its old place was never shown: as good as new.
    EntryInserted(entry);
    return;
  }
  // to is null when the new parent has no node, and unpopulated when the view has not listed its
  // children.
  Node* to = MadeNodeOf(entry->GetParent());
  if (!to || !to->populated) {
    // The new place is not shown (yet): the item leaves; an unopened folder
    // learns that it has children now.
    RemoveNode(node);
    if (to) {
      const QModelIndex idx = IndexOfNode(to);
      emit dataChanged(idx, idx);
    }
    return;
  }
  Node* from = node->parent;
  const int oldRow = node->row;
  // Read from the document, which already holds the entry in its new place.
  const int newRow = RowInDocument(entry);
  // Qt counts the destination before the move: below the old place within
  // the same parent it is one further.
  const int destination = (from == to && newRow > oldRow) ? newRow + 1 : newRow;
  // beginMoveRows returns false for a move into the item itself or a descendant, and for a move
  // that keeps the same place (old row 1, destination 1); the nodes are then left as they are.
  if (!beginMoveRows(IndexOfNode(from), oldRow, oldRow, IndexOfNode(to), destination)) return;
  from->children.erase(from->children.begin() + oldRow);
  Renumber(from, static_cast<size_t>(oldRow));
  to->children.insert(to->children.begin() + newRow, node);
  node->parent = to;
  // Renumbers from the lowest changed row: within one parent the smaller of old and new, across
  // parents the source from oldRow and the destination from newRow.
  Renumber(to, static_cast<size_t>(from == to ? std::min(oldRow, newRow) : newRow));
  endMoveRows();
}

void CEntryTreeModel::EntryReplaced(const CEntry* old, CEntry* now) {
  // The node and its children are kept for the new entry; only the node itself reports
  // dataChanged.
  auto it = m_byEntry.find(old);
  if (it == m_byEntry.end()) return;
  Node* node = it->second;
  m_byEntry.erase(it);
  node->entry = now;
  m_byEntry[now] = node;
  const QModelIndex idx = IndexOfNode(node);
  emit dataChanged(idx, idx);
}

void CEntryTreeModel::EntryChanged(const CEntry* entry) {
  auto it = m_byEntry.find(entry);
  if (it == m_byEntry.end()) return;
  const QModelIndex idx = IndexOfNode(it->second);
  emit dataChanged(idx, idx);
}

QModelIndex CEntryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Only column 0. The parent is populated on demand, so asking for a child index builds its whole
  // sibling list.
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) {
    if (row >= static_cast<int>(m_top.size())) return {};
    return createIndex(row, 0, m_top[static_cast<size_t>(row)]);
  }
  Node* p = NodeAt(parent);
  Populate(p);
  if (row >= static_cast<int>(p->children.size())) return {};
  return createIndex(row, 0, p->children[static_cast<size_t>(row)]);
}

QModelIndex CEntryTreeModel::parent(const QModelIndex& child) const {
  Node* node = NodeAt(child);
  // Top-level nodes have no parent and map to the invalid root index.
  if (!node || !node->parent) return {};
  return IndexOfNode(node->parent);
}

int CEntryTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(m_top.size());
  // Rows under columns other than 0 have no children.
  if (parent.column() != 0) return 0;
  Node* p = NodeAt(parent);
  Populate(p);
  return static_cast<int>(p->children.size());
}

int CEntryTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

// Answers without populating: an unpopulated entry node asks the document for a first child, so
// the expand arrow shows before any child node exists. Special nodes are populated with no
// children, so they never show one.
bool CEntryTreeModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return !m_top.empty();
  Node* p = NodeAt(parent);
  if (p->populated) return !p->children.empty();
  return p->entry && p->entry->GetFirstChild() != nullptr;
}

// With an image list, an entry's icon can depend on its expanded state; without one, the built-in
// image from GetImageIndex(true) is used.
QIcon CEntryTreeModel::IconFor(const Node* node) const {
  if (!node->entry)
    return m_images ? m_images->Icon(SpecialImage(node->kind))
                    : BuiltInImage(SpecialImage(node->kind));
  if (m_images) return m_images->EntryIcon(*node->entry, node->entry->IsExpanded());
  return BuiltInImage(node->entry->GetImageIndex(true));
}

QVariant CEntryTreeModel::data(const QModelIndex& index, int role) const {
  Node* node = NodeAt(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (!node->entry) return node->label;
      // Both roles return the name, but GetName gets true for display and false for edit.
      return ToQString(node->entry->GetName(role == Qt::DisplayRole).view());
    case Qt::DecorationRole:
      return IconFor(node);
    default:
      return {};
  }
}

// Nothing is renamed here: the text is only forwarded through renameRequested, and true is
// returned before any listener has acted.
bool CEntryTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  Node* node = NodeAt(index);
  if (role != Qt::EditRole || !node || !node->entry) return false;
  emit renameRequested(node->entry, value.toString());
  return true;
}

// The invalid index (blank area) accepts drops. The root is neither editable nor draggable, and
// editing also needs a writable model. Drops are accepted on folders that are not search folders,
// on non-folders (for data objects) and on the Embedded Files node; other specials accept none.
Qt::ItemFlags CEntryTreeModel::flags(const QModelIndex& index) const {
  Node* node = NodeAt(index);
  if (!node) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (node->entry) {
    const bool isRoot = node->entry == m_root;
    if (!isRoot && !m_readOnly) f |= Qt::ItemIsEditable;
    if (!isRoot) f |= Qt::ItemIsDragEnabled;
    if (node->entry->IsFolder() && !node->entry->IsSearchFolder())
      f |= Qt::ItemIsDropEnabled;
    else if (!node->entry->IsFolder())
      f |= Qt::ItemIsDropEnabled;  // data objects
  } else if (node->kind == kNodeEmbeddedFiles) {
    f |= Qt::ItemIsDropEnabled;  // files from the desktop
  }
  return f;
}

}  // namespace quillock
