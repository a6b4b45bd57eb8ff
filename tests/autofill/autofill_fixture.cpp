/*
 * Test helpers: AddSetting and SimLoginWindow build the document and the desktop a test runs
 * against. FakeHost records every host call in its public vectors and counters, and answers from
 * queues that a test fills beforehand and that are read from the front. When a queue is empty,
 * each call falls back to a fixed default answer.
 */
#include "autofill_fixture.h"

#include "autofill/script_values.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/temp_files.h"

namespace quillock::test {

using platform::BS_DEFPUSHBUTTON;
using platform::BS_PUSHBUTTON;

CAutoFillData* AddSetting(CMainDoc& doc, CEntry& entry, std::u16string_view name,
                          std::u16string_view title, uint32_t action,
                          std::u16string_view displayScript, std::u16string_view className) {
  // The setting is built with the document's key object, and AF_CLASS is added only for a
  // non-empty class name. The returned pointer is owned by the entry's list and stays valid only
  // while that list keeps the setting.
  auto setting = std::make_unique<CAutoFillData>(&doc.GetKeyObject());
  setting->SetName(name);
  setting->m_flags = AF_TITLE;
  setting->SetTitle(title);
  if (!className.empty()) {
    setting->m_flags |= AF_CLASS;
    setting->SetClass(className);
  }
  setting->m_action = action;
  // The display script is turned into the stored script against the entry's own objects.
  setting->SetScriptFromDisplay(displayScript, ScriptObjectsOf(entry));
  entry.GetAutoFill().push_back(std::move(setting));
  return entry.GetAutoFill().back().get();
}

SimLoginWindow::SimLoginWindow(platform::SimDesktop& d, std::u16string_view title,
                               std::u16string_view className)
    : desktop(d) {
  window =
      desktop.AddWindow(std::u16string(title), std::u16string(className), u"/usr/bin/loginapp");
  // Each edit field follows its "&" label; the labels carry ID 0 and the edits 1001 and 1002.
  desktop.AddControl(window, u"Static", 0, u"&User name:");
  user = desktop.AddControl(window, u"Edit", 1001);
  desktop.AddControl(window, u"Static", 0, u"&Password:");
  password = desktop.AddControl(window, u"Edit", 1002);
  ok = desktop.AddControl(window, u"Button", 1, u"OK", BS_DEFPUSHBUTTON);
  cancel = desktop.AddControl(window, u"Button", 2, u"Cancel", BS_PUSHBUTTON);
}

bool FakeHost::ShowScriptMessage(const CWindowInfo&, std::u16string_view text,
                                 int closeAfterSeconds) {
  messages.emplace_back(text);
  messageSeconds.push_back(closeAfterSeconds);
  if (messageAnswers.empty()) return true;
  const bool answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

std::optional<SecureString> FakeHost::SelectCharacters(const CWindowInfo&, std::u16string_view text,
                                                       int count) {
  pickTexts.emplace_back(text);
  pickCounts.push_back(count);
  // An empty queue answers with an empty string, not nullopt, while a queued nullopt makes the
  // call return nullopt.
  if (pickedCharacters.empty()) return SecureString();
  std::optional<std::u16string> answer = pickedCharacters.front();
  pickedCharacters.pop_front();
  if (!answer) return std::nullopt;
  return SecureString(*answer);
}

void FakeHost::SelectEntry(int32_t entryId, std::u16string_view path) {
  selectedEntries.emplace_back(entryId, std::u16string(path));
}

void FakeHost::ShowScriptError(std::u16string_view message) {
  errors.emplace_back(message);
}

bool FakeHost::WaitForProcess(IExternalProcess& process) {
  ++waits;
  // With waitAnswer false it returns at once. Otherwise it spins until the process reports its
  // end, with no timeout.
  if (!waitAnswer) return false;
  while (!process.HasEnded()) {
  }
  return true;
}

bool FakeHost::Sleep(int milliseconds) {
  sleeps.push_back(milliseconds);
  // It records the requested time without sleeping, so tests are not slowed down.
  return true;
}

bool FakeHost::AbortRequested() {
  // abortChecks grows only when a limit is set. With abortAfterCommands = 2, the first two calls
  // return false and every later one returns true.
  return abortAfterCommands >= 0 && abortChecks++ >= abortAfterCommands;
}

bool FakeHost::ConfirmStart(const CWindowInfo&, CEntry& entry, bool allowGotoEntry) {
  confirmed.push_back(entry.GetName().ToU16String());
  gotoAllowed.push_back(allowGotoEntry);
  if (confirmAnswers.empty()) return true;
  const bool answer = confirmAnswers.front();
  confirmAnswers.pop_front();
  return answer;
}

std::optional<std::size_t> FakeHost::ChooseCandidate(
    const CWindowInfo&, std::span<const CAutoFillCandidate> candidates) {
  std::vector<std::u16string> rows;
  for (const CAutoFillCandidate& c : candidates) {
    // Each row reads "entry name | setting name", in the order the candidates were offered.
    rows.push_back(c.entry->GetName().ToU16String() + u" | " + c.setting->GetName().ToU16String());
  }
  offered.push_back(rows);
  // An empty queue picks candidate 0, and a queued nullopt is returned as it is.
  if (choices.empty()) return 0;
  const std::optional<std::size_t> answer = choices.front();
  choices.pop_front();
  return answer;
}

void FakeHost::ShowEntry(CEntry& entry) {
  shownEntries.push_back(entry.GetName().ToU16String());
}

}  // namespace quillock::test
