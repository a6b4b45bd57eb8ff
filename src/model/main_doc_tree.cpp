// CMainDoc: the document operations on the entry tree.
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "framework/string_table.h"
#include "model/entry_sort.h"
#include "model/main_doc.h"
#include "model/template.h"

namespace quillock {

namespace {

// The separator of the paths FindEntryByBarPath and CreateFolderPath work with.
constexpr std::u16string_view kBar = u" | ";
// The second separator form that FindEntryByPath also accepts.
constexpr std::u16string_view kSlash = u" / ";

// The place of node among its parent's children.
int RowOf(const CEntry* node) {
  // The row is zero-based, counted over the siblings before node; node must have a parent. For
  // example, a third child gives 2.
  int row = 0;
  for (const CEntry* c = node->GetParent()->GetFirstChild(); c && c != node;
       c = c->GetNextSibling())
    ++row;
  return row;
}

bool InTree(const CEntry* root, const CEntry* node) {
  // A null root or node counts as outside.
  if (!root || !node) return false;
  const CEntry* top = node;
  while (top->GetParent()) top = top->GetParent();
  return top == root;
}

// The nodes above the current one of a pre-order walk below the root (the
// root itself is never on it): each node enters and leaves once, so a walk
// knows every node's depth in linear time, however deep the tree.
template <class Frame>
void ClimbTo(std::vector<Frame>& ancestors, const CEntry* parent) {
  while (!ancestors.empty() && ancestors.back().node != parent) ancestors.pop_back();
}

// Walks the tree in pre-order below the root and calls visit(node, barPath,
// slashPath) with the node's full paths; stops when visit returns true.
template <class Visit>
CEntry* WalkPaths(CEntry* root, bool withSlash, Visit visit) {
  // A null root yields null with no visits.
  if (!root) return nullptr;
  struct Frame {
    const CEntry* node;
    // These are the lengths of the node's own paths, so children can cut back to them.
    size_t barLength;  // of the node's own paths
    size_t slashLength;
  };
  std::vector<Frame> ancestors;
  SecureString bar;
  SecureString slash;
  // The root itself is never visited and adds nothing to the paths.
  for (CEntry* node = root->GetNextInTree(); node; node = node->GetNextInTree()) {
    ClimbTo(ancestors, node->GetParent());
    // Cut the paths back to the parent's.
    bar.resize(ancestors.empty() ? 0 : ancestors.back().barLength);
    slash.resize(ancestors.empty() ? 0 : ancestors.back().slashLength);
    // For example, folder "Bank" with child "Card" gives the bar path "Bank | Card" and the slash
    // path "Bank / Card".
    SecureString name = node->GetName();
    if (!bar.empty()) bar += kBar;
    bar += name.view();
    if (withSlash) {
      if (!slash.empty()) slash += kSlash;
      slash += name.view();
    }
    ancestors.push_back({node, bar.size(), slash.size()});
    // The visited node is returned as soon as visit answers true; otherwise the walk ends with
    // null.
    if (visit(node, bar, slash)) return node;
  }
  return nullptr;
}

// For each of the given prefix lengths of path, the first node in pre-order
// whose " | " path is exactly that prefix (null when none is). A node can only
// match when its parent does, so each node costs the length of its name.
std::vector<CEntry*> FirstNodesAtPrefixes(CEntry* root, std::u16string_view path,
                                          const std::vector<size_t>& lengths) {
  std::vector<CEntry*> found(lengths.size(), nullptr);
  if (!root) return found;
  std::unordered_map<size_t, size_t> wanted;  // prefix length -> place in found
  // emplace keeps the first index when a length appears twice.
  for (size_t i = 0; i < lengths.size(); ++i) wanted.emplace(lengths[i], i);
  constexpr size_t kNone = std::u16string_view::npos;
  struct Frame {
    const CEntry* node;
    size_t matched;  // the prefix length the node's path equals, or kNone
  };
  std::vector<Frame> ancestors;
  DecryptScratch scratch;
  for (CEntry* node = root->GetNextInTree(); node; node = node->GetNextInTree()) {
    ClimbTo(ancestors, node->GetParent());
    size_t at = 0;
    if (!ancestors.empty()) {
      at = ancestors.back().matched;
      // A child carries on its parent's match only when the path goes on with " | " right after
      // it.
      if (at != kNone) at = path.substr(at).starts_with(kBar) ? at + kBar.size() : kNone;
    }
    size_t matched = kNone;
    if (at != kNone) {
      const std::u16string_view name = node->GetNameView(scratch);
      // For path "A | B | C", node "A" matches length 1, and its child "B" starts at 4 and matches
      // 5.
      if (path.substr(at).starts_with(name)) matched = at + name.size();
    }
    if (matched != kNone) {
      // Only the first node in pre-order is kept for each wanted length.
      if (auto it = wanted.find(matched); it != wanted.end() && !found[it->second])
        found[it->second] = node;
    }
    ancestors.push_back({node, matched});
  }
  return found;
}

}  // namespace

void CMainDoc::EnsureRoot() {
  if (m_root) return;
  m_root = CreateEntry(true);
}

void CMainDoc::AdoptSubtree(CEntry* node) {
  for (CEntry* n = node; n; n = n->GetNextInTree(node)) {
    // A node of this subtree built on another row store is moved to this document's m_rows.
    if (n->GetRows() != m_rows) n->MoveToRows(m_rows);
  }
}

std::unique_ptr<CEntry> CMainDoc::CreateEntry(bool isFolder) {
  auto node = std::make_unique<CEntry>(m_rows);
  // Each new entry gets a new id, this document's key object, and equal creation and modification
  // times.
  node->SetId(NewEntryId());
  node->SetKeyObject(m_key.get());
  node->SetFolder(isFolder);
  FileTime now = NowFileTime();
  node->SetCreated(now);
  node->SetModified(now);
  return node;
}

std::unique_ptr<CEntry> CMainDoc::CreateEntry(std::u16string_view name, bool isFolder) {
  auto node = CreateEntry(isFolder);
  node->SetName(name);
  return node;
}

std::unique_ptr<CEntry> CMainDoc::CreateEntry(uint32_t nameStringId, bool isFolder) {
  auto node = CreateEntry(isFolder);
  // Ids from 0x10000 up leave the entry unnamed.
  if (nameStringId < 0x10000) node->SetName(LoadString(nameStringId));
  return node;
}

void CMainDoc::Link(CEntry* target, CEntry* node, bool asChild) {
  // A null target, or one outside this tree, appends the node as the root's last child. The root
  // as target always takes the node as a child, never beside it.
  if (!target || !InTree(m_root.get(), target)) {
    m_root->AppendChild(node);
  } else if (asChild || target == m_root.get()) {
    target->AppendChild(node);
  } else {
    target->InsertAfter(node);
  }
}

bool CMainDoc::Detach(CEntry* node) {
  CEntry* parent = node->GetParent();
  // The first child is unhooked through the parent. Any other child is unhooked through its
  // previous sibling.
  if (parent->GetFirstChild() == node) {
    parent->SetFirstChild(node->GetNextSibling());
  } else {
    CEntry* prev = node->GetPrevSibling();
    if (!prev) return false;  // the parent does not list it: leave the tree alone
    prev->SetNextSibling(node->GetNextSibling());
  }
  // The detached node keeps its own children, so the whole subtree leaves with it.
  node->SetParent(nullptr);
  node->SetNextSibling(nullptr);
  return true;
}

CEntry* CMainDoc::InsertEntry(CEntry* target, std::unique_ptr<CEntry> node, bool asChild) {
  if (!node) return nullptr;
  // Only a node with no next sibling is accepted; a node with children is taken with its whole
  // subtree.
  if (node->GetNextSibling()) throw std::logic_error("InsertEntry: the node still has siblings");
  EnsureRoot();
  // From here the tree owns the node, and raw stays valid for the return.
  CEntry* raw = node.release();
  AdoptSubtree(raw);
  RememberIds(raw);
  Link(target, raw, asChild);
  AnnounceTree([raw](IMainDocListener& l) { l.OnEntryInserted(*raw); });
  SetModifiedFlag();
  FollowQuickAccess(*raw, true);
  return raw;
}

std::unique_ptr<CEntry> CMainDoc::UnlinkEntry(CEntry* node) {
  if (!node || node == m_root.get() || !InTree(m_root.get(), node)) return nullptr;
  CEntry* parent = node->GetParent();
  // The row is counted only when TellsEntries is true; otherwise -1 saves the walk over the
  // siblings.
  const int row = TellsEntries() ? RowOf(node) : -1;
  if (!Detach(node)) return nullptr;
  // parent and node are still alive here: ownership passes to the caller only on return.
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryRemoved(*parent, *node, row); });
  SetModifiedFlag();
  return std::unique_ptr<CEntry>(node);
}

