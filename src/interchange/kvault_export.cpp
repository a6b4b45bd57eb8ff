/*
 * Builds an unsaved document holding copies of the chosen entries. A fresh document is started
 * with the source's master key, and each entry is copied through a builder under copies of its
 * ancestor folders. References among the copies are remapped to the new IDs before the builder
 * commits.
 */
#include "interchange/kvault_export.h"

#include <unordered_map>
#include <vector>

#include "interchange/entry_transfer.h"
#include "interchange/import_builder.h"

namespace quillock {

std::unique_ptr<CMainDoc> MakeExportDocument(const CMainDoc& doc,
                                             std::span<const CEntry* const> entries) {
  CMasterKey masterKey;
  doc.GetMasterKey(masterKey);
  auto copy = std::make_unique<CMainDoc>();
  copy->OnNewDocument(masterKey, false);
  CImportBuilder builder(*copy, nullptr);
  std::unordered_map<const CEntry*, CImportBuilder::Folder> folders;
  folders[doc.GetRoot()] = CImportBuilder::Target();
  std::unordered_map<int32_t, int32_t> newIds;
  std::vector<CEntry*> copies;
  std::vector<const CEntry*> chain;
  for (const CEntry* entry : entries) {
    // The folders above the entry, made once each, in the same order.
    chain.clear();
    // Climbing stops at a folder already made, and the root is mapped to the target beforehand. An
    // ancestor shared by several entries is therefore copied only once.
    for (const CEntry* up = entry->GetParent(); up && !folders.count(up); up = up->GetParent())
      chain.push_back(up);
    // Folders are made outermost first, so folders.at always finds the parent of each one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const CEntry* folder = *it;
      folders[folder] =
          builder.AddFolderNode(folders.at(folder->GetParent()), CopyForeignNode(*copy, *folder));
    }
    std::unique_ptr<CEntry> node = CopyForeignNode(*copy, *entry);
    newIds[entry->GetId()] = node->GetId();
    copies.push_back(&builder.AddEntryNode(folders.at(entry->GetParent()), std::move(node)));
  }
  // Remapping waits until every entry has its new ID, because a reference may point at an entry
  // copied later.
  for (CEntry* node : copies) RemapReferences(*node, newIds);
  builder.Commit();
  return copy;
}

}  // namespace quillock
