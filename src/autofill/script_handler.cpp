/*
 * Runs one parsed AutoFill script, command by command, against a target window. Run parses the
 * text, checks the window's owner, then hands each enabled command to Execute, which dispatches to
 * one method per command type. Every method returns true to go on and false to stop; before
 * stopping it sets m_outcome through Fail, which also shows the error, or through Cancel.
 * SelectChar stores its picked characters in m_selectedChars, and the substitutions of later
 * commands read them for "{CHARS}", so a SelectChar must come before the commands that use them.
 */
#include "autofill/script_handler.h"

#include <exception>
#include <filesystem>
#include <limits>

#include "autofill/control_ident.h"
#include "autofill/keystroke_engine.h"
#include "autofill/script_values.h"
#include "autofill/sub_script.h"
#include "autofill/window_owner_check.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/temp_files.h"
#include "platform/desktop_operation.h"

namespace quillock {
namespace {

// After a successful click the script pauses this long before its next command.
constexpr int kClickPauseMs = 100;
// How long SendKeys waits for the target to become the active window, and
// how often it looks.
constexpr int kActivationWaitMs = 2000;
constexpr int kActivationPollMs = 20;
// Between the tries at finding a control in a large window of a slow program.
constexpr int kLookPauseMs = 10;
// Class names are cut to this many characters before they are compared.
constexpr std::size_t kClassBuffer = 32;

// Folds only A-Z on both sides, so "COMBOBOX" equals "ComboBox", but other letters must match
// exactly; texts of different length never match.
bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Clamps in 64 bits before narrowing, so the cast never wraps: 5000000000 with high 1000 gives
// 1000, and -7 with low 0 gives 0.
int ClampedInt(int64_t value, int low, int high) {
  return static_cast<int>(value < low ? low : value > high ? high : value);
}

}  // namespace

IScriptUi::~IScriptUi() = default;

// Skips spaces and tabs, takes one optional sign, then reads digits up to the first non-digit: "
// -42ms" gives -42, and "abc" or "" gives 0.
int64_t ScriptNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Capping after each digit keeps the int64 from overflowing on long digit runs: "99999999999"
    // gives 2147483647, and with "-" it gives -2147483647.
    if (value > kLimit) value = kLimit;
  }
  return negative ? -value : value;
}

CScriptHandler::CScriptHandler(platform::Desktop& desktop, platform::Keyboard& keyboard,
                               IScriptUi& ui, CTemporaryFileList* temporaryFiles)
    : m_desktop(desktop), m_keyboard(keyboard), m_ui(ui), m_temporaryFiles(temporaryFiles) {}

bool CScriptHandler::Run(CWindowInfo& target, const CEntry& entry, std::u16string_view script) {
  // Reset on every run, so a handler used again reports only this run's outcome.
  m_outcome = ScriptOutcome::kCompleted;
  CScriptCmdArray commands;
  commands.Parse(script);
  // The owner is checked once before any command runs, even when the script only holds commands
  // that never touch the window.
  if (!OwnerAllows(target)) return false;
  for (const CScriptCmd& command : commands.Commands()) {
    if (command.m_disabled) continue;
    // Checked before each enabled command; an abort counts as a cancel, which Run reports as true.
    if (m_ui.AbortRequested()) {
      Cancel();
      return true;
    }
    bool goOn = false;
    try {
      goOn = Execute(command, target, entry);
    } catch (const std::exception&) {
      goOn = Fail(FormText(kMsgCannotRunScript));
    }
    // A stop reports false only after Fail; a stop through Cancel still reports true.
    if (!goOn) return m_outcome != ScriptOutcome::kFailed;
  }
  return true;
}

// Always returns false, so callers can write "return Fail(...)" or "ok || Fail(...)".
bool CScriptHandler::Fail(std::u16string_view message) {
  m_ui.ShowScriptError(message);
  m_outcome = ScriptOutcome::kFailed;
  return false;
}

bool CScriptHandler::OwnerAllows(const CWindowInfo& target) {
  // Zero means allowed; any other value picks the message that explains the refusal.
  const uint32_t refusal = OwnerRefusal(m_desktop, target.GetWindow());
  return refusal == 0 || Fail(RefusalMessage(refusal));
}

// Returns false like Fail but shows nothing, and Run turns the stop into true.
bool CScriptHandler::Cancel() {
  m_outcome = ScriptOutcome::kCancelled;
  return false;
}

