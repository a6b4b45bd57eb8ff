/*
 * Carries the results of two editing dialogs into the document: a quick-access list edited as a
 * copy, and the file options. CopyQuickAccess makes the copy the dialog edits.
 * ApplyOrganizedQuickAccess then clears the quick-access text of each data object the edit
 * dropped, writes each kept item's menu text onto its object, and swaps the copy in as the
 * document's list before rebuilding it. ApplyFileOptions changes the document only when the edited
 * options differ.
 */
#include "model/organize.h"

#include <set>
#include <utility>

#include "framework/string_table.h"
#include "model/entry.h"
#include "model/main_doc.h"

namespace quillock {
namespace {

// Null when either the entry or its data object no longer exists, so callers skip items whose
// targets are gone.
CDataObject* FindObject(const CMainDoc& doc, int32_t entryId, int32_t objectId) {
  CEntry* entry = doc.FindEntryById(entryId);
  return entry ? entry->FindDataObject(objectId) : nullptr;
}

}  // namespace

CQuickAccessArray CopyQuickAccess(const CQuickAccessArray& list) {
  CQuickAccessArray copy;
  copy.reserve(list.size());
  for (const auto& item : list) {
    auto clone = std::make_unique<CQuickAccess>(item->GetKeyObject(), item->GetEntryId(),
                                                item->GetObjectId());
    clone->SetMenuTextBytes(item->GetMenuTextBytes());
    copy.push_back(std::move(clone));
  }
  return copy;
}

void ApplyOrganizedQuickAccess(CMainDoc& doc, const CQuickAccessArray& edited) {
  // Items are matched by the (entry id, object id) pair, because the edited list holds clones, not
  // the document's own items.
  std::set<std::pair<int32_t, int32_t>> kept;
  for (const auto& item : edited) kept.emplace(item->GetEntryId(), item->GetObjectId());
  for (const auto& item : doc.GetQuickAccess()) {
    if (kept.count({item->GetEntryId(), item->GetObjectId()})) continue;
    if (CDataObject* object = FindObject(doc, item->GetEntryId(), item->GetObjectId())) {
      object->SetQuickAccessText({});
    }
  }
  CQuickAccessArray list = CopyQuickAccess(edited);
  for (auto& item : list) {
    item->SetKeyObject(&doc.GetKeyObject());
    // The index of item in list picks its source in edited. Both have the same order and length,
    // since list was copied from edited.
    const auto& source = edited[static_cast<size_t>(&item - list.data())];
    // Once the clone's key object has changed, a source under another key object gives its menu
    // text as read through that source, and the text is set again on the clone.
    if (source->GetKeyObject() != &doc.GetKeyObject()) item->SetMenuText(source->GetMenuText());
    if (CDataObject* object = FindObject(doc, item->GetEntryId(), item->GetObjectId())) {
      object->SetQuickAccessText(item->GetMenuText());
    }
  }
  // The list is replaced first, so that RebuildQuickAccess works on the edited list.
  doc.GetQuickAccess() = std::move(list);
  doc.RebuildQuickAccess();
  doc.SetModifiedFlag();
}

bool ApplyFileOptions(CMainDoc& doc, const CFileOptions& edited) {
  // Equal options change nothing and leave the modified flag alone.
  if (doc.GetFileOptions() == edited) return false;
  doc.GetFileOptions().CopyFrom(edited);
  doc.PartChanged(CDocPart::FileOptions);
  doc.SetModifiedFlag();
  return true;
}

std::u16string CurrentFileOptionsNote() {
  return LoadString(22076);
}

}  // namespace quillock
