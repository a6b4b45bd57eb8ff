#pragma once
// The AutoFill monitor: while a password file is open and AutoFill is on, it
// watches the desktop and offers every window that an entry's settings
// describe, once, for a fill.
//
// The desktop program drives it: Scan from its idle processing (it scans at
// most once a second), OnTimer every 250 ms (starts the pending fill and the
// delayed fills that are due). A window is not listed, listed and unhandled,
// or listed and handled: a scan that finds candidates for an unhandled window
// marks it handled and makes it the pending window; a window without
// candidates becomes unhandled again. So a login window that stays open is
// offered once; it is offered again after it stopped matching for one scan,
// after it was closed and opened again, or after Reset. A matching window
// whose owner is not a process of this user is handled without an offer:
// each setting it matched gets a log record with the reason.
#include <cstdint>
#include <optional>
#include <vector>

#include "autofill/autofill_start.h"
#include "autofill/window_info.h"
#include "model/file_time.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CMainDoc;

// A fill with action "Start script after", waiting for its time.
struct CDelayAutoFill {
  FileTime due = 0;  // UTC
  int32_t entryId = 0;
  WindowHandle window = platform::kNoWindow;
  SecureString settingName;
};

// Raised while a fill is being started and while a finder tool is dragged:
// meanwhile nothing is scanned and nothing started. One counter for the
// whole program.
int AutoFillSuspensionCount();
class CAutoFillSuspension {
 public:
  CAutoFillSuspension();
  ~CAutoFillSuspension();
  CAutoFillSuspension(const CAutoFillSuspension&) = delete;
  CAutoFillSuspension& operator=(const CAutoFillSuspension&) = delete;
};

class CAutoFillMonitor {
 public:
  static constexpr int64_t kScanIntervalMs = 1000;

  // temporaryFiles: where SubScript writes its files (may be null).
  CAutoFillMonitor(platform::Desktop& desktop, platform::Keyboard& keyboard, IAutoFillHost& host,
                   CTemporaryFileList* temporaryFiles = nullptr);

  // The open document (null: none); a new one starts afresh.
  void SetDocument(CMainDoc* doc);
  CMainDoc* Document() const { return m_doc; }

  // One scan, when allowed (a document, not locked, not busy, AutoFill on,
  // not suspended) and at least a second after the last one. nowMs: a clock
  // in milliseconds. True when it scanned.
  bool Scan(int64_t nowMs);
  // Timer step: the pending fill, then the delayed fills that are due; both
  // wait while the main window does not take input.
  void OnTimer(FileTime nowUtc = NowFileTime());
  void StartPendingFill();
  void RunDueDelayedFills(FileTime nowUtc = NowFileTime());
  // "Reset AutoFill": the window list is emptied, so the next scan sees
  // every window as new.
  void Reset();

  // Starts one setting on a window (flags: kStartChosen, kStartTest).
  FillResult Start(const CAutoFillData& setting, CWindowInfo& target, CEntry& entry, int flags);

  const CWindowInfoArray& Windows() const { return m_windows; }
  WindowHandle PendingWindow() const { return m_pending; }
  const std::vector<CAutoFillCandidate>& Candidates() const { return m_candidates; }
  const std::vector<CDelayAutoFill>& DelayedFills() const { return m_delayed; }
  bool IsBusy() const { return m_busy; }

 private:
  struct Prepared;
  // A matching entry's setting, by the entry's identifier.
  struct Pending {
    int32_t entryId;
    const CAutoFillData* setting;
  };
  std::vector<Prepared> PrepareSettings() const;
  // The candidates of the pending window that still exist in the document.
  std::vector<CAutoFillCandidate> LiveCandidates() const;
  void Act(const CAutoFillCandidate& chosen, CWindowInfo& target, bool choiceMade);
  // A log record with the reason for every setting the refused window
  // matched.
  void LogRefusal(const std::vector<Pending>& found, std::u16string_view reason);

  platform::Desktop& m_desktop;
  platform::Keyboard& m_keyboard;
  IAutoFillHost& m_host;
  CTemporaryFileList* m_temporaryFiles;
  CMainDoc* m_doc = nullptr;

  CWindowInfoArray m_windows;
  // The candidates of the pending window: entries by identifier and their
  // settings (checked against the document again before they are used).
  std::vector<Pending> m_pendingCandidates;
  std::vector<CAutoFillCandidate> m_candidates;
  WindowHandle m_pending = platform::kNoWindow;
  bool m_busy = false;
  std::optional<int64_t> m_lastScan;
  std::vector<CDelayAutoFill> m_delayed;
};

}  // namespace quillock
