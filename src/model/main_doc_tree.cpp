// CMainDoc: the document operations on the entry tree.
#include <stdexcept>
#include <unordered_map>

#include "framework/string_table.h"
#include "model/entry_sort.h"
#include "model/main_doc.h"
#include "model/template.h"

namespace quillock {

namespace {

constexpr std::u16string_view kBar = u" | ";
constexpr std::u16string_view kSlash = u" / ";

// The place of node among its parent's children.
int RowOf(const CEntry* node) {
  int row = 0;
  for (const CEntry* c = node->GetParent()->GetFirstChild(); c && c != node;
       c = c->GetNextSibling())
    ++row;
  return row;
}

bool InTree(const CEntry* root, const CEntry* node) {
  if (!root || !node) return false;
  const CEntry* top = node;
  while (top->GetParent()) top = top->GetParent();
  return top == root;
}

// Walks the tree in pre-order below the root and calls visit(node, barPath,
// slashPath) with the node's full paths; stops when visit returns true.
template <class Visit>
CEntry* WalkPaths(CEntry* root, bool withSlash, Visit visit) {
  if (!root) return nullptr;
  std::vector<SecureString> names;  // names[d] = name of the ancestor at depth d + 1
  std::vector<size_t> barLengths;
  std::vector<size_t> slashLengths;
  SecureString bar;
  SecureString slash;
  for (CEntry* node = root->GetNextInTree(); node; node = node->GetNextInTree()) {
    size_t depth = static_cast<size_t>(node->GetDepth());
    if (depth == 0) continue;
    // Cut the paths back to the parent's.
    barLengths.resize(depth);
    slashLengths.resize(depth);
    size_t parentBar = depth >= 2 ? barLengths[depth - 2] : 0;
    size_t parentSlash = depth >= 2 ? slashLengths[depth - 2] : 0;
    bar.resize(parentBar);
    slash.resize(parentSlash);
    SecureString name = node->GetName();
    if (!bar.empty()) bar += kBar;
    bar += name.view();
    if (withSlash) {
      if (!slash.empty()) slash += kSlash;
      slash += name.view();
    }
    barLengths[depth - 1] = bar.size();
    slashLengths[depth - 1] = slash.size();
    if (visit(node, bar, slash)) return node;
  }
  return nullptr;
}

}  // namespace

void CMainDoc::EnsureRoot() {
  if (m_root) return;
  m_root = CreateEntry(true);
}

void CMainDoc::AdoptSubtree(CEntry* node) {
  for (CEntry* n = node; n; n = n->GetNextInTree(node)) {
    if (n->GetRows() != m_rows) n->MoveToRows(m_rows);
  }
}

std::unique_ptr<CEntry> CMainDoc::CreateEntry(bool isFolder) {
  auto node = std::make_unique<CEntry>(m_rows);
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
  if (nameStringId < 0x10000) node->SetName(LoadString(nameStringId));
  return node;
}

void CMainDoc::Link(CEntry* target, CEntry* node, bool asChild) {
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
  if (parent->GetFirstChild() == node) {
    parent->SetFirstChild(node->GetNextSibling());
  } else {
    CEntry* prev = node->GetPrevSibling();
    if (!prev) return false;  // the parent does not list it: leave the tree alone
    prev->SetNextSibling(node->GetNextSibling());
  }
  node->SetParent(nullptr);
  node->SetNextSibling(nullptr);
  return true;
}

CEntry* CMainDoc::InsertEntry(CEntry* target, std::unique_ptr<CEntry> node, bool asChild) {
  if (!node) return nullptr;
  if (node->GetNextSibling()) throw std::logic_error("InsertEntry: the node still has siblings");
  EnsureRoot();
  CEntry* raw = node.release();
  AdoptSubtree(raw);
  RememberIds(raw);
  Link(target, raw, asChild);
  AnnounceTree([raw](IMainDocListener& l) { l.OnEntryInserted(*raw); });
  SetModifiedFlag();
  return raw;
}

std::unique_ptr<CEntry> CMainDoc::UnlinkEntry(CEntry* node) {
  if (!node || node == m_root.get() || !InTree(m_root.get(), node)) return nullptr;
  CEntry* parent = node->GetParent();
  const int row = TellsEntries() ? RowOf(node) : -1;
  if (!Detach(node)) return nullptr;
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryRemoved(*parent, *node, row); });
  SetModifiedFlag();
  return std::unique_ptr<CEntry>(node);
}

