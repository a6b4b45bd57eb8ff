/*
 * Copies nodes of another document into doc, re-encrypting protected values only when the source
 * key differs from doc's key, and points references at doc or at the copies of their targets.
 */
#include "interchange/entry_transfer.h"

#include "model/ref_object.h"

namespace quillock {

bool SameKey(const CCryptObject& a, const CCryptObject& b) {
  // The same object matches at once; otherwise type, salt, cipher presence and verification block
  // must all be equal.
  return &a == &b ||
         (a.GetType() == b.GetType() && a.GetSalt() == b.GetSalt() &&
          a.HasCipher() == b.HasCipher() && a.VerificationBlock() == b.VerificationBlock());
}

std::unique_ptr<CEntry> CopyForeignNode(CMainDoc& doc, const CEntry& source,
                                        std::optional<int32_t> keepId) {
  std::unique_ptr<CEntry> copy =
      keepId ? std::make_unique<CEntry>(doc.GetRows()) : doc.CreateEntry(source.IsFolder());
  int32_t id = keepId ? *keepId : copy->GetId();
  copy->CopyContents(source);
  copy->SetId(id);
  copy->SetSynchronised(0);
  CCryptObject& key = doc.GetKeyObject();
  const CCryptObject* from = source.GetKeyObject();
  // A source without a key object, or with the same key, is not re-keyed.
  if (from && !SameKey(*from, key)) copy->ReKey(key);
  copy->AttachKeyObject(&key);
  for (auto& object : copy->GetDataObjects()) {
    if (auto* ref = DynamicDowncast<CRefObject>(object.get())) ref->SetLookup(&doc);
  }
  return copy;
}

// References to entries that are not keys of ids stay as they are, and the referenced object ID is
// kept.
void RemapReferences(CEntry& entry, const std::unordered_map<int32_t, int32_t>& ids) {
  for (auto& object : entry.GetDataObjects()) {
    auto* ref = DynamicDowncast<CRefObject>(object.get());
    if (!ref) continue;
    auto it = ids.find(ref->GetRefEntryId());
    if (it != ids.end()) ref->SetReference(it->second, ref->GetRefObjectId());
  }
}

}  // namespace quillock
