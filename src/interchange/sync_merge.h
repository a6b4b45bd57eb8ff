#pragma once
// Merging two versions of one entry during synchronisation: the main file's
// version and the mobile copy's, both under the main file's key object.
#include <string>

namespace quillock {

class CEntry;
class CTANList;

// String-table numbers of the merge texts.
namespace sync_ids {
constexpr uint32_t kAddingObject = 20265;          // "Adding object \"%1\"\n"
constexpr uint32_t kRejectingPromptOwn = 20266;    // "Rejecting prompt \"%1\"\n" (copy wins)
constexpr uint32_t kRejectingPromptCopy = 20267;   // "Rejecting prompt \"%1\"\n" (main wins)
constexpr uint32_t kRejectingDisplay = 20268;      // "Rejecting display setting for \"%1\"\n"
constexpr uint32_t kRejectingQuickAccess = 20269;  // "Rejecting quick access name \"%1\"\n"
constexpr uint32_t kDuplicatingObject = 20270;     // "Duplicating object \"%1\"\n"
constexpr uint32_t kAddingAutoFill = 20271;        // "Adding AutoFill settings \"%1\"\n"
constexpr uint32_t kDeleteMessageHint = 20272;     // "Delete this message when you have ..."
constexpr uint32_t kSyncMessageLabel = 20287;      // "Synchronization Message"
constexpr uint32_t kMergingTANList = 20293;        // "Merging TAN list \"%1\"\n"
}  // namespace sync_ids

// The data-object ID of an entry's synchronisation message.
constexpr int32_t kSyncMessageId = -1;

// True when two TAN lists can be merged: the same number of TANs and no
// position where both hold different TANs that are both used.
bool CanMergeTANLists(const CTANList& main, const CTANList& copy);
// Every position where the lists differ, the main TAN is unused and the
// copy's is used takes the copy's TAN (value and use).
void MergeTANLists(CTANList& main, const CTANList& copy);

// Merges copy into main (both entries of the same ID; copy's values must be
// under main's key object): data objects matched by their object number,
// prompts, display settings and quick-access names decided by the newer
// version (ties favour main), conflicting objects kept twice, TAN lists
// merged, AutoFill settings added. When anything was decided, main gets (or
// renews) its synchronisation message listing the decisions. Returns the
// merge text (empty when the versions had nothing to merge).
std::u16string MergeEntryVersions(CEntry& main, const CEntry& copy);

}  // namespace quillock
