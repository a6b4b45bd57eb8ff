#pragma once
// FormAlert: a compact description of a small modal prompt, parsed here into
// a list of items that the desktop shell renders as a dialog (PMemDialog).
//
// An alert text is made of bracket groups "[...]", taken in order:
//   [text][buttons]  or  [icon][text][buttons]  or  [caption][icon][text][buttons]
// Icon: "!" exclamation, "?" question, "*" stop, "i" information, or the
// decimal number of an icon resource (0: none); an empty group is no icon.
// With three groups, a first group that is none of these is the caption
// instead, as in the program's own "[Rename AutoFill Settings][?,24SName:][!|~]".
// Text: tokens separated by "|", CR or LF. A token is a text line, or a
// control "?" [number] ["," number] letter label (letters in the table of
// AlertControlLetter below; upper case sets the upper-case variant).
// Buttons: tokens; prefix "!" default, "~" cancel, "?" help button; an empty
// label of these becomes "OK", "Cancel", "&Help" (strings 32560 to 32562).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "framework/format.h"

namespace quillock {

// The kind-and-flags word of an item.
enum AlertKind : uint32_t {
  kAlertTextLine = 0,
  kAlertEdit = 1,
  kAlertButton = 2,
  kAlertSizedControl = 3,
  kAlertWideControl = 4,
  kAlertCheckBox = 5,
  kAlertRadioButton = 6,
  kAlertWideControl7 = 7,
  kAlertIcon = 14,
  kAlertCaption = 15,
};
constexpr uint32_t kAlertKindMask = 0x000F;
constexpr uint32_t kAlertVariantMask = 0x0070;  // edit variants; default/cancel/help on buttons
constexpr uint32_t kAlertDefaultButton = 0x10;
constexpr uint32_t kAlertCancelButton = 0x20;
constexpr uint32_t kAlertHelpButton = 0x30;
constexpr uint32_t kAlertUpperCase = 0x100;
constexpr uint32_t kAlertCountDown = 0x200;
constexpr uint32_t kAlertEndOfItems = 0xFFFF;

// The system icons an icon item may name (their usual resource numbers).
enum AlertSystemIcon : uint16_t {
  kAlertIconStop = 32513,
  kAlertIconQuestion = 32514,
  kAlertIconExclamation = 32515,
  kAlertIconInformation = 32516,
};

// Control ids of the rendered dialog.
constexpr int kAlertFirstDataControlId = 101;
constexpr int kAlertFirstButtonId = 201;  // button number n has the id 200 + n
constexpr int kAlertFirstTextLineId = 301;
constexpr int kAlertIconId = 400;
constexpr std::size_t kAlertMaxItems = 39;
constexpr std::size_t kAlertMaxButtons = 31;

// The text of the error box shown for an invalid alert text (no caption, OK).
inline constexpr std::u16string_view kAlertInvalidText = u"FormAlert:\nInvalid Format-String";

struct AlertItem {
  uint32_t kindFlags = 0;
  std::u16string text;   // line, label, button label, caption; empty for icons
  uint16_t number1 = 0;  // meaning depends on the kind (width, seconds, icon id)
  uint16_t number2 = 0;
  int labelArgument = -1;  // kinds 3 and 4: the argument whose text replaces the label
  int dataArgument = -1;   // the argument bound to the control; -1: bound by control id
  int controlId = 0;       // 0 for the caption
  int buttonNumber = 0;    // buttons: 1, 2, ... in the order of the buttons group

  uint32_t Kind() const { return kindFlags & kAlertKindMask; }
  bool IsButton() const { return Kind() == kAlertButton; }
  bool IsDefaultButton() const {
    return IsButton() && (kindFlags & kAlertVariantMask) == kAlertDefaultButton;
  }
  bool IsCancelButton() const {
    return IsButton() && (kindFlags & kAlertVariantMask) == kAlertCancelButton;
  }
  bool IsHelpButton() const {
    return IsButton() && (kindFlags & kAlertVariantMask) == kAlertHelpButton;
  }
  bool IsDataControl() const;
  bool HasCountDown() const { return (kindFlags & kAlertCountDown) != 0; }
};

struct AlertDescription {
  std::vector<AlertItem> items;  // caption, icon, lines and controls, buttons; in that order
  int argumentCount = 0;         // arguments the controls take from the argument list

  const AlertItem* Caption() const;
  const AlertItem* Icon() const;
  std::vector<const AlertItem*> Buttons() const;
  // Number of the default / cancel button, 0 when there is none.
  int DefaultButton() const;
  int CancelButton() const;
  // True when the default button takes the focus (no edit field, check box or
  // radio button); otherwise the first control keeps it.
  bool FocusOnDefaultButton() const;
  // Result of the Escape key: 1 with at most one button, else the cancel
  // button's number; nothing (Escape is ignored) without a cancel button.
  std::optional<int> EscapeResult() const;
};

// Width in characters of an edit field: the second number, or the first when
// the second is 0, or 8 when both are 0.
int AlertEditWidth(const AlertItem& item);

// The count-down of an item: its seconds (60 when the number is 0), the
// template formatted with the remaining seconds as %1, and the button number
// pressed when it runs out (the button itself; for a text line the default
// button, or button 1 when there is none).
int AlertCountDownSeconds(const AlertItem& item);
std::u16string AlertCountDownTemplate(const AlertItem& item);
int AlertCountDownButton(const AlertDescription& alert, const AlertItem& item);

// Parses an alert text (or string id). withArgumentList: controls take their
// bound variables (and labels of kinds 3 and 4) from an argument list, in
// order; otherwise they are bound by control id. Nothing when the text is invalid.
std::optional<AlertDescription> ParseAlert(FormTemplate text, bool withArgumentList);

// The arguments of FormAlert: label texts and the caller's variables.
using AlertArgument = std::variant<std::u16string_view, std::u16string*, int32_t*, bool*>;

// How the shell shows alerts. The renderer shows the dialog and returns the
// number of the pressed button, 0 when closed otherwise; the error handler
// beeps and shows kAlertInvalidText.
struct AlertHandlers {
  std::function<int(const AlertDescription&, std::span<const AlertArgument>, const void* parent,
                    uint32_t helpId)>
      render;
  std::function<void()> invalid;
};
void SetAlertHandlers(AlertHandlers handlers);

// Parses and shows an alert: the pressed button's number, 0 when closed
// otherwise (or when no renderer is installed), -1 for an invalid alert text
// (also when the argument list is shorter than the controls need). parent is
// the data-exchange object that binds controls by id when args is nothing.
int FormAlert(FormTemplate text, const void* parent = nullptr,
              std::optional<std::span<const AlertArgument>> args = std::nullopt,
              uint32_t helpId = 0);

}  // namespace quillock
