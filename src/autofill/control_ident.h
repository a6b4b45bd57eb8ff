#pragma once
// Controls inside a target window: how AutoFill identifies them, the control
// references by which scripts name them, and the walk that finds them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace quillock {

using platform::Desktop;
using platform::WindowHandle;

// Kinds of the recognised-class table, combined into kind masks.
constexpr int kKindEdit = 1;
constexpr int kKindButton = 2;

// Flags of a row of the recognised-class table.
constexpr int kClassUsesId = 1;
constexpr int kClassTakesLabel = 2;

struct RecognisedClass {
  std::u16string_view pattern;  // WildcardMatch pattern, compared without case
  int kind;
  int flags;
};

// The classes AutoFill recognises, in the order they are tried.
std::span<const RecognisedClass> RecognisedClasses();

// The text of a window as a buffer of bufferSize characters holds it: at most
// bufferSize - 1 UTF-16 units, never half a surrogate pair.
std::u16string Truncated(std::u16string text, std::size_t bufferSize);

// Reads a control's text (at most bufferSize - 1 characters). False only for
// a null window; a closed window reads as an empty text.
bool ReadControlText(Desktop& desktop, WindowHandle window, std::u16string& text,
                     std::size_t bufferSize);

// A single "&" is dropped, "&&" becomes "&".
std::u16string RemoveMnemonics(std::u16string_view text);

// The label that a "Static" control directly before the control in Z order
// gives it: its text trimmed, without mnemonics and trailing ":" characters.
// Empty when there is no such static text.
std::u16string StaticLabel(Desktop& desktop, WindowHandle control);

// The label of an edit field: the one its toolkit gives it (Desktop::
// ControlLabel), else its static label.
std::u16string FieldLabel(Desktop& desktop, WindowHandle control);
// The caption of a button as labels use it (at most 31 characters): the name
// its toolkit gives it, else its text without mnemonics.
std::u16string ButtonCaption(Desktop& desktop, WindowHandle button);

// The identity of one control.
class CCtlIdent {
 public:
  // Reads the class and, when a row of the table whose kind is in kindMask
  // matches it, the label and control ID that row asks for. Returns whether
  // the control was recognised.
  bool Identify(Desktop& desktop, WindowHandle window, int kindMask);
  // Whether the reference names this control, found as the occurrence-th
  // visible window of its class in the walk.
  bool MatchesReference(std::u16string_view reference, int occurrence) const;
  // The reference that names this control: its label (in double quotes with
  // quoteLabel), else its control ID, else "class#occurrence". Nothing for a
  // control that was not recognised.
  std::optional<std::u16string> FormatReference(bool quoteLabel, int occurrence) const;

  WindowHandle GetWindow() const { return m_window; }
  const std::u16string& GetClassName() const { return m_className; }
  int GetControlId() const { return m_controlId; }
  const std::u16string& GetLabel() const { return m_label; }
  bool IsRecognised() const { return m_recognised; }

 private:
  WindowHandle m_window = platform::kNoWindow;
  std::u16string m_className;  // at most 31 characters
  int m_controlId = 0;
  std::u16string m_label;
  bool m_recognised = false;
};

// "%lu" of a control ID: its 32 bits unsigned.
std::u16string FormatControlId(int controlId);
// "%s#%d".
std::u16string FormatClassOccurrence(std::u16string_view className, int occurrence);

// One visible window met by the control walk.
struct WalkedControl {
  WindowHandle window = platform::kNoWindow;
  std::u16string className;
  int occurrence = 0;  // 1-based count of visible windows of this class so far
  int parent = -1;     // index of the parent in the walk, -1 for the target's children
};

// The visible descendants of the target in walk order: children in Z order,
// each followed by its own descendants; hidden windows are skipped together
// with everything inside them.
std::vector<WalkedControl> WalkControls(Desktop& desktop, WindowHandle target);

// The first control in walk order that the reference names.
WindowHandle FindControlByReference(Desktop& desktop, WindowHandle target, int kindMask,
                                    std::u16string_view reference);

// The references (labels quoted) and handles of the recognised controls, in
// walk order; either list may be null. Both are cleared first. False when
// the target is not a window.
bool ListControlReferences(Desktop& desktop, WindowHandle target, int kindMask,
                           std::vector<std::u16string>* references,
                           std::vector<WindowHandle>* handles);

// The control a stored check names: visible descendants whose ID equals
// controlId (any with 0) and whose class equals className without regard to
// case (any when empty); occurrence below 2 gives the first of them, n the
// n-th in walk order.
WindowHandle FindControlByCheck(Desktop& desktop, WindowHandle parent, int controlId,
                                std::u16string_view className, int occurrence);

}  // namespace quillock
