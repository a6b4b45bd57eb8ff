/*
 * Stages an import's folders and entries outside the document, then links them in on Commit or
 * drops them on Discard or destruction. A handle indexes m_folders, and each of its entries points
 * either at a document folder or at a slot in m_staged. Each staged item records its parent's
 * handle. Each Add method charges m_budget before staging, so a CImportLimitError leaves nothing
 * half made, and m_byName is filled per parent on FindOrAddFolder's first visit.
 */
#include "interchange/import_builder.h"

#include <functional>
#include <optional>

#include "interchange/tree_appender.h"
#include "model/data_object_factory.h"
#include "model/text_objects.h"

namespace quillock {

// Each lone LF gets a CR before it and an existing CR LF stays as it is: "a\nb\r\nc" becomes
// "a\r\nb\r\nc". The reserve allows one added CR per 16 characters, the same share AddMemo
// charges.
SecureString ToCrLf(std::u16string_view text) {
  SecureString result;
  result.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) result.push_back(u'\r');
    result.push_back(text[i]);
  }
  return result;
}

// The counter is taken here so that Discard can restore it; handle 0 is the target, or the root
// when target is null.
CImportBuilder::CImportBuilder(CMainDoc& doc, CEntry* target)
    : m_doc(doc), m_entryCounter(doc.GetEntryCounter()) {
  FolderInfo info;
  info.existing = target ? target : doc.GetRoot();
  m_folders.push_back(info);
}

CImportBuilder::~CImportBuilder() {
  if (!m_staged.empty()) Discard();
}

// at() makes a bad handle throw std::out_of_range, and the Add*Node methods call this only as that
// check.
CEntry& CImportBuilder::Node(Folder folder) const {
  const FolderInfo& info = m_folders.at(folder);
  return info.existing ? *info.existing : *m_staged[info.staged].node;
}

// Mixing in the parent handle (the product wraps modulo 2^64) keeps equal names under different
// parents apart in most cases. Collisions remain possible, so FindOrAddFolder compares the names
// themselves.
uint64_t CImportBuilder::NameKey(Folder parent, std::u16string_view name) {
  return std::hash<std::u16string_view>{}(name) ^
         (static_cast<uint64_t>(parent) * 0x9E3779B97F4A7C15ull);
}

void CImportBuilder::Remember(Folder parent, Folder folder) {
  DecryptScratch scratch;
  m_byName.emplace(NameKey(parent, Node(folder).GetNameView(scratch)), folder);
}

// Runs once per handle, since indexed is set before the scan; only folder children get handles.
void CImportBuilder::IndexExistingChildren(Folder parent) {
  FolderInfo& info = m_folders[parent];
  if (info.indexed) return;
  info.indexed = true;
  if (!info.existing) return;  // a new folder has no children of its own yet
  for (CEntry* child = info.existing->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (!child->IsFolder()) continue;
    FolderInfo childInfo;
    childInfo.existing = child;
    m_folders.push_back(childInfo);
    Remember(parent, m_folders.size() - 1);
  }
}

CImportBuilder::Folder CImportBuilder::AddFolder(Folder parent, std::u16string_view name) {
  // Two bytes per UTF-16 character are charged before the document makes the node, so a name
  // beyond the allowance throws without creating anything.
  m_budget.Charge(2 * name.size());
  return AddFolderNode(parent, m_doc.CreateEntry(name, true));
}

CImportBuilder::Folder CImportBuilder::AddFolderNode(Folder parent,
                                                     std::unique_ptr<CEntry> folder) {
  (void)Node(parent);
  m_budget.Charge(kNodeCost);
  m_staged.push_back({parent, std::move(folder)});
  FolderInfo info;
  info.staged = m_staged.size() - 1;
  m_folders.push_back(info);
  Folder handle = m_folders.size() - 1;
  if (m_folders[parent].indexed) Remember(parent, handle);
  return handle;
}

CEntry& CImportBuilder::AddEntryNode(Folder parent, std::unique_ptr<CEntry> entry) {
  (void)Node(parent);
  // Pre-built entries are also charged for the data objects they already carry: with three
  // objects, 512 + 3 × 256 = 1280 bytes.
  m_budget.Charge(kNodeCost + kObjectCost * entry->GetDataObjects().size());
  m_staged.push_back({parent, std::move(entry)});
  ++m_entryCount;
  return *m_staged.back().node;
}

