/*
 * Merges the copy's version of an entry into the main version when both changed. Data objects are
 * matched by ID: missing ones are added, equal ones are skipped, and objects that differ only in
 * label, visibility or quick-access text are settled by the newer modified time. TAN lists whose
 * used slots agree are combined, and any other pair is kept by inserting the copy's object after
 * the main one. Autofill settings not present are added, and a text of every step is stored in a
 * message object with a reserved ID, placed first and reused by later merges.
 */
#include "interchange/sync_merge.h"

#include "framework/format.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/tan_list.h"
#include "model/text_objects.h"

namespace quillock {
namespace {

void Append(std::u16string& text, uint32_t id, std::u16string_view argument) {
  FormTextAppend(text, id, "%s", argument);
}

// A data-object ID the entry does not use yet.
int32_t FreshObjectId(CEntry& entry) {
  // Draws IDs until one is neither 0, the reserved message ID nor already used in this entry.
  for (;;) {
    int32_t id = entry.NewDataObjectId();
    if (id != 0 && id != kSyncMessageId && !entry.FindDataObject(id)) return id;
  }
}

// The clone gets the entry's key object and a fresh ID, so it never collides with the main
// objects.
std::unique_ptr<CDataObject> CopyForEntry(const CDataObject& object, CEntry& entry) {
  std::unique_ptr<CDataObject> copy = object.Clone();
  copy->SetKeyObject(entry.GetKeyObject());
  copy->SetId(FreshObjectId(entry));
  return copy;
}

bool IsSyncMessage(const CDataObject& object) {
  return object.GetKind() == kKindMessage && object.GetId() == kSyncMessageId;
}

// An earlier message object is overwritten; a new one goes first in the entry.
void PutSyncMessage(CEntry& entry, const std::u16string& text) {
  CDataObjects& objects = entry.GetDataObjects();
  for (auto& object : objects) {
    if (IsSyncMessage(*object)) {
      static_cast<CMessageText&>(*object).SetValue(text);
      return;
    }
  }
  auto message = std::make_unique<CMessageText>();
  message->SetKeyObject(entry.GetKeyObject());
  message->SetLabel(LoadString(sync_ids::kSyncMessageLabel));
  message->SetId(kSyncMessageId);
  message->SetValue(text);
  objects.insert(objects.begin(), std::move(message));
}

// Label, display setting and quick-access text of two objects that are
// otherwise equal.
void MergeSettings(CDataObject& mainObject, const CDataObject& copyObject, bool mainNewer,
                   std::u16string& text) {
  // When the main version is newer, its label stays and the copy's label is only reported;
  // otherwise the main label is reported and replaced.
  if (mainObject.GetLabelBytes() != copyObject.GetLabelBytes()) {
    if (mainNewer) {
      Append(text, sync_ids::kRejectingPromptCopy, copyObject.GetLabel().view());
    } else {
      Append(text, sync_ids::kRejectingPromptOwn, mainObject.GetLabel().view());
      mainObject.SetLabel(copyObject.GetLabel().view());
    }
  }
  // Visibility is reported either way but taken from the copy only when the copy is newer.
  if (mainObject.IsVisible() != copyObject.IsVisible()) {
    if (!mainNewer) mainObject.SetVisible(copyObject.IsVisible());
    Append(text, sync_ids::kRejectingDisplay, mainObject.GetLabel().view());
  }
  if (mainObject.GetQuickAccessBytes() != copyObject.GetQuickAccessBytes()) {
    if (mainNewer) {
      Append(text, sync_ids::kRejectingQuickAccess, copyObject.GetQuickAccessText().view());
    } else {
      Append(text, sync_ids::kRejectingQuickAccess, mainObject.GetQuickAccessText().view());
      mainObject.SetQuickAccessText(copyObject.GetQuickAccessText().view());
    }
  }
}

}  // namespace

// Lists must have the same length, and each slot must be equal or free on one side; e.g. main
// [used X, free] and copy [used X, used Y] merge, while main [used X] and copy [used Z] do not.
bool CanMergeTANLists(const CTANList& main, const CTANList& copy) {
  const auto& a = main.GetTANs();
  const auto& b = copy.GetTANs();
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i]) && !a[i].IsFree() && !b[i].IsFree()) return false;
  }
  return true;
}

// Only free main slots take the copy's used TAN; a used main slot is never overwritten.
void MergeTANLists(CTANList& main, const CTANList& copy) {
  auto& a = main.GetTANs();
  const auto& b = copy.GetTANs();
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (!(a[i] == b[i]) && a[i].IsFree() && !b[i].IsFree()) {
      CTAN taken = b[i];
      taken.SetKeyObject(main.GetKeyObject());
      a[i] = taken;
    }
  }
}

std::u16string MergeEntryVersions(CEntry& main, const CEntry& copy) {
  // Equal modified times favour the main version.
  const bool mainNewer = main.GetModified() >= copy.GetModified();
  std::u16string text;
  for (const auto& object : copy.GetDataObjects()) {
    const CDataObject& d = *object;
    // The message of an earlier merge is renewed below, not merged.
    if (IsSyncMessage(d)) continue;
    int32_t position = -1;
    CDataObject* b = main.FindDataObject(d.GetId(), &position);
    if (!b) {
      main.GetDataObjects().push_back(CopyForEntry(d, main));
      Append(text, sync_ids::kAddingObject, d.GetLabel().view());
    } else if (b->Equals(d)) {
      continue;
    } else if (b->Equals(d, kEqualsIgnoreLabel | kEqualsIgnoreVisible | kEqualsIgnoreQuickAccess)) {
      MergeSettings(*b, d, mainNewer, text);
    } else if (b->GetKind() == kKindTANList && d.GetKind() == kKindTANList &&
               CanMergeTANLists(static_cast<const CTANList&>(*b),
                                static_cast<const CTANList&>(d))) {
      MergeTANLists(static_cast<CTANList&>(*b), static_cast<const CTANList&>(d));
      Append(text, sync_ids::kMergingTANList, d.GetLabel().view());
    } else {
      CDataObjects& objects = main.GetDataObjects();
      // position is the main object's index, so the duplicate sits right after the object it
      // conflicts with.
      objects.insert(objects.begin() + position + 1, CopyForEntry(d, main));
      Append(text, sync_ids::kDuplicatingObject, d.GetLabel().view());
    }
  }
  for (const auto& setting : copy.GetAutoFill()) {
    const SecureString name = setting->GetName();
    bool present = false;
    for (const auto& own : main.GetAutoFill()) {
      // A setting counts as present only if both the name and the whole setting match; a
      // same-named setting with other values is added alongside.
      if (own->GetName().view() == name.view() && own->Equals(*setting)) {
        present = true;
        break;
      }
    }
    if (present) continue;
    auto added = std::make_unique<CAutoFillData>();
    added->CopyFrom(*setting);
    added->SetKeyObject(main.GetKeyObject());
    main.GetAutoFill().push_back(std::move(added));
    Append(text, sync_ids::kAddingAutoFill, name.view());
  }
  // The message object is written only when something was done, with a hint appended that it may
  // be deleted.
  if (!text.empty()) {
    text += LoadString(sync_ids::kDeleteMessageHint);
    PutSyncMessage(main, text);
  }
  return text;
}

}  // namespace quillock