bool CMainDoc::DeleteEntry(CEntry* node) {
  std::unique_ptr<CEntry> detached = UnlinkEntry(node);
  // The quick-access check runs on the detached subtree before it is destroyed at the end of this
  // function.
  if (detached) FollowQuickAccess(*detached, true);
  return detached != nullptr;
}

void CMainDoc::SwapWithPrevious(CEntry* node) {
  // A previous sibling is required. For children A, B, C and node C: A links to C, B takes C's old
  // next (null), and C links to B, giving A, C, B.
  CEntry* prev = node->GetPrevSibling();
  CEntry* parent = node->GetParent();
  CEntry* beforePrev = prev->GetPrevSibling();
  if (beforePrev) {
    beforePrev->SetNextSibling(node);
  } else {
    parent->SetFirstChild(node);
  }
  prev->SetNextSibling(node->GetNextSibling());
  node->SetNextSibling(prev);
}

bool CMainDoc::MoveUp(CEntry* node) {
  if (!node || !node->GetParent() || !node->GetPrevSibling()) return false;
  CEntry* parent = node->GetParent();
  const int row = TellsEntries() ? RowOf(node) : -1;
  SwapWithPrevious(node);
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryMoved(*node, *parent, row); });
  SetModifiedFlag();
  return true;
}

