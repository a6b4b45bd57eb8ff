#pragma once
// What the AutoFill wizard decides and writes: the criteria it takes from
// the target window, the way of writing it recommends, the steps it offers
// and the scripts it makes of them.
#include <array>
#include <string>
#include <vector>

#include "autofill/window_info.h"
#include "model/records/autofill_data.h"

namespace quillock {

class CEntry;
class CDataObject;

// The ways of writing: simulated keystrokes, or straight into edit fields.
enum WizardMode : int { kWizardKeystrokes = 0, kWizardEditFields = 1 };

constexpr std::size_t kWizardSteps = 6;
constexpr std::size_t kMaxComputerName = 80;

// The setting's criteria from the window: every flag cleared, then title,
// class, application (its file name only) and address set and stored when
// not empty; the computer name stored (at most 80 characters) but its
// criterion left off.
void DefineTargetWindow(CAutoFillData& setting, CWindowInfo& window,
                        std::u16string_view computerName);

// "IEFrame" (any case): keystrokes; a window with a recognised edit field and
// a recognised button: edit fields; otherwise keystrokes.
int RecommendedMode(Desktop& desktop, const CWindowInfo& window);

// The data objects the wizard offers: single-line texts, URLs and memos.
bool OfferedByWizard(const CDataObject& object);

// One item of the keystroke steps: the text shown and the script text.
struct WizardStep {
  std::u16string text;
  std::u16string script;
};
// "<nothing>", "Enter %s" for each offered data object, the TAB key one to
// four times, "Press ENTER".
std::vector<WizardStep> KeystrokeSteps(const CEntry& entry);
// The steps chosen first: with two or more single-line texts, the first of
// them, one TAB, the second, ENTER; otherwise nothing at all (indices into
// KeystrokeSteps).
std::array<int, kWizardSteps> PresetSteps(const CEntry& entry);

// The SendKeys script (display form) of the chosen step texts: a line per
// chosen step, after an empty line for every step left empty since the last
// line written; empty steps at the end add nothing.
std::u16string KeystrokeScript(const std::vector<std::u16string>& stepScripts);

// The script of the assignments: EnterText for every assigned data object
// in order, then ClickButton when a button is assigned.
struct FieldAssignment {
  std::u16string label;
  std::u16string reference;  // as listed: a label in double quotes; empty: none
};
std::u16string EditFieldScript(const std::vector<FieldAssignment>& fields,
                               const std::u16string& buttonReference);

}  // namespace quillock
