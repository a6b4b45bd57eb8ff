#include "interchange/sync_copy_check.h"

#include <functional>

#include "interchange/sync_merge.h"
#include "model/text_objects.h"

namespace quillock {
namespace {

const CValueObject* AsValue(const CDataObject& object) {
  return dynamic_cast<const CValueObject*>(&object);
}

bool IsMasked(const CDataObject& object) {
  const CValueObject* value = AsValue(object);
  return value && value->IsPassword();
}

// Calls show with every encrypted text of node that is shown in plain view.
void ForEachPlainText(const CEntry& node, const std::function<void(const CCryptString&)>& show) {
  show(node.GetNameBytes());
  for (const auto& object : node.GetDataObjects()) {
    show(object->GetLabelBytes());
    show(object->GetQuickAccessBytes());
    const CValueObject* value = AsValue(*object);
    if (value && !value->IsPassword()) show(value->GetValueBytes());
  }
  for (const auto& setting : node.GetAutoFill()) show(setting->StoredScript());
}

void ForEachNode(const CMainDoc& doc, const std::function<void(const CEntry&)>& visit) {
  const CEntry* root = doc.GetRoot();
  for (const CEntry* node = root ? root->GetNextInTree() : nullptr; node;
       node = node->GetNextInTree()) {
    visit(*node);
  }
}

// The objects of an entry that take part in the comparisons: those with a
// value, without the program's own synchronisation message.
bool Compared(const CDataObject& object) {
  const CValueObject* value = AsValue(object);
  return value && !value->GetValueBytes().IsEmpty() && object.GetId() != kSyncMessageId;
}

bool SameField(const CDataObject& a, const CDataObject& b) {
  return a.Equals(b, kEqualsIgnoreVisible | kEqualsIgnoreQuickAccess);
}

}  // namespace

// The data objects of one entry by number, and the compared ones by their
// encrypted value (an entry may hold thousands of fields).
struct CFieldIndex {
  std::unordered_map<int32_t, const CDataObject*> byId;
  std::unordered_map<std::vector<uint8_t>, std::vector<const CDataObject*>, CBytesHash> byValue;

