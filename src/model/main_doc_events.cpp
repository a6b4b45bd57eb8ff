// CMainDoc: listeners and bulk changes.
#include <algorithm>

#include "model/data_object.h"
#include "model/entry.h"
#include "model/main_doc.h"

namespace quillock {

void CMainDoc::AddListener(IMainDocListener* listener) {
  // A null or already present listener is ignored, so each listener hears each announcement at
  // most once.
  if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
    return;
  m_listeners.push_back(listener);
}

void CMainDoc::RemoveListener(IMainDocListener* listener) {
  const auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (it == m_listeners.end()) return;
  // While the list is being told, the place stays (and is skipped).
  if (m_announcing > 0)
    *it = nullptr;
  else
    m_listeners.erase(it);
}

void CMainDoc::BeginBulkChange() {
  // Bulk changes nest; only the matching outermost EndBulkChange flushes what was collected.
  ++m_bulkDepth;
}

void CMainDoc::EndBulkChange() {
  // An End with no Begin (depth already 0) is ignored, and inner Ends only count down.
  if (m_bulkDepth == 0 || --m_bulkDepth > 0) return;
  if (m_bulkQuickAccess) {
    m_bulkQuickAccess = false;
    // Quick access is rebuilt before any listener hears of the change, so listeners see the new
    // list. A locked key skips the rebuild.
    if (!IsKeyLocked()) RebuildQuickAccess();
  }
  // The pending state is copied and reset before any listener is called, so the next bulk change
  // starts empty even if an announcement throws.
  const bool tree = m_bulkTree;
  const uint32_t parts = m_bulkParts;
  const bool modified = m_bulkModified;
  m_bulkTree = false;
  m_bulkParts = 0;
  m_bulkModified = false;
  // A tree replacement stands for every part, so the part bits are dropped then.
  if (tree) {
    Announce([](IMainDocListener& l) { l.OnTreeReplaced(); });
  } else {
    // Each set bit is the CDocPart with that value, told in ascending order. For example, parts
    // 0b10010 tells SearchResult (1), then QuickAccess (4).
    for (uint32_t bit = 0; bit < 32; ++bit) {
      if (!(parts & (1u << bit))) continue;
      const auto part = static_cast<CDocPart>(bit);
      Announce([part](IMainDocListener& l) { l.OnPartChanged(part); });
    }
  }
  if (modified) AnnounceModified();
}

void CMainDoc::FollowQuickAccess(const CEntry& changed, bool withChildren) {
  // A change matters to quick access when the node holds an object with quick-access text, or when
  // an existing quick-access item names its id.
  auto concerns = [this](const CEntry& node) {
    for (const auto& object : node.GetDataObjects()) {
      if (object->HasQuickAccessText()) return true;
    }
    for (const auto& item : m_quickAccess) {
      if (item->GetEntryId() == node.GetId()) return true;
    }
    return false;
  };
  bool relevant = concerns(changed);
  if (withChildren) {
    // Only the subtree below changed is tried, and the walk stops at the first node that matters.
    for (const CEntry* node = changed.GetFirstChild(); node && !relevant;
         node = node->GetNextInTree(&changed))
      relevant = concerns(*node);
  }
  if (!relevant) return;
  if (m_bulkDepth > 0) {
    // Inside a bulk change, the rebuild waits for EndBulkChange.
    m_bulkQuickAccess = true;
    return;
  }
  // A locked document cannot read the texts; the next rebuild catches up.
  if (!IsKeyLocked()) RebuildQuickAccess();
}

void CMainDoc::PartChanged(CDocPart part) {
  if (m_bulkDepth > 0) {
    // The bit number is the enumerator's value, so SyncRecords sets bit 6, within the 32 bits
    // EndBulkChange tests.
    m_bulkParts |= 1u << static_cast<uint32_t>(part);
    return;
  }
  Announce([part](IMainDocListener& l) { l.OnPartChanged(part); });
}

void CMainDoc::AnnounceTreeReplaced() {
  AnnounceTree([](IMainDocListener& l) { l.OnTreeReplaced(); });
}

void CMainDoc::AnnounceModified() {
  if (m_bulkDepth > 0) {
    m_bulkModified = true;
    return;
  }
  // The value is read at announce time. A deferred notice sends whatever m_modified holds when the
  // bulk change ends.
  const bool modified = m_modified;
  Announce([modified](IMainDocListener& l) { l.OnModifiedChanged(modified); });
}

}  // namespace quillock
