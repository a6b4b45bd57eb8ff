#pragma once
// CScriptHandler: runs one AutoFill script against a target window.
//
// The commands reach the desktop only through platform::Desktop (controls,
// texts, clicks, the foreground window) and platform::Keyboard (SendKeys
// through the keystroke engine). Everything that needs the user - the
// script's message box, the character picker, error messages, waiting for
// an external script, selecting an entry in the main window - goes through
// IScriptUi, which the desktop program implements with its dialogs and tests
// fake.
#include <cstdint>
#include <optional>
#include <string_view>

#include "autofill/script_cmd.h"
#include "autofill/window_info.h"
#include "platform/keyboard.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CEntry;
class CTemporaryFileList;
class IExternalProcess;

// Messages of the interpreter.
constexpr uint32_t kMsgCannotFindEdit =
    20064;  // "Error with command EnterText:\nCannot find control %1."
constexpr uint32_t kMsgCannotFindButton =
    20065;  // "Error with command ClickButton:\nCannot find control %1."
constexpr uint32_t kMsgCannotRunScript = 20066;  // "Cannot run script"

// Seconds after which the script's message box may close by itself.
constexpr int kMaxMessageSeconds = 3599;
// SelectChar picks from the first ten characters at most.
constexpr int kMaxSelectChars = 10;

class IScriptUi {
 public:
  virtual ~IScriptUi();

  // The script's message box over the target window; closeAfter (1 to 3599)
  // counts down on OK, 0 never closes it by itself. True for OK (also when it
  // closed by itself), false for Cancel.
  virtual bool ShowScriptMessage(const CWindowInfo& target, std::u16string_view text,
                                 int closeAfterSeconds) = 0;
  // The character picker over the target window for the text; it closes by
  // itself once count characters are picked (count above 0). The picked
  // characters, or nothing for Cancel.
  virtual std::optional<SecureString> SelectCharacters(const CWindowInfo& target,
                                                       std::u16string_view text, int count) = 0;
  // Asks the main window to select the entry with the identifier, or (0) the
  // entry whose path is the text.
  virtual void SelectEntry(int32_t entryId, std::u16string_view path) = 0;
  // A message that stops the script.
  virtual void ShowScriptError(std::u16string_view message) = 0;
  // Shows "Waiting for external process" until the process ends; false when
  // the user aborted the wait.
  virtual bool WaitForProcess(IExternalProcess& process) = 0;
  // Waits the time (the program stays responsive); false when the user
  // aborted the script meanwhile.
  virtual bool Sleep(int milliseconds) = 0;
  // Asked before every command: whether the user wants the script stopped.
  virtual bool AbortRequested() { return false; }
};

// What became of a run.
enum class ScriptOutcome {
  kCompleted,  // ran to the end
  kCancelled,  // the user cancelled (message box, picker, abort)
  kFailed,     // stopped by an error, which was shown
};

class CScriptHandler {
 public:
  // temporaryFiles: where SubScript writes its file (null: SubScript fails).
  CScriptHandler(platform::Desktop& desktop, platform::Keyboard& keyboard, IScriptUi& ui,
                 CTemporaryFileList* temporaryFiles);

  // Runs the script (stored form) for the entry against the target. False
  // when it was stopped by an error; true when it ran to the end or the user
  // cancelled it. A target whose owner is not a process of this user
  // (window_owner_check.h) stops it before the first command and before
  // every command that reaches the window; keys are typed only while the
  // target is the active window, and typing stops at once when another
  // window becomes active.
  bool Run(CWindowInfo& target, const CEntry& entry, std::u16string_view script);
  ScriptOutcome Outcome() const { return m_outcome; }

  // The characters SelectChar picked, which "{CHARS}" stands for.
  const SecureString& SelectedChars() const { return m_selectedChars; }

 private:
  bool Execute(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry);
  bool SendKeys(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry);
  // Waits a moment for the target to become the active window (it was just
  // brought to the front); false when it does not or the user aborted.
  bool WaitUntilActive(const CWindowInfo& target);
  // Whether the target may still be written: its owner is a process of this
  // user (else the script fails with the reason).
  bool OwnerAllows(const CWindowInfo& target);
  bool MsgBox(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry);
  // The control the reference names in the target; over several tries when
  // the desktop needs them (aborted: the user stopped the script meanwhile).
  WindowHandle FindControl(const CWindowInfo& target, int kindMask, std::u16string_view reference,
                           bool& aborted);
  bool EnterText(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry);
  bool ClickButton(const CScriptCmd& command, CWindowInfo& target);
  bool SelectEntry(const CScriptCmd& command, const CEntry& entry);
  bool SelectChar(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry);
  bool SubScript(const CScriptCmd& command, CWindowInfo& target, const CEntry& entry);
  bool Fail(std::u16string_view message);
  bool Cancel();

  platform::Desktop& m_desktop;
  platform::Keyboard& m_keyboard;
  IScriptUi& m_ui;
  CTemporaryFileList* m_temporaryFiles;
  SecureString m_selectedChars;
  ScriptOutcome m_outcome = ScriptOutcome::kCompleted;
};

// A decimal number at the start of a text (after white space), as the
// commands read their numbers: text that is no number counts as 0, values
// beyond the range are cut to it.
int64_t ScriptNumber(std::u16string_view text);

}  // namespace quillock