bool CMainDoc::MoveDown(CEntry* node) {
  if (!node || !node->GetParent() || !node->GetNextSibling()) return false;
  CEntry* parent = node->GetParent();
  const int row = TellsEntries() ? RowOf(node) : -1;
  // Moving down swaps the next sibling with node, which is the same as moving that sibling up.
  SwapWithPrevious(node->GetNextSibling());
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryMoved(*node, *parent, row); });
  SetModifiedFlag();
  return true;
}

bool CMainDoc::MoveEntry(CEntry* node, CEntry* target, bool asChild) {
  if (!node || node == m_root.get() || !InTree(m_root.get(), node)) return false;
  // A node cannot move beside or into itself or its own descendants.
  if (target && (target == node || node->IsAncestorOf(target))) return false;
  CEntry* parent = node->GetParent();
  const int row = TellsEntries() ? RowOf(node) : -1;
  if (!Detach(node)) return false;
  Link(target, node, asChild);
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryMoved(*node, *parent, row); });
  SetModifiedFlag();
  return true;
}

std::unique_ptr<CEntry> CMainDoc::ReplaceEntry(CEntry* old, std::unique_ptr<CEntry>& replacement) {
  // Only a childless, non-folder entry of this tree can be replaced, and only by a single node
  // with no siblings and no children.
  if (!old || !replacement || old == m_root.get() || old->IsFolder() || old->GetFirstChild() ||
      !InTree(m_root.get(), old) || replacement->GetNextSibling() || replacement->GetFirstChild()) {
    return nullptr;
  }
  CEntry* parent = old->GetParent();
  CEntry* prev = old->GetPrevSibling();
  if (!prev && parent->GetFirstChild() != old) return nullptr;
  CEntry* node = replacement.release();
  AdoptSubtree(node);
  node->SetParent(parent);
  node->SetNextSibling(old->GetNextSibling());
  node->SetFirstChild(nullptr);
  // The replacement takes old's id, so lookups by id find it.
  node->SetId(old->GetId());
  if (prev) {
    prev->SetNextSibling(node);
  } else {
    parent->SetFirstChild(node);
  }
  old->SetParent(nullptr);
  old->SetNextSibling(nullptr);
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryReplaced(*old, *node); });
  SetModifiedFlag();
  FollowQuickAccess(*node, false);
  // old leaves with its links cleared. The caller owns it, and listeners were told while it was
  // still alive.
  return std::unique_ptr<CEntry>(old);
}

std::unique_ptr<CEntry> CMainDoc::DuplicateSubtree(const CEntry* node) {
  if (!node) return nullptr;
  std::unordered_map<const CEntry*, CEntry*> copies;  // original -> copy
  std::unordered_map<CEntry*, CEntry*> lastChild;     // copy -> its last child so far
  std::unique_ptr<CEntry> top;
  for (const CEntry* original = node; original; original = original->GetNextInTree(node)) {
    // Each copy keeps the new id CreateEntry gave it, not the one CopyContents copies, and its
    // synchronised state is reset to 0.
    std::unique_ptr<CEntry> copy = CreateEntry(original->IsFolder());
    int32_t id = copy->GetId();
    copy->CopyContents(*original);
    copy->SetId(id);
    copy->SetSynchronised(0);
    CEntry* raw = copy.get();
    copies[original] = raw;
    if (original == node) {
      top = std::move(copy);
      continue;
    }
    // Pre-order copies a parent before its children, so at() always finds it.
    CEntry* parentCopy = copies.at(original->GetParent());
    raw->SetParent(parentCopy);
    // Copies are appended after the last copied child, which keeps the original sibling order.
    CEntry*& last = lastChild[parentCopy];
    if (last) {
      last->SetNextSibling(copy.release());
    } else {
      parentCopy->SetFirstChild(copy.release());
    }
    last = raw;
  }
  return top;
}

CEntry* CMainDoc::FindEntryById(int32_t id) const {
  // This is a linear pre-order walk from the root, the root included.
  for (CEntry* node = m_root.get(); node; node = node->GetNextInTree()) {
    if (node->GetId() == id) return node;
  }
  return nullptr;
}

