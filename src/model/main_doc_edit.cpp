// CMainDoc: editing entries and their data objects.
#include <algorithm>

#include "framework/format.h"
#include "model/main_doc.h"
#include "model/ref_object.h"
#include "model/string_ids.h"

namespace quillock {

namespace {

// The position of object in the entry's list; -1 when it holds no such object.
int PositionOf(const CEntry& entry, const CDataObject& object) {
  // Entries are compared by address, so this finds this very object and not one with equal
  // contents.
  const CDataObjects& objects = entry.GetDataObjects();
  const auto it = std::find_if(objects.begin(), objects.end(),
                               [&object](const auto& owned) { return owned.get() == &object; });
  // The distance from begin is the zero-based index, so the third object of the list gives 2.
  return it == objects.end() ? -1 : static_cast<int>(it - objects.begin());
}

// The entry whose value an action of `object` acts on: a reference acts on
// its target.
CEntry& ValueEntry(CEntry& holder, CDataObject& object) {
  // A reference whose target does not resolve falls through, so the action then acts on the holder
  // itself.
  if (auto* reference = DynamicDowncast<CRefObject>(&object)) {
    if (CEntry* target = reference->ResolveEntry()) return *target;
  }
  return holder;
}

}  // namespace

// Climbs the parent links to the top. The entry counts as this document's only when that top is
// m_root, so a detached entry or one of another document is reported as outside.
bool CMainDoc::InThisTree(const CEntry& node) const {
  const CEntry* top = &node;
  while (top->GetParent()) top = top->GetParent();
  return top == m_root.get();
}

// The rename notice, when there is one, comes before the contents notice. FollowQuickAccess runs
// without children because only this node's contents were replaced.
void CMainDoc::AnnounceContents(CEntry& node, bool renamed) {
  if (renamed) AnnounceTree([&node](IMainDocListener& l) { l.OnEntryRenamed(node); });
  AnnounceTree([&node](IMainDocListener& l) { l.OnDataObjectsChanged(node); });
  SetModifiedFlag();
  FollowQuickAccess(node, false);
}

void CMainDoc::EntryChanged(CEntry& entry) {
  // Touch runs even for an entry outside this tree. The notices, the modified flag and the
  // quick-access check follow only through DataObjectsChanged, for entries inside it.
  entry.Touch();
  if (InThisTree(entry)) DataObjectsChanged(entry);
}

bool CMainDoc::ApplyActionResult(CEntry& holder, CDataObject& object, int32_t result,
                                 std::unique_ptr<CDataObject> keptCopy, std::u16string_view today) {
  // Both the value entry and the position are taken before the list changes. The position drives
  // the delete or the insert, and the value entry drives the expiry.
  CEntry& valueEntry = ValueEntry(holder, object);
  // This is -1 when the holder does not hold the object. Then neither the delete nor the kept copy
  // happens, but the value bits below still apply.
  const int position = PositionOf(holder, object);
  bool holderChanged = false;
  // When both bits are set, deletion wins: the else-if then skips the kept copy.
  if ((result & kActionResultDeleteObject) && position >= 0) {
    // The object goes: nothing of it is used after this.
    holder.TakeDataObject(position);
    holderChanged = true;
  } else if ((result & kActionResultKeepCopy) && keptCopy && position >= 0) {
    // The old value stays right after the object, labelled with the date
    // until which it was valid.
    const SecureString label = keptCopy->GetLabel();
    // The kept copy's label gets the kKeptCopyTill text appended, with today put in for %s.
    keptCopy->SetLabel(std::u16string(label.view()) + FormText(ids::kKeptCopyTill, "%s", today));
    keptCopy->SetOptionWord(keptCopy->GetOptionWord() | kOptionKeptCopy);
    keptCopy->ClearTransient();
    // Place is used rather than InsertDataObject: it sets the key object and lookup without
    // announcing, so the holder is announced once, below.
    Place(holder, std::move(keptCopy), position + 1);
    holderChanged = true;
  }
  bool valueChanged = (result & kActionResultValueChanged) != 0;
  // The expiry is restarted only for an entry with an expiry period. A period of 0 leaves both the
  // date and valueChanged as they were.
  if ((result & kActionResultRestartExpiry) && valueEntry.GetExpiryPeriod() != 0) {
    valueEntry.UpdateExpiryDate();
    valueChanged = true;
  }
  if (holderChanged) EntryChanged(holder);
  // When the value entry is the holder and the holder was already announced, that one call covers
  // both. A reference's separate target gets its own call.
  if (valueChanged && !(holderChanged && &valueEntry == &holder)) EntryChanged(valueEntry);
  return holderChanged || valueChanged;
}

void CMainDoc::StoreEditedEntry(CEntry& entry, CEntry& edited) {
  if (&entry == &edited) return;
  // The rename is judged before TakeEditedContents replaces the entry's contents, name included.
  const bool renamed = entry.GetNameBytes() != edited.GetNameBytes();
  entry.TakeEditedContents(edited);
  // An entry outside this tree takes the contents but gets no key object attached and no notices.
  if (!InThisTree(entry)) return;
  entry.AttachKeyObject(m_key.get());
  AnnounceContents(entry, renamed);
}

CDataObject* CMainDoc::Place(CEntry& entry, std::unique_ptr<CDataObject> object, int position) {
  // A null object is refused with null. An object that already has a key object keeps it.
  if (!object) return nullptr;
  if (!object->GetKeyObject()) object->SetKeyObject(m_key.get());
  // A reference of this document looks its target up here.
  if (auto* reference = DynamicDowncast<CRefObject>(object.get())) reference->SetLookup(this);
  return entry.InsertDataObject(std::move(object), position);
}

CDataObject* CMainDoc::InsertDataObject(CEntry& entry, std::unique_ptr<CDataObject> object,
                                        int position) {
  // EntryChanged runs only when the entry accepted the object, so a refused insert announces
  // nothing.
  CDataObject* inserted = Place(entry, std::move(object), position);
  if (inserted) EntryChanged(entry);
  return inserted;
}

bool CMainDoc::DeleteDataObject(CEntry& entry, int position) {
  // When the take fails, the entry is left as it was and nothing is announced.
  if (!entry.TakeDataObject(position)) return false;
  EntryChanged(entry);
  return true;
}

bool CMainDoc::MoveDataObject(CEntry& entry, int from, int to) {
  if (!entry.MoveDataObject(from, to)) return false;
  EntryChanged(entry);
  return true;
}

CDataObject* CMainDoc::ConvertDataObject(CEntry& entry, int position, int32_t kind) {
  CDataObject* object = entry.ConvertDataObject(position, kind);
  if (!object) return nullptr;
  // The converted object is a new object, so a reference gets this document as its lookup, as
  // Place does on insert.
  if (auto* reference = DynamicDowncast<CRefObject>(object)) reference->SetLookup(this);
  EntryChanged(entry);
  return object;
}

bool CMainDoc::CanTransferDataObject(const CEntry& source, int32_t objectId, const CEntry& target,
                                     bool copy) {
  // A transfer within one entry, or from or to a folder, is refused. The object's own copy or move
  // permission decides the rest.
  if (&source == &target || source.IsFolder() || target.IsFolder()) return false;
  const CDataObject* object = source.FindDataObject(objectId);
  return object && (copy ? object->CanCopyToEntry() : object->CanMoveToEntry());
}

CDataObject* CMainDoc::TransferDataObject(CEntry& source, int32_t objectId, CEntry& target,
                                          bool copy) {
  if (!CanTransferDataObject(source, objectId, target, copy)) return nullptr;
  int32_t position = -1;
  const CDataObject* object = source.FindDataObject(objectId, &position);
  // The clone gets id 0 and this document's key object, so it goes in as a new object of the
  // target.
  std::unique_ptr<CDataObject> duplicate = object->Clone();
  duplicate->SetId(0);
  duplicate->SetKeyObject(m_key.get());
  CDataObject* placed = InsertDataObject(target, std::move(duplicate));
  // A move deletes the source object only after the copy is placed, at the position FindDataObject
  // reported.
  if (!copy) DeleteDataObject(source, position);
  return placed;
}

}  // namespace quillock
