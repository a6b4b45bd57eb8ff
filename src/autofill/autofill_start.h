#pragma once
// Starting an AutoFill setting on a window: the confirmation, the log record
// and the script. What needs the user or the main window goes through
// IAutoFillHost, which the desktop program implements and tests fake.
#include <cstddef>
#include <optional>
#include <span>

#include "autofill/script_handler.h"
#include "autofill/window_info.h"
#include "model/records/autofill_data.h"

namespace quillock {

class CEntry;
class CMainDoc;
class CTemporaryFileList;

// One entry and one of its settings that matched a window.
struct CAutoFillCandidate {
  CEntry* entry = nullptr;
  CAutoFillData* setting = nullptr;
};

class IAutoFillHost : public IScriptUi {
 public:
  // The confirmation "Quillock found a window for the entry" (dialog "Auto
  // Fill"); "Goto Entry" is offered when allowGotoEntry. True for OK.
  virtual bool ConfirmStart(const CWindowInfo& target, CEntry& entry, bool allowGotoEntry) = 0;
  // The choice among several entries for one window; the index chosen, or
  // nothing for Cancel (and for "Goto Entry").
  virtual std::optional<std::size_t> ChooseCandidate(
      const CWindowInfo& target, std::span<const CAutoFillCandidate> candidates) = 0;
  // The action "Select entry": the main window shown, the entry selected and
  // the tree focused.
  virtual void ShowEntry(CEntry& entry) = 0;
  // After a fill: the tree display refreshed (the log may have a node now)
  // and the auto-lock countdown started again.
  virtual void AfterFill() = 0;
  // A script begins or ends; automatic locking waits meanwhile.
  virtual void ScriptRunning(bool running) { (void)running; }
  // While locked, nothing is scanned and nothing started.
  virtual bool IsLocked() const = 0;
  // The option "AutoFill".
  virtual bool IsAutoFillEnabled() const = 0;
  // Whether the main window takes input (no modal dialog of the program is
  // open): pending and delayed fills wait until it does.
  virtual bool IsMainWindowFree() const { return true; }
};

// What the fills need: the desktop, the keyboard, the host, the document and
// where SubScript files go (null: SubScript fails).
struct CAutoFillContext {
  platform::Desktop& desktop;
  platform::Keyboard& keyboard;
  IAutoFillHost& host;
  CMainDoc& doc;
  CTemporaryFileList* temporaryFiles = nullptr;
};

// Flags of StartAutoFill.
constexpr int kStartChosen = 1;  // the user already chose: no confirmation
constexpr int kStartTest = 2;    // a test from the AutoFill page: no "Goto Entry"

// The time between bringing the target to the front and the first command.
constexpr int kStartPauseMs = 300;

enum class FillResult {
  kDeclined,   // the confirmation was not answered with OK
  kLogged,     // action "Select entry": only the log record
  kCompleted,  // the script ran to its end
  kCancelled,  // the user stopped the script
  kFailed,     // the script stopped with an error
  kRefused,    // the window's owner is not a process of this user: logged
               // with the reason, nothing asked, nothing typed
};

// Starts the setting on the window: first the window's owner (a window that
// is not a process of this user's gets a log record with the reason and
// nothing else; a test from the AutoFill page also shows the reason), then
// with action "Display message then start script" the confirmation (not
// with kStartChosen), then the log record, then (actions 1 to 3) the target
// to the front, a short pause and the script. The delay of action 3 is not
// waited for here.
FillResult StartAutoFill(CAutoFillContext& context, const CAutoFillData& setting,
                         CWindowInfo& target, CEntry& entry, int flags);

}  // namespace quillock