bool CMainDoc::IdInUse(int32_t id) const {
  // Entries and embedded files are checked in one shared id space.
  if (FindEntryById(id)) return true;
  for (const auto& file : m_embeddedFiles) {
    if (file->GetId() == id) return true;
  }
  return false;
}

CEntry* CMainDoc::FindEntryByPath(std::u16string_view path, std::optional<int32_t> id) const {
  if (id) {
    // A known id wins. Otherwise the first node in pre-order whose bar or slash path equals the
    // given one is returned.
    if (CEntry* node = FindEntryById(*id)) return node;
  }
  return WalkPaths(m_root.get(), true,
                   [&](CEntry*, const SecureString& bar, const SecureString& slash) {
                     return bar.view() == path || slash.view() == path;
                   });
}

CEntry* CMainDoc::FindEntryByBarPath(std::u16string_view path) const {
  return WalkPaths(m_root.get(), false, [&](CEntry*, const SecureString& bar, const SecureString&) {
    return bar.view() == path;
  });
}

int CMainDoc::CreateFolderPath(std::u16string_view fullPath, std::unique_ptr<CEntry> node) {
  EnsureRoot();
  // The parent paths to try, deepest first: the text before each " | " found
  // from the end, as long as one is found after the start.
  std::vector<size_t> parents;
  for (std::u16string_view rest = fullPath;;) {
    // A rest of 0 or 1 characters holds no separator, and a separator at 0 leaves no parent text.
    // For "A | B | C" this collects 5, then 1.
    const size_t sep = rest.size() > 1 ? rest.rfind(kBar) : std::u16string_view::npos;
    if (sep == 0 || sep == std::u16string_view::npos) break;
    parents.push_back(sep);
    rest = rest.substr(0, sep);
  }
  if (parents.empty()) {
    // A path with no parent goes under the root, and only this case returns 1.
    InsertEntry(nullptr, std::move(node), true);
    SetModifiedFlag();
    return 1;
  }
  // One walk finds every parent path's first node; the deepest that is a
  // folder takes the node, each missing folder below it is created.
  const std::vector<CEntry*> found = FirstNodesAtPrefixes(m_root.get(), fullPath, parents);
  std::unique_ptr<CEntry> pending = std::move(node);
  for (size_t i = 0; i < parents.size(); ++i) {
    // Deepest first. For "A | B | C", if "A | B" is no folder, folder "B" wraps the node. Then if
    // "A" is a folder, B goes into it; otherwise folder "A" is made and goes under the root.
    if (found[i] && found[i]->IsFolder()) {
      InsertEntry(found[i], std::move(pending), true);
      SetModifiedFlag();
      return 0;
    }
    const std::u16string_view parentPath = fullPath.substr(0, parents[i]);
    const size_t lastSep = i + 1 < parents.size() ? parents[i + 1] : std::u16string_view::npos;
    const std::u16string_view folderName = lastSep == std::u16string_view::npos
                                               ? parentPath
                                               : parentPath.substr(lastSep + kBar.size());
    std::unique_ptr<CEntry> folder = CreateEntry(folderName, true);
    folder->AppendChild(pending.release());
    pending = std::move(folder);
  }
  InsertEntry(nullptr, std::move(pending), true);
  SetModifiedFlag();
  return 0;
}

void CMainDoc::SortFolder(CEntry* folder, int placement, bool recursive) {
  if (!folder) return;
  // Many places change at once: the listeners see the tree anew.
  CBulkChange bulk(*this);
  // The int placement is cast to SortPlacement as given.
  SortChildren(*folder, static_cast<SortPlacement>(placement), recursive);
  AnnounceTreeReplaced();
  SetModifiedFlag();
}

// --- entry contents -------------------------------------------------------------------

void CMainDoc::RenameEntry(CEntry& entry, std::u16string_view name) {
  entry.SetName(name);
  // The rename also touches the entry, unlike StoreEditedEntry's rename notice.
  entry.Touch();
  AnnounceTree([&entry](IMainDocListener& l) { l.OnEntryRenamed(entry); });
  SetModifiedFlag();
}

void CMainDoc::DataObjectsChanged(CEntry& entry) {
  AnnounceTree([&entry](IMainDocListener& l) { l.OnDataObjectsChanged(entry); });
  SetModifiedFlag();
  FollowQuickAccess(entry, false);
}

void CMainDoc::ApplyTemplate(CEntry& entry, const CTemplate& shape) {
  shape.ApplyTo(entry);
  // The expiry date is recomputed after the template has been applied. Notices follow only for an
  // entry of this tree.
  entry.UpdateExpiryDate();
  if (InTree(m_root.get(), &entry)) DataObjectsChanged(entry);
}

}  // namespace quillock
