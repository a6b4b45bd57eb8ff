#pragma once
// Dialog data exchange: the common vocabulary of both binding sets.
//
// A binding says that one control of a dialog shows and edits one variable
// (or several), as one type, within one range. Controls are addressed by
// their control id, a number set on the widget with SetControlId (the
// program's dialogs use the ids of their resource templates).
#include <QString>
#include <cstdint>

class QWidget;

namespace quillock {

// A value text: whether the control has a value at all, and its text. No
// value means an empty or undecided control, or bound variables that
// disagree.
struct DXValue {
  bool has = false;
  QString text;

  static DXValue None() { return {}; }
  static DXValue Of(const QString& text) { return {true, text}; }
  bool operator==(const DXValue& other) const {
    return has == other.has && (!has || text == other.text);
  }
};

// Data types: the second byte of a binding code.
enum DXDataType : uint32_t {
  kDXInt = 0x01,             // 32-bit signed
  kDXShort = 0x02,           // 16-bit signed
  kDXUShort = 0x03,          // 16-bit unsigned
  kDXLong = 0x04,            // 32-bit signed (long)
  kDXULong = 0x05,           // 32-bit unsigned
  kDXFloat = 0x06,           // single precision
  kDXDouble = 0x07,          // double precision
  kDXInt64 = 0x08,           // 64-bit signed
  kDXUInt64 = 0x09,          // 64-bit unsigned
  kDXCharBuffer = 0x0A,      // char16_t buffer; the extra number is its capacity
  kDXString = 0x0B,          // std::u16string
  kDXSubclassString = 0x0C,  // a string served by a subclass of PDXData
  kDXInt2 = 0x0D,            // 32-bit signed
  kDXBool = 0x0E,            // 8-bit boolean stored as 0 or 1
  kDXFlag16 = 0x0F,          // one flag (mask = extra number) in a 16-bit word
  kDXFlag32 = 0x10,          // one flag (mask = extra number) in a 32-bit word
  kDXDateTime = 0x11,        // FILETIME; extra number: 0 date, 1 time of day, 2 both
};

// Control kinds: the low byte of a binding code.
enum DXControlKind : uint32_t {
  kDXCtlEdit = 0,        // edit field: the window text
  kDXCtlListIndex = 1,   // list box: index of the selection
  kDXCtlListText = 2,    // list box: text of the selection
  kDXCtlComboIndex = 3,  // combo box: index of the selection
  kDXCtlComboText = 4,   // combo box: selected text, or the window text when editable
  kDXCtlCheckBox = 5,    // check box, three states: 1, 0, undecided = no value
  kDXCtlRadio = 6,       // radio group starting at the control: index of the checked one
  kDXCtlRadioNone = 7,   // as 6, no value when none is checked
  kDXCtlDateTime = 8,    // date-and-time picker; unchecked = no value
  kDXCtlComboData = 9,   // combo box: item data of the selection
  kDXCtlListData = 10,   // list box: item data of the selection
  kDXCtlValue11 = 11,    // value controls of the framework: an integer
  kDXCtlValue12 = 12,
  kDXCtlSlider = 13,  // slider: position within the binding's range
  kDXCtlKindCount = 14,
};

// Date modes of kDXDateTime.
enum DXDateMode : int32_t { kDXDate = 0, kDXTime = 1, kDXDateAndTime = 2 };

constexpr uint32_t DXCode(DXDataType type, DXControlKind kind) {
  return (static_cast<uint32_t>(type) << 8) | static_cast<uint32_t>(kind);
}
constexpr DXDataType DXTypeOf(uint32_t code) {
  return static_cast<DXDataType>((code >> 8) & 0xFF);
}
constexpr DXControlKind DXKindOf(uint32_t code) {
  return static_cast<DXControlKind>(code & 0xFF);
}

bool DXIsValidType(uint32_t type);
bool DXIsWholeNumber(DXDataType type);
bool DXIsSigned(DXDataType type);
bool DXIsFloat(DXDataType type);
bool DXIsString(DXDataType type);

// Control ids on widgets.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);  // 0 when none
// The first descendant of `dialog` (or `dialog` itself) with that id.
QWidget* FindControl(const QWidget* dialog, int id);

// Messages of the checks.
constexpr uint32_t kIdPleaseEnter = 32550;    // "Please enter %1."
constexpr uint32_t kIdInvalidLength = 32551;  // "%1:\nInvalid text length.\n..."
constexpr uint32_t kIdInvalidValue = 32552;   // "%1:\nInvalid value.\n..."

// Fills "%1" .. "%3" of a message template with the given texts.
QString DXFormatMessage(uint32_t templateId, const QString& label, const QString& min = {},
                        const QString& max = {});
// Shows a check's message in the program's message box over `parent`.
void DXShowMessage(QWidget* parent, const QString& text);

// The label text of a control: the text of the label that names it (its
// buddy label, or the label of its form row), trimmed, without one trailing
// colon and without "&" mnemonic markers ("&&" leaves one "&").
QWidget* FindLabelWindow(const QWidget* dialog, const QWidget* control);
QString CleanLabelText(const QString& text);

}  // namespace quillock
