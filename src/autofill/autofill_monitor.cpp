/*
 * Watches the desktop's windows and starts auto-fill for windows that match an entry's settings.
 * Scan is throttled and runs the decrypted settings against each listed window. It records the
 * first newly matched window as pending, together with its candidates. OnTimer later checks those
 * candidates against the current document again, asks the host to choose when there are several,
 * and then shows the entry, queues a delayed fill or fills at once. While a fill runs, m_busy and
 * the process-wide suspension count block both scans and other fills.
 */
#include "autofill/autofill_monitor.h"

#include <algorithm>

#include "autofill/window_match.h"
#include "autofill/window_owner_check.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "platform/desktop_operation.h"

namespace quillock {
namespace {

// A global count rather than a member, so any live CAutoFillSuspension pauses scans and pending
// fills in every monitor.
int g_suspension = 0;

// Sets a flag for as long as it lives.
class FlagScope {
 public:
  // The destructor clears the flag instead of restoring it, so it is only taken on a flag that is
  // false. Every caller here checks m_busy first.
  explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~FlagScope() { m_flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

int AutoFillSuspensionCount() {
  return g_suspension;
}

CAutoFillSuspension::CAutoFillSuspension() {
  ++g_suspension;
}

CAutoFillSuspension::~CAutoFillSuspension() {
  --g_suspension;
}

// A setting whose criteria are decrypted for one scan.
struct CAutoFillMonitor::Prepared {
  CEntry* entry;
  CAutoFillData* setting;
  CMatchCriteria criteria;
};

CAutoFillMonitor::CAutoFillMonitor(platform::Desktop& desktop, platform::Keyboard& keyboard,
                                   IAutoFillHost& host, CTemporaryFileList* temporaryFiles)
    : m_desktop(desktop),
      m_keyboard(keyboard),
      m_host(host),
      m_temporaryFiles(temporaryFiles),
      m_windows(desktop) {}

// Clears every piece of per-document state, so no window, candidate or delayed fill from the old
// document survives. Resetting m_lastScan lets the next Scan run without waiting for the interval.
void CAutoFillMonitor::SetDocument(CMainDoc* doc) {
  m_doc = doc;
  m_windows.RemoveAll();
  m_pendingCandidates.clear();
  m_candidates.clear();
  m_pending = platform::kNoWindow;
  m_delayed.clear();
  m_lastScan.reset();
}

// Walks the tree from the root's first child, so the root itself is never matched. Folders are
// skipped, and only settings whose criteria can match are kept. A null root gives an empty list.
std::vector<CAutoFillMonitor::Prepared> CAutoFillMonitor::PrepareSettings() const {
  std::vector<Prepared> prepared;
  CEntry* root = m_doc->GetRoot();
  if (root == nullptr) return prepared;
  for (CEntry* entry = root->GetFirstChild(); entry != nullptr; entry = entry->GetNextInTree()) {
    if (entry->IsFolder()) continue;
    for (const auto& setting : entry->GetAutoFill()) {
      CMatchCriteria criteria(*setting);
      if (criteria.CanMatch()) prepared.push_back({entry, setting.get(), std::move(criteria)});
    }
  }
  return prepared;
}

// Returns false when nothing was scanned: no document, locked, busy, disabled, suspended, or
// called again within kScanIntervalMs of the last scan. A skipped call does not move m_lastScan.
bool CAutoFillMonitor::Scan(int64_t nowMs) {
  if (m_doc == nullptr || m_host.IsLocked() || m_busy || !m_host.IsAutoFillEnabled() ||
      AutoFillSuspensionCount() > 0) {
    return false;
  }
  if (m_lastScan && nowMs - *m_lastScan < kScanIntervalMs) return false;
  m_lastScan = nowMs;
  // The whole scan waits for other programs only briefly (no stall of the
  // main window); windows it could not look at fully keep their state.
  platform::DesktopOperation operation(m_desktop);
  m_windows.RefreshWindowList();
  // An empty window list still counts as a scan, so the interval applies from now.
  if (m_windows.empty()) return true;

  const std::vector<Prepared> settings = PrepareSettings();
  // The computer name is asked for at most once per scan, and only when some setting matches on
  // it.
  const bool needsComputer = std::any_of(settings.begin(), settings.end(), [](const Prepared& p) {
    return p.criteria.UsesComputerName();
  });
  const std::u16string computer = needsComputer ? m_desktop.ComputerName() : std::u16string();
  std::vector<Pending> found;
  for (std::size_t i = 0; i < m_windows.size(); ++i) {
    CWindowInfo& window = m_windows[i];
    platform::DesktopOperation windowStep(m_desktop);
    found.clear();
    for (const Prepared& p : settings) {
      if (!p.criteria.Matches(window, computer)) continue;
      if (!p.setting->m_controls.empty() &&
          !ControlChecksPass(*p.setting, m_desktop, window.GetWindow())) {
        continue;
      }
      found.push_back({p.entry->GetId(), p.setting});
    }
    // A window whose controls could not all be read (its program did not
    // answer, or the scan's time ran out) is neither offered nor given up (a
    // filled window would be offered again): the next scan looks again.
    if (windowStep.CutShort()) continue;
    // The handled flag clears only when a window matches nothing. A window that keeps matching is
    // offered once, not on every scan.
    if (found.empty()) {
      window.SetHandled(false);
    } else if (!window.IsHandled()) {
      window.SetHandled(true);
      // Another user's window, or one whose owner is not known, is never
      // offered: the log tells which settings it matched and why not.
      if (const uint32_t refusal = OwnerRefusal(m_desktop, window.GetWindow())) {
        LogRefusal(found, LoadString(refusal));
        continue;
      }
      // Only the first newly matched window is taken, and the scan stops there. A later scan that
      // finds another window replaces a pending one that has not been started.
      m_pending = window.GetWindow();
      m_pendingCandidates = found;
      m_candidates = LiveCandidates();
      return true;
    }
  }
  return true;
}

void CAutoFillMonitor::LogRefusal(const std::vector<Pending>& found, std::u16string_view reason) {
  for (const Pending& match : found) {
    if (CEntry* entry = m_doc->FindEntryById(match.entryId))
      m_doc->AddAutoFillRefusal(*match.setting, *entry, reason);
  }
}

// Candidates are found again by entry id and by pointer identity within that entry's current
// settings. A deleted entry, an entry that is now a folder, or a removed setting drops out.
std::vector<CAutoFillCandidate> CAutoFillMonitor::LiveCandidates() const {
  std::vector<CAutoFillCandidate> live;
  if (m_doc == nullptr) return live;
  for (const Pending& pending : m_pendingCandidates) {
    CEntry* entry = m_doc->FindEntryById(pending.entryId);
    if (entry == nullptr || entry->IsFolder()) continue;
    const auto& settings = entry->GetAutoFill();
    auto it = std::find_if(settings.begin(), settings.end(),
                           [&](const auto& setting) { return setting.get() == pending.setting; });
    if (it != settings.end()) live.push_back({entry, it->get()});
  }
  return live;
}

// The pending fill runs before the delayed fills, and neither runs while the main window is not
// free.
void CAutoFillMonitor::OnTimer(FileTime nowUtc) {
  if (m_busy || !m_host.IsMainWindowFree()) return;
  StartPendingFill();
  RunDueDelayedFills(nowUtc);
}

void CAutoFillMonitor::StartPendingFill() {
  if (m_busy || m_host.IsLocked() || AutoFillSuspensionCount() > 0) return;
  // m_pending is taken and cleared before the candidates are checked, so a window is tried at most
  // once. A lock or suspension seen above leaves it pending instead.
  const WindowHandle window = m_pending;
  m_pending = platform::kNoWindow;
  if (window == platform::kNoWindow) return;
  // The document may have changed since the scan: only what is still there.
  const std::vector<CAutoFillCandidate> candidates = LiveCandidates();
  m_pendingCandidates.clear();
  m_candidates.clear();
  if (candidates.empty()) return;

  // Busy and suspended for the whole fill, including the host's chooser, so neither Scan nor the
  // timer starts another fill meanwhile.
  FlagScope busy(m_busy);
  CAutoFillSuspension suspended;
  auto [listed, index] = m_windows.Find(window);
  if (listed == nullptr || !m_desktop.IsWindow(window)) return;
  // A copy: the list may be reset while dialogs are open.
  CWindowInfo target = *listed;
  if (candidates.size() == 1) {
    Act(candidates.front(), target, false);
    return;
  }
  const std::optional<std::size_t> choice = m_host.ChooseCandidate(target, candidates);
  // A cancelled choice, or an index past the end, fills nothing.
  if (!choice || *choice >= candidates.size()) return;
  Act(candidates[*choice], target, true);
}

void CAutoFillMonitor::Act(const CAutoFillCandidate& chosen, CWindowInfo& target, bool choiceMade) {
  switch (chosen.setting->m_action) {
    case kAFSelectEntry:
      m_host.ShowEntry(*chosen.entry);
      break;
    // Only the entry id and the setting's name are queued, not pointers, so a delayed fill whose
    // entry or setting has gone is dropped later. With m_delay 5, the fill is due 5 ×
    // kFileTimeTicksPerSecond ticks from now.
    case kAFStartScriptAfter: {
      const SecureString name = chosen.setting->GetName();
      m_delayed.push_back(
          {NowFileTime() + FileTime{chosen.setting->m_delay} * kFileTimeTicksPerSecond,
           chosen.entry->GetId(), target.GetWindow(), name});
      break;
    }
    default:
      Start(*chosen.setting, target, *chosen.entry, choiceMade ? kStartChosen : 0);
      m_host.AfterFill();
      break;
  }
}

// Due fills are moved out of m_delayed before any runs; a fill is due once nowUtc >= due. A fill
// skipped below because of a lock, a missing entry, a missing setting or a closed window is not
// queued again.
void CAutoFillMonitor::RunDueDelayedFills(FileTime nowUtc) {
  if (m_busy) return;
  std::vector<CDelayAutoFill> due;
  for (auto it = m_delayed.begin(); it != m_delayed.end();) {
    if (nowUtc >= it->due) {
      due.push_back(std::move(*it));
      it = m_delayed.erase(it);
    } else {
      ++it;
    }
  }
  for (const CDelayAutoFill& fill : due) {
    if (m_doc == nullptr || m_host.IsLocked()) continue;
    CEntry* entry = m_doc->FindEntryById(fill.entryId);
    if (entry == nullptr || entry->IsFolder()) continue;
    // The window must still be there; it is not matched again.
    CWindowInfo target(m_desktop, fill.window);
    if (!target.Refresh(fill.window)) continue;
    const CAutoFillData* setting =
        FindAutoFillByName(entry->GetAutoFill(), fill.settingName.view());
    if (setting == nullptr) continue;
    // Busy and suspension are held for each fill in turn, so each ends before the next starts.
    FlagScope busy(m_busy);
    CAutoFillSuspension suspended;
    Start(*setting, target, *entry, kStartChosen);
    m_host.AfterFill();
  }
}

// Only the window list is cleared; a pending fill and the delayed fills stay.
void CAutoFillMonitor::Reset() {
  m_windows.RemoveAll();
}

// Needs a document: both callers reach here only with m_doc set.
FillResult CAutoFillMonitor::Start(const CAutoFillData& setting, CWindowInfo& target, CEntry& entry,
                                   int flags) {
  CAutoFillContext context{m_desktop, m_keyboard, m_host, *m_doc, m_temporaryFiles};
  return StartAutoFill(context, setting, target, entry, flags);
}

}  // namespace quillock