bool CMainDoc::DeleteEntry(CEntry* node) {
  std::unique_ptr<CEntry> detached = UnlinkEntry(node);
  return detached != nullptr;
}

void CMainDoc::SwapWithPrevious(CEntry* node) {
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
  SwapWithPrevious(node->GetNextSibling());
  AnnounceTree([&](IMainDocListener& l) { l.OnEntryMoved(*node, *parent, row); });
  SetModifiedFlag();
  return true;
}

bool CMainDoc::MoveEntry(CEntry* node, CEntry* target, bool asChild) {
  if (!node || node == m_root.get() || !InTree(m_root.get(), node)) return false;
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
  return std::unique_ptr<CEntry>(old);
}

std::unique_ptr<CEntry> CMainDoc::DuplicateSubtree(const CEntry* node) {
  if (!node) return nullptr;
  std::unordered_map<const CEntry*, CEntry*> copies;  // original -> copy
  std::unordered_map<CEntry*, CEntry*> lastChild;     // copy -> its last child so far
  std::unique_ptr<CEntry> top;
  for (const CEntry* original = node; original; original = original->GetNextInTree(node)) {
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
    CEntry* parentCopy = copies.at(original->GetParent());
    raw->SetParent(parentCopy);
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
  for (CEntry* node = m_root.get(); node; node = node->GetNextInTree()) {
    if (node->GetId() == id) return node;
  }
  return nullptr;
}

bool CMainDoc::IdInUse(int32_t id) const {
  if (FindEntryById(id)) return true;
  for (const auto& file : m_embeddedFiles) {
    if (file->GetId() == id) return true;
  }
  return false;
}

CEntry* CMainDoc::FindEntryByPath(std::u16string_view path, std::optional<int32_t> id) const {
  if (id) {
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
  // Each step places `pending` by `path`; a missing parent folder is created
  // and becomes the next node to place by the parent path.
  std::u16string path(fullPath);
  std::unique_ptr<CEntry> pending = std::move(node);
  int result = -1;
  for (;;) {
    size_t sep = path.size() > 1 ? path.rfind(kBar) : std::u16string::npos;
    if (sep == 0 || sep == std::u16string::npos) {
      InsertEntry(nullptr, std::move(pending), true);
      if (result < 0) result = 1;
      break;
    }
    if (result < 0) result = 0;
    std::u16string parentPath = path.substr(0, sep);
    CEntry* parent = FindEntryByBarPath(parentPath);
    if (parent && parent->IsFolder()) {
      InsertEntry(parent, std::move(pending), true);
      break;
    }
    size_t lastSep = parentPath.size() > 1 ? parentPath.rfind(kBar) : std::u16string::npos;
    std::u16string folderName = (lastSep == std::u16string::npos || lastSep == 0)
                                    ? parentPath
                                    : parentPath.substr(lastSep + kBar.size());
    std::unique_ptr<CEntry> folder = CreateEntry(folderName, true);
    folder->AppendChild(pending.release());
    pending = std::move(folder);
    path = std::move(parentPath);
  }
  SetModifiedFlag();
  return result;
}

void CMainDoc::SortFolder(CEntry* folder, int placement, bool recursive) {
  if (!folder) return;
  // Many places change at once: the listeners see the tree anew.
  CBulkChange bulk(*this);
  SortChildren(*folder, static_cast<SortPlacement>(placement), recursive);
  AnnounceTreeReplaced();
  SetModifiedFlag();
}

// --- entry contents -------------------------------------------------------------------

void CMainDoc::RenameEntry(CEntry& entry, std::u16string_view name) {
  entry.SetName(name);
  entry.Touch();
  AnnounceTree([&entry](IMainDocListener& l) { l.OnEntryRenamed(entry); });
  SetModifiedFlag();
}

void CMainDoc::DataObjectsChanged(CEntry& entry) {
  AnnounceTree([&entry](IMainDocListener& l) { l.OnDataObjectsChanged(entry); });
  SetModifiedFlag();
}

void CMainDoc::ApplyTemplate(CEntry& entry, const CTemplate& shape) {
  shape.ApplyTo(entry);
  entry.UpdateExpiryDate();
  if (InTree(m_root.get(), &entry)) DataObjectsChanged(entry);
}

}  // namespace quillock
