/*
 * Starts one AutoFill setting on a target window in a fixed order. First the owner check, which
 * logs a refusal before anything is asked; then the confirmation; then the log record, written
 * only after the confirmation. Only the script actions go on to bring the window forward, pause
 * and run the script. ScriptRunningScope reports a running script from just before the target
 * comes to the front until StartAutoFill returns, whichever way it returns.
 */
#include "autofill/autofill_start.h"

#include "autofill/window_owner_check.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/main_doc.h"

namespace quillock {
namespace {

// Tells the host for as long as a script runs.
class ScriptRunningScope {
 public:
  explicit ScriptRunningScope(IAutoFillHost& host) : m_host(host) { m_host.ScriptRunning(true); }
  ~ScriptRunningScope() { m_host.ScriptRunning(false); }
  ScriptRunningScope(const ScriptRunningScope&) = delete;
  ScriptRunningScope& operator=(const ScriptRunningScope&) = delete;

 private:
  IAutoFillHost& m_host;
};

}  // namespace

FillResult StartAutoFill(CAutoFillContext& context, const CAutoFillData& setting,
                         CWindowInfo& target, CEntry& entry, int flags) {
  // A nonzero result is a string ID; the refusal is logged without asking or typing anything, and
  // only a test also shows the message to the user.
  if (const uint32_t refusal = OwnerRefusal(context.desktop, target.GetWindow())) {
    context.doc.AddAutoFillRefusal(setting, entry, LoadString(refusal));
    if ((flags & kStartTest) != 0) context.host.ShowScriptError(RefusalMessage(refusal));
    return FillResult::kRefused;
  }
  uint32_t action = setting.m_action;
  // A choice the user already made stands in for the confirmation, so "Display message then start
  // script" runs as a plain script start.
  if ((flags & kStartChosen) != 0 && action == kAFMessageThenScript) action = kAFStartScript;
  if (action == kAFMessageThenScript &&
      !context.host.ConfirmStart(target, entry, (flags & kStartTest) == 0)) {
    return FillResult::kDeclined;
  }
  context.doc.AddAutoFillLog(setting, entry);
  if (action == kAFSelectEntry) return FillResult::kLogged;

  // The setting may change while the script waits for the user; the script
  // runs as it was when it started.
  const SecureString script = setting.GetScript();
  ScriptRunningScope running(context.host);
  target.BringToFront();
  // A false Sleep ends the fill as cancelled before any command is sent; the scope still reports
  // the script as ended.
  if (!context.host.Sleep(kStartPauseMs)) return FillResult::kCancelled;
  CScriptHandler handler(context.desktop, context.keyboard, context.host, context.temporaryFiles);
  handler.Run(target, entry, script.view());
  switch (handler.Outcome()) {
    case ScriptOutcome::kCompleted:
      return FillResult::kCompleted;
    case ScriptOutcome::kCancelled:
      return FillResult::kCancelled;
    case ScriptOutcome::kFailed:
      break;
  }
  return FillResult::kFailed;
}

}  // namespace quillock
