/*
 * Compares another password file with this document and applies the chosen rows. CompareForMerge
 * matches each entry by ID when both documents share a file ID, otherwise by its path, and yields
 * a row for each entry that is new or differs. ApplyMerge first copies every row that is to be
 * imported or overwritten, so a conversion failure changes nothing. It then remaps references, and
 * only after that replaces matched entries or appends new ones under folder paths that are made as
 * needed.
 */
#include "interchange/merge.h"

#include <optional>
#include <unordered_map>

#include "framework/string_table.h"
#include "interchange/entry_transfer.h"
#include "interchange/export_request.h"
#include "interchange/interchange_ids.h"
#include "interchange/secure_index.h"
#include "interchange/tree_appender.h"
#include "model/ref_object.h"

namespace quillock {

namespace {

// The entries (or folders) of a document by their " | " path; the first in
// tree order wins.
class CPathIndex {
 public:
  // Folders and entries are indexed separately, so a folder never matches an entry with the same
  // path.
  CPathIndex(const CMainDoc& doc, bool folders) {
    const CEntry* root = doc.GetRoot();
    if (!root) return;
    for (const CEntry* node = root->GetNextInTree(root); node; node = node->GetNextInTree(root)) {
      if (node->IsFolder() != folders) continue;
      m_index.Add(EntryPath(*node).view(), m_nodes.size());
      m_nodes.push_back(const_cast<CEntry*>(node));
    }
  }
  CEntry* Find(std::u16string_view path) const {
    std::optional<size_t> slot = m_index.Find(path);
    return slot ? m_nodes[*slot] : nullptr;
  }
  void Add(std::u16string_view path, CEntry* node) {
    m_index.Add(path, m_nodes.size());
    m_nodes.push_back(node);
  }

