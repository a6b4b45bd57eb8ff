#pragma once
// Shared pieces of the AutoFill tests: a document with entries and settings,
// a login dialog on the simulated desktop, and a host that answers the
// script's and the monitor's questions the way a test tells it to.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autofill/autofill_start.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "support/doc_builder.h"

namespace quillock::test {

// A setting matching windows by title (and class when given), with the
// script written in display form.
CAutoFillData* AddSetting(CMainDoc& doc, CEntry& entry, std::u16string_view name,
                          std::u16string_view title, uint32_t action,
                          std::u16string_view displayScript, std::u16string_view className = {});

// A login dialog: "User name:" and an edit field, "Password:" and an edit
// field, the default button "OK" (ID 1) and "Cancel" (ID 2).
struct SimLoginWindow {
  SimLoginWindow(platform::SimDesktop& desktop, std::u16string_view title,
                 std::u16string_view className = u"#32770");
  platform::SimDesktop& desktop;
  platform::WindowHandle window;
  platform::WindowHandle user;
  platform::WindowHandle password;
  platform::WindowHandle ok;
  platform::WindowHandle cancel;
  std::u16string UserText() const { return desktop.Text(user); }
  std::u16string PasswordText() const { return desktop.Text(password); }
};

// Records what the script and the monitor ask and answers from queues (OK,
// the first candidate, no picked characters ... when a queue is empty).
class FakeHost : public IAutoFillHost {
 public:
  bool ShowScriptMessage(const CWindowInfo& target, std::u16string_view text,
                         int closeAfterSeconds) override;
  std::optional<SecureString> SelectCharacters(const CWindowInfo& target, std::u16string_view text,
                                               int count) override;
  void SelectEntry(int32_t entryId, std::u16string_view path) override;
  void ShowScriptError(std::u16string_view message) override;
  bool WaitForProcess(IExternalProcess& process) override;
  bool Sleep(int milliseconds) override;
  bool AbortRequested() override;
  bool ConfirmStart(const CWindowInfo& target, CEntry& entry, bool allowGotoEntry) override;
  std::optional<std::size_t> ChooseCandidate(
      const CWindowInfo& target, std::span<const CAutoFillCandidate> candidates) override;
  void ShowEntry(CEntry& entry) override;
  void AfterFill() override { ++afterFills; }
  void ScriptRunning(bool running) override { running ? ++scriptsStarted : ++scriptsEnded; }
  bool IsLocked() const override { return locked; }
  bool IsAutoFillEnabled() const override { return enabled; }
  bool IsMainWindowFree() const override { return mainWindowFree; }

  // Answers.
  std::deque<bool> messageAnswers;
  std::deque<std::optional<std::u16string>> pickedCharacters;
  std::deque<bool> confirmAnswers;
  std::deque<std::optional<std::size_t>> choices;
  bool waitAnswer = true;
  int abortAfterCommands = -1;  // AbortRequested true from this call on
  bool locked = false;
  bool enabled = true;
  bool mainWindowFree = true;

  // What happened.
  std::vector<std::u16string> messages;  // script messages
  std::vector<int> messageSeconds;
  std::vector<std::u16string> pickTexts;
  std::vector<int> pickCounts;
  std::vector<std::pair<int32_t, std::u16string>> selectedEntries;
  std::vector<std::u16string> errors;
  std::vector<int> sleeps;
  std::vector<std::u16string> confirmed;  // entry names
  std::vector<bool> gotoAllowed;
  std::vector<std::vector<std::u16string>> offered;  // entry | setting of each choice
  std::vector<std::u16string> shownEntries;
  int afterFills = 0;
  int scriptsStarted = 0;
  int scriptsEnded = 0;
  int abortChecks = 0;
  int waits = 0;
};

}  // namespace quillock::test