bool CScriptHandler::Execute(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry) {
  switch (command.m_type) {
    case kCmdSendKeys:
      // Commands that write to the window check its owner again right before they act.
      return OwnerAllows(target) && SendKeys(command, target, entry);
    case kCmdSleep:
      // A negative or non-numeric delay becomes 0 ms; when the user ends the sleep, the script is
      // cancelled.
      return m_ui.Sleep(
                 ClampedInt(ScriptNumber(command.m_first), 0, std::numeric_limits<int>::max())) ||
             Cancel();
    case kCmdMsgBox:
      return MsgBox(command, target, entry);
    case kCmdEnterText:
      return OwnerAllows(target) && EnterText(command, target, entry);
    case kCmdClickButton:
      return OwnerAllows(target) && ClickButton(command, target);
    case kCmdSelectEntry:
      return SelectEntry(command, entry);
    case kCmdSelectChar:
      return SelectChar(command, target, entry);
    case kCmdSubScript:
      return SubScript(command, target, entry);
    // kCmdComment and any type number outside the table are skipped.
    default:  // comments
      return true;
  }
}

// Returns at once when the target is already in front; otherwise it polls every 20 ms and fails
// after 100 sleeps (2000 ms).
bool CScriptHandler::WaitUntilActive(const CWindowInfo& target) {
  for (int waited = 0; m_desktop.ForegroundWindow() != target.GetWindow();
       waited += kActivationPollMs) {
    if (waited >= kActivationWaitMs) return Fail(LoadString(kMsgFocusLost));
    if (!m_ui.Sleep(kActivationPollMs)) return Cancel();
  }
  return true;
}

bool CScriptHandler::SendKeys(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry) {
  // Keys go to whichever window is active: only the target gets them.
  if (!WaitUntilActive(target)) return false;
  // Substituted values have their braces escaped, so entry text, including the picked characters,
  // is typed literally.
  const SecureString keys = SubstituteKeys(command.m_first.view(), entry, m_selectedChars.view());
  const WindowHandle window = target.GetWindow();
  bool typed = false;
  {
    CKeystrokeEngine engine(m_keyboard, keys.view());
    // The predicate compares the foreground window with the handle taken before typing; a false
    // result from the engine is reported as lost focus.
    typed = engine.Run([&] { return m_desktop.ForegroundWindow() == window; });
  }
  return typed || Fail(LoadString(kMsgFocusLost));
}

bool CScriptHandler::MsgBox(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry) {
  // Raised before the box and again after it closes, so the following commands find the target in
  // front.
  target.BringToFront();
  const SecureString text =
      SubstituteArgument(command.m_first.view(), entry, m_selectedChars.view());
  const int64_t seconds = ScriptNumber(command.m_second.view());
  // Only 1 to 3599 turns on the countdown; 0, negative, non-numeric or 3600 gives 0, a box that
  // stays until it is clicked.
  const int closeAfter =
      seconds >= 1 && seconds <= kMaxMessageSeconds ? static_cast<int>(seconds) : 0;
  // Escapes become line breaks after substitution, so a value containing backslash n also breaks
  // the line.
  const SecureString shown = EscapesToLineBreaks(text.view());
  if (!m_ui.ShowScriptMessage(target, shown.view(), closeAfter)) return Cancel();
  target.BringToFront();
  return true;
}

WindowHandle CScriptHandler::FindControl(const CWindowInfo& target, int kindMask,
                                         std::u16string_view reference, bool& aborted) {
  WindowHandle control = platform::kNoWindow;
  aborted = false;
  // The pause callback returns false exactly when the user ended the sleep, and records that in
  // aborted.
  platform::LookUntilDone(
      m_desktop,
      [&] {
        control = FindControlByReference(m_desktop, target.GetWindow(), kindMask, reference);
        return control != platform::kNoWindow;
      },
      [&] { return !(aborted = !m_ui.Sleep(kLookPauseMs)); });
  return control;
}