 private:
  CSecureIndex m_index;
  std::vector<CEntry*> m_nodes;
};

bool SameEntry(const CMainDoc& doc, const CEntry& mine, const CEntry& theirs) {
  const CCryptObject* theirKey = theirs.GetKeyObject();
  // When their entry has no key object, or shares our key, contents are compared directly;
  // otherwise their entry is first copied and re-keyed.
  if (!theirKey || SameKey(*theirKey, doc.GetKeyObject())) return mine.SameContents(theirs);
  // Their values under our key: equal texts then give equal bytes.
  CEntry copy;
  copy.CopyContents(theirs);
  copy.ReKey(doc.GetKeyObject());
  copy.AttachKeyObject(const_cast<CCryptObject*>(&doc.GetKeyObject()));
  return mine.SameContents(copy);
}

}  // namespace

std::vector<CMergeRow> CompareForMerge(CMainDoc& doc, const CMainDoc& other,
                                       const ImportProgress& progress) {
  std::vector<CMergeRow> rows;
  const CEntry* root = other.GetRoot();
  if (!root || !doc.GetRoot()) return rows;
  // With equal file IDs, entries are matched by ID first; an ID that hits a folder falls back to
  // the path.
  const bool sameFile = doc.GetFileId() == other.GetFileId();
  std::unordered_map<int32_t, CEntry*> byId;
  if (sameFile) {
    for (CEntry* node = doc.GetRoot(); node; node = node->GetNextInTree())
      byId[node->GetId()] = node;
  }
  std::optional<CPathIndex> byPath;  // made when first needed
  const uint64_t total = static_cast<uint64_t>(root->CountSubtree());
  uint64_t done = 0;
  for (const CEntry* node = root->GetNextInTree(root); node; node = node->GetNextInTree(root)) {
    // Cancelling returns an empty list, not the rows found so far. The check counts folders too.
    if (progress && (++done % 1024) == 0 && !progress(done, total)) return {};
    if (node->IsFolder()) continue;
    CEntry* match = nullptr;
    if (sameFile) {
      auto it = byId.find(node->GetId());
      if (it != byId.end() && !it->second->IsFolder()) match = it->second;
    }
    SecureString path;
    if (!match) {
      if (!byPath) byPath.emplace(doc, false);
      path = EntryPath(*node);
      match = byPath->Find(path.view());
    }
    bool changed = false;
    if (match) {
      try {
        changed = !SameEntry(doc, *match, *node);
      } catch (const CCMPException&) {
        changed = true;  // ApplyMerge reports it if the row is used
      }
      if (!changed) continue;
    }
    CMergeRow row;
    row.other = node;
    row.match = match;
    row.state = match ? kMergeChanged : kMergeNew;
    // The path is computed here only when an ID match skipped the lookup.
    row.path = path.empty() ? EntryPath(*node) : std::move(path);
    rows.push_back(std::move(row));
  }
  return rows;
}

CMergeResult ApplyMerge(CMainDoc& doc, const CMainDoc& other, const std::vector<CMergeRow>& rows) {
  CMergeResult result;
  // First every copy (re-encrypting may fail), then the changes.
  struct Planned {
    const CMergeRow* row;
    std::unique_ptr<CEntry> copy;
  };
  std::vector<Planned> planned;
  std::unordered_map<int32_t, int32_t> ids;  // other's entry ID -> ours
  try {
    for (const CMergeRow& row : rows) {
      if (row.operation == kMergeNothing) {
        // A row set to Nothing still maps their ID to the matched entry, so references in the
        // imported copies land on our existing entry.
        if (row.match) ids[row.other->GetId()] = row.match->GetId();
        continue;
      }
      // Overwrite without a match falls back to a plain import with a fresh ID. Overwrite with a
      // match gives the copy the matched entry's ID.
      bool overwrite = row.operation == kMergeOverwrite && row.match;
      std::unique_ptr<CEntry> copy = overwrite
                                         ? CopyForeignNode(doc, *row.other, row.match->GetId())
                                         : CopyForeignNode(doc, *row.other);
      ids[row.other->GetId()] = copy->GetId();
      planned.push_back({&row, std::move(copy)});
    }
  } catch (const CCMPException&) {
    result.ok = false;
    result.message = LoadString(xids::kCannotConvertMerge);
    return result;
  }
  // Entries of the other file that are the same in both files keep pointing
  // where they did (same file: same IDs; otherwise by path).
  if (doc.GetFileId() == other.GetFileId()) {
    // try_emplace keeps mappings already set by rows and maps each other ID of ours to itself.
    for (const CEntry* node = doc.GetRoot(); node; node = node->GetNextInTree())
      ids.try_emplace(node->GetId(), node->GetId());
  }
  // A reference to an entry without a row (the same in both files) is found
  // by that entry's path.
  std::vector<int32_t> unresolved;
  for (Planned& plan : planned) {
    for (const auto& object : plan.copy->GetDataObjects()) {
      if (auto* ref = DynamicDowncast<CRefObject>(object.get())) {
        if (!ids.count(ref->GetRefEntryId())) unresolved.push_back(ref->GetRefEntryId());
      }
    }
  }
  if (!unresolved.empty()) {
    std::unordered_map<int32_t, const CEntry*> theirs;
    for (const CEntry* node = other.GetRoot(); node; node = node->GetNextInTree())
      theirs[node->GetId()] = node;
    CPathIndex ours(doc, false);
    for (int32_t id : unresolved) {
      auto it = theirs.find(id);
      // An ID missing from the other file, or one that names a folder, stays unmapped for
      // RemapReferences.
      if (it == theirs.end() || it->second->IsFolder()) continue;
      if (CEntry* mine = ours.Find(EntryPath(*it->second).view())) ids[id] = mine->GetId();
    }
  }
  for (Planned& plan : planned) RemapReferences(*plan.copy, ids);

  std::optional<CMainDoc::CBulkChange> bulk;
  // Above kBulkInsertions, the changes run inside one CBulkChange that lives until the function
  // returns.
  if (planned.size() > kBulkInsertions) bulk.emplace(doc);
  std::optional<CPathIndex> folders;
  CTreeAppender appender(doc);
  for (Planned& plan : planned) {
    const CMergeRow& row = *plan.row;
    if (row.operation == kMergeOverwrite && row.match) {
      // Only replacements that ReplaceEntry reports as done are counted.
      if (doc.ReplaceEntry(row.match, plan.copy)) ++result.overwritten;
      continue;
    }
    // The same folder path as in the other file; missing folders are made.
    if (!folders) folders.emplace(doc, true);
    std::vector<const CEntry*> chain;
    // The chain stops below the other file's root. For an entry under Root, Web, Mail, the paths
    // "Web" and then "Web | Mail" are looked up or made.
    for (const CEntry* up = row.other->GetParent(); up && up->GetParent(); up = up->GetParent())
      chain.push_back(up);
    CEntry* parent = doc.GetRoot();
    SecureString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      SecureString name = (*it)->GetName();
      if (!path.empty()) path.append(u" | ");
      path.append(name.view());
      CEntry* folder = folders->Find(path.view());
      if (!folder) {
        folder = appender.Append(parent, doc.CreateEntry(name.view(), true));
        // New folders enter the index, so later rows reuse them instead of making duplicates.
        folders->Add(path.view(), folder);
      }
      parent = folder;
    }
    appender.Append(parent, std::move(plan.copy));
    ++result.imported;
  }
  return result;
}

}  // namespace quillock
