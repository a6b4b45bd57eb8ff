/*
 * Copies the whole tree of another opened password file below the builder's target, walking in
 * tree order so that a node's parent is handled before the node itself. A map links each source
 * folder to its builder folder, and every copy gets a new ID recorded in newIds. References in the
 * copied entries are remapped only once all copies exist. A memory allowance derived from the
 * source size bounds the copy, and a conversion or limit error fails the whole import.
 */
#include "interchange/kvault_import.h"

#include <unordered_map>
#include <vector>

#include "framework/format.h"
#include "framework/string_table.h"
#include "interchange/entry_transfer.h"
#include "interchange/import_limits.h"
#include "interchange/interchange_ids.h"

namespace quillock {

namespace {

// What the copy is measured against: the size of the other password file; for
// a document without a file (made in memory), what its copy is charged.
uint64_t SourceSize(const CMainDoc& other, const CEntry& root) {
  // A size of zero falls through to an estimate. The estimate adds one node cost, plus one object
  // cost per data object, for every node below the root.
  if (const uint64_t bytes = ImportSourceSize(other.GetPath())) return bytes;
  uint64_t cost = 0;
  for (const CEntry* node = root.GetNextInTree(&root); node; node = node->GetNextInTree(&root)) {
    cost += CImportBuilder::kNodeCost + CImportBuilder::kObjectCost * node->GetDataObjects().size();
  }
  return cost;
}

}  // namespace

CImportResult ImportPasswordFile(const CMainDoc& other, CImportBuilder& builder,
                                 const ImportProgress& progress) {
  const CEntry* root = other.GetRoot();
  // A document without a root returns a default-constructed result and copies nothing.
  if (!root) return {};
  CMainDoc& doc = builder.Document();
  std::unordered_map<const CEntry*, CImportBuilder::Folder> folders;
  folders[root] = CImportBuilder::Target();
  std::unordered_map<int32_t, int32_t> newIds;
  std::vector<CEntry*> copies;
  const size_t total = static_cast<size_t>(root->CountSubtree());
  size_t done = 0;
  builder.SetMemoryAllowance(ImportEntriesAllowance(SourceSize(other, *root)));
  try {
    for (const CEntry* node = root->GetNextInTree(root); node; node = node->GetNextInTree(root)) {
      // The parent was reached earlier in tree order, so it is already in folders; an entry with
      // children is entered as well, further down.
      CImportBuilder::Folder parent = folders.at(node->GetParent());
      std::unique_ptr<CEntry> copy = CopyForeignNode(doc, *node);
      newIds[node->GetId()] = copy->GetId();
      if (node->IsFolder()) {
        folders[node] = builder.AddFolderNode(parent, std::move(copy));
      } else {
        copies.push_back(&builder.AddEntryNode(parent, std::move(copy)));
        // Children of an entry (not made by this program) go into its folder.
        if (node->GetFirstChild()) folders[node] = parent;
      }
      // Progress is asked every 256 nodes. With 1000 nodes, for example, it is asked at 256, 512
      // and 768, and a false answer cancels.
      if (progress && (++done % 256) == 0 && !progress(done, total))
        return CImportResult::Cancelled();
    }
  } catch (const CCMPException&) {
    return CImportResult::Failed(LoadString(xids::kCannotConvertMerge));
  } catch (const CImportLimitError& e) {
    return CImportResult::Failed(e.Message());
  }
  for (CEntry* copy : copies) RemapReferences(*copy, newIds);
  CImportResult result;
  result.entries = builder.EntryCount();
  result.folders = builder.FolderCount();
  if (!other.GetEmbeddedFiles().empty()) {
    result.notes.push_back(
        FormCount(xids::kEmbeddedSkipped, static_cast<int32_t>(other.GetEmbeddedFiles().size())));
  }
  return result;
}

}  // namespace quillock