bool CScriptHandler::EnterText(const CScriptCmd& command, CWindowInfo& target,
                               const CEntry& entry) {
  bool aborted = false;
  WindowHandle control = FindControl(target, kKindEdit, command.m_first.view(), aborted);
  // Checked before the not-found case, because an aborted search also has no control and must
  // count as a cancel, not an error.
  if (aborted) return Cancel();
  if (control == platform::kNoWindow) {
    return Fail(FormText(kMsgCannotFindEdit, "%s", command.m_first.view()));
  }
  const SecureString text =
      SubstituteArgument(command.m_second.view(), entry, m_selectedChars.view());
  // A combo box takes the text through its edit field.
  if (EqualsAsciiNoCase(Truncated(m_desktop.ClassName(control), kClassBuffer), u"ComboBox")) {
    // The child replaces the combo box only when its class is Edit; otherwise the text goes to the
    // combo box itself.
    WindowHandle child = m_desktop.FirstChild(control);
    if (child != platform::kNoWindow &&
        EqualsAsciiNoCase(Truncated(m_desktop.ClassName(child), kClassBuffer), u"Edit")) {
      control = child;
    }
  }
  if (!m_desktop.SetText(control, text.view())) return Fail(FormText(kMsgCannotRunScript));
  return true;
}

bool CScriptHandler::ClickButton(const CScriptCmd& command, CWindowInfo& target) {
  bool aborted = false;
  const WindowHandle button = FindControl(target, kKindButton, command.m_first.view(), aborted);
  if (aborted) return Cancel();
  if (button == platform::kNoWindow) {
    return Fail(FormText(kMsgCannotFindButton, "%s", command.m_first.view()));
  }
  if (!m_desktop.ClickButton(button)) return Fail(FormText(kMsgCannotRunScript));
  // The pause follows only a successful click; ending it early cancels the script.
  return m_ui.Sleep(kClickPauseMs) || Cancel();
}

bool CScriptHandler::SelectEntry(const CScriptCmd& command, const CEntry& entry) {
  // ScriptNumber stays within ±2147483647, so this cast keeps the value exactly.
  int32_t id = static_cast<int32_t>(ScriptNumber(command.m_second.view()));
  std::u16string path(command.m_first.view());
  // Without a path the command means the running entry itself.
  if (path.empty()) {
    // With entry 17 and both arguments empty, the UI is asked for SelectEntry(17, "17"); an
    // identifier given in the second argument is kept.
    path = FormText(u"%1", "%d", entry.GetId());
    if (id == 0) id = entry.GetId();
  }
  // Always goes on; the main window does the selecting.
  m_ui.SelectEntry(id, path);
  return true;
}

bool CScriptHandler::SelectChar(const CScriptCmd& command, CWindowInfo& target,
                                const CEntry& entry) {
  const SecureString text =
      SubstituteArgument(command.m_first.view(), entry, m_selectedChars.view());
  // Clamped to 0..10; 0 or text that is no number gives a picker that does not close by itself.
  const int count = ClampedInt(ScriptNumber(command.m_second.view()), 0, kMaxSelectChars);
  // Cleared before the picker opens, so after a cancel no characters from an earlier SelectChar
  // remain.
  m_selectedChars.clear();
  std::optional<SecureString> picked = m_ui.SelectCharacters(target, text.view(), count);
  if (!picked) return Cancel();
  m_selectedChars = std::move(*picked);
  target.BringToFront();
  return true;
}

bool CScriptHandler::SubScript(const CScriptCmd& command, CWindowInfo& target,
                               const CEntry& entry) {
  // The type is checked before anything is written, so an unsupported type leaves no file behind.
  if (!CanRunSubScriptType(command.m_second.view())) {
    return Fail(FormText(kMsgSubScriptType, "%s", command.m_second.view()));
  }
  if (m_temporaryFiles == nullptr) return Fail(FormText(kMsgCannotRunScript));
  const SecureString text = EscapesToLineBreaks(
      SubstituteArgument(command.m_first.view(), entry, m_selectedChars.view()).view());
  const std::optional<std::filesystem::path> file =
      WriteSubScriptFile(*m_temporaryFiles, text.view(), command.m_second.view());
  if (!file) return Fail(FormText(kMsgCannotRunScript));
  bool started = false;
  {
    std::unique_ptr<CSubScriptProcess> process = StartSubScript(*file);
    if (process) {
      started = true;
      // False means the user gave up waiting, and the script is ended; the inner scope also
      // destroys the process object, which ends a still-running script, before the file is
      // removed.
      if (!m_ui.WaitForProcess(*process)) process->Terminate();
    }
  }
  // The file holds the entry's values: it goes now, or when the program
  // cleans up its temporary files.
  if (!CTemporaryFileList::DeleteCopy(*file)) m_temporaryFiles->Add(*file, nullptr);
  // The file is removed or queued even when the start failed; the failure is reported only
  // afterwards.
  if (!started) return Fail(FormText(kMsgCannotRunScript));
  target.BringToFront();
  return true;
}

}  // namespace quillock