CImportBuilder::Folder CImportBuilder::FindOrAddFolder(Folder parent, std::u16string_view name) {
  IndexExistingChildren(parent);
  auto [first, last] = m_byName.equal_range(NameKey(parent, name));
  DecryptScratch scratch;
  Folder found = 0;
  bool any = false;
  // The first in tree order: existing children come before new ones, and
  // handles grow in the order the folders were added.
  for (auto it = first; it != last; ++it) {
    // Among equal names, the smallest handle wins.
    if (Node(it->second).GetNameView(scratch) != name) continue;
    if (!any || it->second < found) found = it->second;
    any = true;
  }
  if (any) return found;
  return AddFolder(parent, name);
}

CEntry& CImportBuilder::AddEntry(Folder parent, std::u16string_view name) {
  m_budget.Charge(2 * name.size());
  return AddEntryNode(parent, m_doc.CreateEntry(name, false));
}

void CImportBuilder::InsertObject(CEntry& entry, std::unique_ptr<CDataObject> object, bool front) {
  object->SetId(entry.NewDataObjectId());
  CDataObjects& objects = entry.GetDataObjects();
  if (front) {
    objects.insert(objects.begin(), std::move(object));
  } else {
    objects.push_back(std::move(object));
  }
}

void CImportBuilder::AddText(CEntry& entry, std::u16string_view label, std::u16string_view value,
                             bool password, bool front) {
  m_budget.Charge(kObjectCost + 2 * (label.size() + value.size()));
  auto text = CreateDataObject<CSingleText>(Key(), label);
  text->SetValue(value);
  text->SetPassword(password);
  InsertObject(entry, std::move(text), front);
}

void CImportBuilder::AddMemo(CEntry& entry, std::u16string_view label, std::u16string_view value,
                             bool front) {
  // The value.size() / 16 term covers the CR characters that ToCrLf may add.
  m_budget.Charge(kObjectCost + 2 * (label.size() + value.size() + value.size() / 16));
  auto memo = CreateDataObject<CMultiText>(Key(), label);
  memo->SetValue(ToCrLf(value).view());
  InsertObject(entry, std::move(memo), front);
}

void CImportBuilder::AddUrl(CEntry& entry, std::u16string_view label, std::u16string_view value,
                            bool front) {
  m_budget.Charge(kObjectCost + 2 * (label.size() + value.size()));
  auto url = CreateDataObject<CURLText>(Key(), label);
  url->SetValue(value);
  InsertObject(entry, std::move(url), front);
}

void CImportBuilder::Commit() {
  if (m_staged.empty()) return;
  // New folders are filled before they go into the tree, so that each new
  // subtree goes into the document in one operation. A folder is always
  // staged before what goes into it.
  std::vector<CEntry*> raw(m_staged.size());
  // Pointers are taken before any release. A nested folder's unique_ptr is released when it is
  // linked under its parent, yet later staged items still need it as their parent.
  for (size_t i = 0; i < m_staged.size(); ++i) raw[i] = m_staged[i].node.get();
  std::vector<CEntry*> lastChild(m_folders.size(), nullptr);
  std::vector<Staged*> topLevel;
  // Items whose parent is a document folder keep ownership and are appended later. All others are
  // linked into their new parent: the first child with AppendChild, and each later one after the
  // previous sibling, which keeps staging order.
  for (Staged& staged : m_staged) {
    const FolderInfo& parent = m_folders[staged.parent];
    if (parent.existing) {
      topLevel.push_back(&staged);
      continue;
    }
    CEntry* node = staged.node.release();
    CEntry*& last = lastChild[staged.parent];
    if (last) {
      last->InsertAfter(node);
    } else {
      raw[parent.staged]->AppendChild(node);
    }
    last = node;
  }
  std::optional<CMainDoc::CBulkChange> bulk;
  // A CBulkChange is held only above kBulkInsertions top-level items; because it is declared
  // before the appender, it is destroyed after it.
  if (topLevel.size() > kBulkInsertions) bulk.emplace(m_doc);
  CTreeAppender appender(m_doc);
  for (Staged* staged : topLevel) {
    appender.Append(m_folders[staged->parent].existing, std::move(staged->node));
  }
  // Handles from before Commit become invalid: only the target remains, unindexed, and the counter
  // snapshot and budget start afresh with the same allowance.
  m_staged.clear();
  m_folders.resize(1);
  m_folders[0].indexed = false;
  m_byName.clear();
  m_entryCount = 0;
  m_entryCounter = m_doc.GetEntryCounter();
  m_budget = CImportBudget(m_budget.Allowance());
  m_doc.SetModifiedFlag();
}

void CImportBuilder::Discard() {
  m_staged.clear();
  m_folders.resize(1);
  m_folders[0].indexed = false;
  m_byName.clear();
  m_entryCount = 0;
  m_budget = CImportBudget(m_budget.Allowance());
  // Unlike Commit, this puts the counter back to the value taken at construction or at the last
  // Commit.
  m_doc.SetEntryCounter(m_entryCounter);
}

}  // namespace quillock
