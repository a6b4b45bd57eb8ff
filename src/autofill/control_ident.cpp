/*
 * Identifies the controls of a target window and finds them again by reference. WalkControls lists
 * the visible descendants depth-first, each with a running count per class. CCtlIdent::Identify
 * classifies one control against the recognised-class table and reads the label or control ID that
 * the row's flags ask for; MatchesReference and FormatReference compare that identity with a
 * script's reference or build one from it. The find and list functions combine the walk with
 * Identify, each while a DesktopOperation object lives. Texts pass through Truncated, so they are
 * cut to the sizes of fixed buffers.
 */
#include "autofill/control_ident.h"

#include <unicode/uchar.h>

#include <map>
#include <set>

#include "autofill/wildcard.h"
#include "platform/desktop_operation.h"

namespace quillock {
namespace {

// The first row whose kind is in the mask and whose pattern matches wins, so the order of rows
// matters; flags 3 both reads a label and uses the control ID, while 0 does neither.
constexpr RecognisedClass kRecognisedClasses[] = {
    {u"Edit", kKindEdit, 3},
    {u"RichEdit", kKindEdit, 3},
    {u"RichEdit20W", kKindEdit, 3},
    {u"RichEdit20A", kKindEdit, 3},
    {u"Combobox", kKindEdit, 3},
    {u"ComboboxEx", kKindEdit, 3},
    {u"TEDIT", kKindEdit, 0},
    {u"Thunder*TextBox", kKindEdit, 1},
    {u"Thunder*ComboBox", kKindEdit, 1},
    {u"WindowsForms10.EDIT.*", kKindEdit, 2},
    {u"TspSkinPasswordEdit", kKindEdit, 2},
    {u"Button", kKindButton, 3},
    {u"TBUTTON", kKindButton, 2},
    {u"Thunder*CommandButton", kKindButton, 3},
    {u"TBitBtn", kKindButton, 2},
    {u"WindowsForms10.BUTTON.*", kKindButton, 2},
};

// Buffer sizes the texts are read with.
constexpr std::size_t kClassBuffer = 32;
constexpr std::size_t kLongClassBuffer = 256;
constexpr std::size_t kButtonTextBuffer = 32;
constexpr std::size_t kStaticTextBuffer = 256;

// Drops Unicode white space at both ends; a text made only of white space becomes empty.
std::u16string Trimmed(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && u_isUWhiteSpace(text[begin])) ++begin;
  while (end > begin && u_isUWhiteSpace(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

}  // namespace

std::span<const RecognisedClass> RecognisedClasses() {
  return kRecognisedClasses;
}

std::u16string Truncated(std::u16string text, std::size_t bufferSize) {
  // A zero-sized buffer holds nothing, not even the terminator, so the result is empty.
  if (bufferSize == 0) return {};
  std::size_t limit = bufferSize - 1;
  if (text.size() > limit) {
    // Example: bufferSize 4 keeps at most 3 units; if the third is a high surrogate (D800 to
    // DBFF), it is dropped as well, leaving 2.
    if (limit > 0 && (text[limit - 1] & 0xFC00) == 0xD800) --limit;
    text.resize(limit);
  }
  return text;
}

bool ReadControlText(Desktop& desktop, WindowHandle window, std::u16string& text,
                     std::size_t bufferSize) {
  text.clear();
  if (window == platform::kNoWindow) return false;
  text = Truncated(desktop.Text(window), bufferSize);
  return true;
}

std::u16string RemoveMnemonics(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Example: "&Save && Exit&" gives "Save & Exit". A lone "&" is skipped, even at the very end,
    // and a doubled one leaves one.
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

std::u16string StaticLabel(Desktop& desktop, WindowHandle control) {
  // Only the directly preceding sibling counts; any class other than Static, compared without
  // case, gives no label.
  WindowHandle previous = desktop.PreviousSibling(control);
  if (previous == platform::kNoWindow ||
      !EqualsNoCase(Truncated(desktop.ClassName(previous), kLongClassBuffer), u"Static")) {
    return {};
  }
  std::u16string text = Trimmed(Truncated(desktop.Text(previous), kStaticTextBuffer));
  if (text.empty()) return {};
  // Mnemonics are removed after trimming, and trailing colons after that, so " &User name: "
  // yields "User name".
  text = RemoveMnemonics(text);
  while (!text.empty() && text.back() == u':') text.pop_back();
  return text;
}

std::u16string FieldLabel(Desktop& desktop, WindowHandle control) {
  std::u16string label = Trimmed(Truncated(desktop.ControlLabel(control), kStaticTextBuffer));
  while (!label.empty() && label.back() == u':') label.pop_back();
  // The toolkit label wins if anything is left after trimming and removing colons; only an empty
  // result falls back to the static label.
  return label.empty() ? StaticLabel(desktop, control) : label;
}

std::u16string ButtonCaption(Desktop& desktop, WindowHandle button) {
  // The toolkit name is kept as is, "&" included; only the window text goes through
  // RemoveMnemonics.
  std::u16string label = Truncated(desktop.ControlLabel(button), kButtonTextBuffer);
  if (!label.empty()) return label;
  return RemoveMnemonics(Truncated(desktop.Text(button), kButtonTextBuffer));
}

bool CCtlIdent::Identify(Desktop& desktop, WindowHandle window, int kindMask) {
  // All fields are reset first, so a control that matches no row keeps only its class name and
  // none of an earlier call's label or ID.
  m_window = window;
  m_label.clear();
  m_controlId = 0;
  m_recognised = false;
  m_className = Truncated(desktop.ClassName(window), kClassBuffer);
  for (const RecognisedClass& row : kRecognisedClasses) {
    if ((row.kind & kindMask) == 0 || !WildcardMatch(row.pattern, m_className, false)) continue;
    if (row.flags & kClassTakesLabel) {
      m_label =
          row.kind == kKindEdit ? FieldLabel(desktop, window) : ButtonCaption(desktop, window);
    }
    // An ID of 0 read here counts as no ID, because MatchesReference and FormatReference both skip
    // 0.
    if (row.flags & kClassUsesId) m_controlId = desktop.ControlId(window);
    m_recognised = true;
    break;
  }
  return m_recognised;
}

std::u16string FormatControlId(int controlId) {
  // The cast prints a negative ID as its unsigned 32-bit value: -2 becomes "4294967294".
  std::string digits = std::to_string(static_cast<std::uint32_t>(controlId));
  return std::u16string(digits.begin(), digits.end());
}

std::u16string FormatClassOccurrence(std::u16string_view className, int occurrence) {
  std::string digits = std::to_string(occurrence);
  std::u16string out(className);
  out += u'#';
  out.append(digits.begin(), digits.end());
  return out;
}

bool CCtlIdent::MatchesReference(std::u16string_view reference, int occurrence) const {
  // Tried in order: the label (exact, with case), the control ID, then class#occurrence without
  // case. Any one match is enough.
  if (!m_label.empty() && m_label == reference) return true;
  if (m_controlId != 0 && FormatControlId(m_controlId) == reference) return true;
  return EqualsNoCase(FormatClassOccurrence(m_className, occurrence), reference);
}

std::optional<std::u16string> CCtlIdent::FormatReference(bool quoteLabel, int occurrence) const {
  if (!m_recognised) return std::nullopt;
  // Only labels get quotes; an ID or a class#occurrence reference never does.
  if (!m_label.empty()) return quoteLabel ? u"\"" + m_label + u"\"" : m_label;
  if (m_controlId != 0) return FormatControlId(m_controlId);
  return FormatClassOccurrence(m_className, occurrence);
}

std::vector<WalkedControl> WalkControls(Desktop& desktop, WindowHandle target) {
  std::vector<WalkedControl> walked;
  std::map<std::u16string, int> counts;
  std::set<WindowHandle> seen;  // guards against a backend that links siblings in a circle
  struct Level {
    WindowHandle next;
    int parent;
  };
  // Each stack level holds the next sibling to visit and the walk index of its parent. A visible
  // window pushes a level for its children, so they come right after it.
  std::vector<Level> stack{{desktop.FirstChild(target), -1}};
  while (!stack.empty()) {
    WindowHandle window = stack.back().next;
    int parent = stack.back().parent;
    // A null handle and a handle already seen both end the current level.
    if (window == platform::kNoWindow || !seen.insert(window).second) {
      stack.pop_back();
      continue;
    }
    // The next sibling is stored before the visibility test, so a hidden window is skipped while
    // its siblings are still visited; its children are never pushed.
    stack.back().next = desktop.NextSibling(window);
    if (!desktop.IsVisible(window)) continue;
    WalkedControl control;
    control.window = window;
    control.className = desktop.ClassName(window);
    // Counts run over the whole walk by exact class name, not per parent: the second visible
    // "Edit" anywhere under the target gets 2.
    control.occurrence = ++counts[control.className];
    control.parent = parent;
    walked.push_back(std::move(control));
    stack.push_back({desktop.FirstChild(window), static_cast<int>(walked.size()) - 1});
  }
  return walked;
}

WindowHandle FindControlByReference(Desktop& desktop, WindowHandle target, int kindMask,
                                    std::u16string_view reference) {
  // Every desktop call of the walk and the identification happens while this operation object
  // lives.
  platform::DesktopOperation operation(desktop);
  for (const WalkedControl& control : WalkControls(desktop, target)) {
    CCtlIdent ident;
    ident.Identify(desktop, control.window, kindMask);
    // Identify's result is not checked, so an unrecognised control can still match through its
    // class#occurrence.
    if (ident.MatchesReference(reference, control.occurrence)) return control.window;
  }
  return platform::kNoWindow;
}

bool ListControlReferences(Desktop& desktop, WindowHandle target, int kindMask,
                           std::vector<std::u16string>* references,
                           std::vector<WindowHandle>* handles) {
  if (references != nullptr) references->clear();
  if (handles != nullptr) handles->clear();
  platform::DesktopOperation operation(desktop);
  // The lists are cleared before this check, so a target that is not a window leaves both empty.
  if (!desktop.IsWindow(target)) return false;
  for (const WalkedControl& control : WalkControls(desktop, target)) {
    CCtlIdent ident;
    if (!ident.Identify(desktop, control.window, kindMask)) continue;
    if (references != nullptr)
      references->push_back(*ident.FormatReference(true, control.occurrence));
    if (handles != nullptr) handles->push_back(control.window);
  }
  return true;
}

WindowHandle FindControlByCheck(Desktop& desktop, WindowHandle parent, int controlId,
                                std::u16string_view className, int occurrence) {
  int found = 0;
  for (const WalkedControl& control : WalkControls(desktop, parent)) {
    // The ID is read from the desktop for each walked window; class names are compared after
    // truncation to 255 units.
    if (controlId != 0 && desktop.ControlId(control.window) != controlId) continue;
    if (!className.empty() &&
        !EqualsNoCase(className, Truncated(control.className, kLongClassBuffer))) {
      continue;
    }
    // Because found is at least 1 here, an occurrence of 0 or 1 returns the first match, and 3
    // returns the third.
    if (++found >= occurrence) return control.window;
  }
  return platform::kNoWindow;
}

}  // namespace quillock