  explicit CFieldIndex(const CEntry& entry) {
    for (const auto& object : entry.GetDataObjects()) {
      byId.emplace(object->GetId(), object.get());
      if (Compared(*object))
        byValue[AsValue(*object)->GetValueBytes().Encrypted()].push_back(object.get());
    }
  }
  const CDataObject* Find(int32_t id) const {
    auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
  }
};

namespace {

// A field of copy holds exactly what another field of main held, while that
// content is no longer under its own number: renumbered or exchanged.
bool MovesFieldWithin(const CEntry& copy, const CFieldIndex& copyFields,
                      const CFieldIndex& mainFields) {
  for (const auto& object : copy.GetDataObjects()) {
    if (!Compared(*object)) continue;
    const CDataObject* own = mainFields.Find(object->GetId());
    if (own && SameField(*own, *object)) continue;
    auto sameValue = mainFields.byValue.find(AsValue(*object)->GetValueBytes().Encrypted());
    if (sameValue == mainFields.byValue.end()) continue;
    for (const CDataObject* other : sameValue->second) {
      if (other->GetId() == object->GetId() || !SameField(*other, *object)) continue;
      const CDataObject* left = copyFields.Find(other->GetId());
      if (!left || !SameField(*left, *other)) return true;
    }
  }
  return false;
}

// Two fields present in both versions exchanged their (different) labels.
bool ExchangesLabels(const CEntry& main, const CFieldIndex& copyFields) {
  std::unordered_map<std::vector<uint8_t>, std::vector<const CDataObject*>, CBytesHash> byLabel;
  for (const auto& object : main.GetDataObjects())
    byLabel[object->GetLabelBytes().Encrypted()].push_back(object.get());
  for (const auto& object : main.GetDataObjects()) {
    const CDataObject* copyA = copyFields.Find(object->GetId());
    if (!copyA || copyA->GetLabelBytes() == object->GetLabelBytes()) continue;
    auto named = byLabel.find(copyA->GetLabelBytes().Encrypted());
    if (named == byLabel.end()) continue;
    for (const CDataObject* other : named->second) {
      const CDataObject* copyB = copyFields.Find(other->GetId());
      if (copyB && copyB->GetLabelBytes() == object->GetLabelBytes()) return true;
    }
  }
  return false;
}

}  // namespace

CCopyCheck::CCopyCheck(const CMainDoc& main, const CMainDoc& copy) {
  auto collectMasked = [this](const CEntry& node) {
    for (const auto& object : node.GetDataObjects()) {
      if (!IsMasked(*object)) continue;
      const CCryptString& value = AsValue(*object)->GetValueBytes();
      if (!value.IsEmpty()) m_masked.insert(value.Encrypted());
    }
  };
  ForEachNode(main, collectMasked);
  ForEachNode(copy, collectMasked);
  // What the main file already shows is no secret the copy could give away.
  std::unordered_map<int32_t, const CEntry*> byId;
  ForEachNode(main, [&](const CEntry& node) {
    ForEachPlainText(node, [this](const CCryptString& text) { m_masked.erase(text.Encrypted()); });
    byId.emplace(node.GetId(), &node);
  });
  // The numbers of the fields that a changed entry of the copy has and its
  // main version lacks; only they are looked for in the other entries.
  ForEachNode(copy, [&](const CEntry& node) {
    auto found = byId.find(node.GetId());
    if (node.GetModified() == node.GetSynchronised() || found == byId.end()) return;
    for (const auto& object : node.GetDataObjects()) {
      if (Compared(*object) && !found->second->FindDataObject(object->GetId()))
        m_values.try_emplace(object->GetId());
    }
  });
  if (m_values.empty()) return;
  ForEachNode(main, [this](const CEntry& node) {
    for (const auto& object : node.GetDataObjects()) {
      auto wanted = m_values.find(object->GetId());
      if (wanted == m_values.end() || !Compared(*object)) continue;
      wanted->second.push_back(
          {node.GetId(), object->GetKind(), AsValue(*object)->GetValueBytes().Encrypted()});
    }
  });
}

bool CCopyCheck::ShowsMaskedValue(const CEntry& copy) const {
  bool shown = false;
  ForEachPlainText(copy, [&](const CCryptString& text) { shown = shown || IsMaskedText(text); });
  return shown;
}

bool CCopyCheck::TakesForeignObject(const CEntry& copy, const CFieldIndex& mainFields) const {
  for (const auto& object : copy.GetDataObjects()) {
    if (!Compared(*object) || mainFields.Find(object->GetId())) continue;
    auto found = m_values.find(object->GetId());
    if (found == m_values.end()) continue;
    const std::vector<uint8_t>& value = AsValue(*object)->GetValueBytes().Encrypted();
    for (const CPlacedValue& placed : found->second) {
      if (placed.entryId != copy.GetId() && placed.kind == object->GetKind() &&
          placed.value == value)
        return true;
    }
  }
  return false;
}

CopyRefusal CCopyCheck::CheckStructure(const CEntry& copy, const CEntry& main) const {
  return copy.IsFolder() != main.IsFolder() ? CopyRefusal::kFolderChanged : CopyRefusal::kNone;
}

CopyRefusal CCopyCheck::CheckChanged(const CEntry& copy, const CEntry* main,
                                     bool mainChanged) const {
  if (main) {
    if (CopyRefusal structure = CheckStructure(copy, *main); structure != CopyRefusal::kNone)
      return structure;
    const CFieldIndex copyFields(copy);
    const CFieldIndex mainFields(*main);
    for (const auto& object : copy.GetDataObjects()) {
      const CDataObject* own = mainFields.Find(object->GetId());
      if (own && own->GetKind() != object->GetKind()) return CopyRefusal::kKindChanged;
    }
    if (MovesFieldWithin(copy, copyFields, mainFields) || ExchangesLabels(*main, copyFields) ||
        (!mainChanged && TakesForeignObject(copy, mainFields)))
      return CopyRefusal::kFieldsMoved;
  }
  return ShowsMaskedValue(copy) ? CopyRefusal::kPasswordShown : CopyRefusal::kNone;
}

}  // namespace quillock
