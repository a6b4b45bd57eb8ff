#pragma once
// Bringing nodes of another document into a document: copies re-encrypted
// under the receiving document's key, with references that look up entries in
// the receiving document.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "model/main_doc.h"

namespace quillock {

// True when both key objects encrypt every value to the same bytes (same
// cipher, salt and key: equal verification blocks).
bool SameKey(const CCryptObject& a, const CCryptObject& b);

// A copy of source's contents (not its links) made by doc: a fresh ID (or
// keepId), synchronised time 0, every protected value re-encrypted under
// doc's key. CCMPException when a value does not survive re-encryption.
std::unique_ptr<CEntry> CopyForeignNode(CMainDoc& doc, const CEntry& source,
                                        std::optional<int32_t> keepId = std::nullopt);

// Points the references of entry whose target entry is a key of ids at the
// mapped entry (the copy of the target in this document).
void RemapReferences(CEntry& entry, const std::unordered_map<int32_t, int32_t>& ids);

}  // namespace quillock
