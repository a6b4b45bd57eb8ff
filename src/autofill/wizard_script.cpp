/*
 * Builds what the AutoFill wizard produces. DefineTargetWindow copies a window snapshot into a
 * setting's criteria, and RecommendedMode picks keystrokes or edit fields. KeystrokeSteps lists
 * the steps to choose from and PresetSteps indexes into that list, so the two must keep the same
 * order. KeystrokeScript or EditFieldScript then joins the chosen step scripts or field
 * assignments into script lines.
 */
#include "autofill/wizard_script.h"

#include <algorithm>

#include "autofill/control_ident.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "model/entry.h"

namespace quillock {
namespace {

constexpr uint32_t kIdNothing = 21496;     // "<nothing>"
constexpr uint32_t kIdEnter = 21497;       // "Enter %s"
constexpr uint32_t kIdPressTab = 21498;    // "Press TAB key[|| %1 times]."
constexpr uint32_t kIdPressEnter = 21499;  // "Press ENTER"
constexpr int kMaxTabs = 4;

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

bool IsSingleLineText(const CDataObject& object) {
  return object.GetKind() == kKindText || object.GetKind() == kKindPassword;
}

}  // namespace

void DefineTargetWindow(CAutoFillData& setting, CWindowInfo& window,
                        std::u16string_view computerName) {
  // Fetched first: after a refresh, the application and address stay empty until fetched and would
  // never become criteria.
  window.FetchApplication();
  window.FetchUrl();
  setting.m_flags = 0;
  if (!window.GetTitle().empty()) {
    setting.m_flags |= AF_TITLE;
    setting.SetTitle(window.GetTitle());
  }
  if (!window.GetClassName().empty()) {
    setting.m_flags |= AF_CLASS;
    setting.SetClass(window.GetClassName());
  }
  std::u16string_view application = window.GetApplication();
  auto last = std::find_if(application.rbegin(), application.rend(), IsSeparator);
  // Drops everything up to and including the last separator, so /usr/bin/app leaves app and a name
  // without a separator stays whole. An empty result therefore means no path, or a path ending in
  // a separator.
  application.remove_prefix(static_cast<std::size_t>(application.rend() - last));
  if (!application.empty()) {
    setting.m_flags |= AF_APPLICATION;
    setting.SetApplication(application);
  }
  if (!window.GetUrl().empty()) {
    setting.m_flags |= AF_URL;
    setting.SetUrl(window.GetUrl());
  }
  // The reset above leaves AF_COMPUTER cleared, so the stored name is not used for matching.
  setting.SetComputer(computerName.substr(0, std::min(computerName.size(), kMaxComputerName)));
}

int RecommendedMode(Desktop& desktop, const CWindowInfo& window) {
  const std::u16string& className = window.GetClassName();
  // ASCII-only lowering is enough to compare with "ieframe", so IEFrame and IEFRAME both select
  // keystrokes.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
  const std::u16string_view ieFrame = u"ieframe";
  if (className.size() == ieFrame.size() &&
      std::equal(className.begin(), className.end(), ieFrame.begin(),
                 [&](char16_t a, char16_t b) { return lower(a) == b; })) {
    return kWizardKeystrokes;
  }
  std::vector<WindowHandle> edits;
  std::vector<WindowHandle> buttons;
  ListControlReferences(desktop, window.GetWindow(), kKindEdit, nullptr, &edits);
  ListControlReferences(desktop, window.GetWindow(), kKindButton, nullptr, &buttons);
  // Edit fields are recommended only when the lists hold at least one edit and at least one
  // button.
  return !edits.empty() && !buttons.empty() ? kWizardEditFields : kWizardKeystrokes;
}

bool OfferedByWizard(const CDataObject& object) {
  return IsSingleLineText(object) || object.GetKind() == kKindURL || object.GetKind() == kKindMemo;
}

std::vector<WizardStep> KeystrokeSteps(const CEntry& entry) {
  std::vector<WizardStep> steps;
  steps.push_back({LoadString(kIdNothing), {}});
  for (const auto& object : entry.GetDataObjects()) {
    if (!OfferedByWizard(*object)) continue;
    const std::u16string label = object->GetLabel().ToU16String();
    steps.push_back({FormPrintf(kIdEnter, label), u"{" + label + u"}"});
  }
  for (int tabs = 1; tabs <= kMaxTabs; ++tabs) {
    std::u16string script;
    for (int i = 0; i < tabs; ++i) script += u"{TAB}";
    steps.push_back({FormCount(kIdPressTab, tabs), script});
  }
  steps.push_back({LoadString(kIdPressEnter), u"{ENTER}"});
  return steps;
}

std::array<int, kWizardSteps> PresetSteps(const CEntry& entry) {
  std::array<int, kWizardSteps> preset{};
  std::vector<int> singleLine;
  // Indices follow KeystrokeSteps: 0 is "<nothing>", then each offered object counts, whether
  // single-line or not.
  int index = 1;  // after "<nothing>"
  for (const auto& object : entry.GetDataObjects()) {
    if (!OfferedByWizard(*object)) continue;
    if (IsSingleLineText(*object)) singleLine.push_back(index);
    ++index;
  }
  // With fewer than two single-line texts every step stays 0, which is "<nothing>".
  if (singleLine.size() < 2) return preset;
  // Example: a text, a password and a memo take indices 1 to 3, so index ends at 4. The one-TAB
  // step is then 4, the TAB steps run to 7 and ENTER is 4 + 4 = 8, giving the preset {1, 4, 2, 8,
  // 0, 0}.
  const int firstTab = index;          // the TAB item for one TAB
  const int enter = index + kMaxTabs;  // "Press ENTER"
  preset = {singleLine[0], firstTab, singleLine[1], enter, 0, 0};
  return preset;
}

std::u16string KeystrokeScript(const std::vector<std::u16string>& stepScripts) {
  std::u16string script;
  int pendingEmpty = 0;
  for (const std::u16string& step : stepScripts) {
    // Empty steps are only counted. For example, "a", "", "b", "" gives the a line, one empty line
    // and the b line, and the trailing empty step adds nothing.
    if (step.empty()) {
      ++pendingEmpty;
      continue;
    }
    // Every empty step since the last line written leaves an empty line.
    for (; pendingEmpty > 0; --pendingEmpty) script += u"\r\n";
    script += u"SendKeys \"" + step + u"\"\r\n";
  }
  return script;
}

std::u16string EditFieldScript(const std::vector<FieldAssignment>& fields,
                               const std::u16string& buttonReference) {
  std::u16string script;
  for (const FieldAssignment& field : fields) {
    // Unassigned fields produce no line, and the label is wrapped in braces as in KeystrokeSteps.
    if (field.reference.empty()) continue;
    script += u"EnterText " + field.reference + u" \"{" + field.label + u"}\"\r\n";
  }
  if (!buttonReference.empty()) script += u"ClickButton " + buttonReference + u"\r\n";
  return script;
}

}  // namespace quillock
