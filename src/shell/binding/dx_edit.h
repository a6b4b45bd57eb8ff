#pragma once
// The edit binding set: PDataExchange owns one PDXEdit per bound control. It
// serves edit fields with typed input (a rejected character beeps and is not
// inserted), up-down steps by buttons and arrow keys, numeric ranges, and a
// few check box, list and radio kinds.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class QToolButton;

namespace quillock {

enum PDXEditKind : int {
  kEditCharBuffer = 0,    // char16_t buffer; maximum length = capacity - 1
  kEditString = 1,        // std::u16string
  kEditInt = 2,           // int32_t "%d"
  kEditUShort = 3,        // uint16_t "%hu"
  kEditULong = 4,         // uint32_t "%lu"
  kEditShort = 5,         // int16_t "%hd"
  kEditLong = 6,          // int32_t "%ld"
  kEditUShortTenths = 7,  // uint16_t holding tenths, "%.1f"
  kEditLongTenths = 8,    // int32_t holding tenths, "%.1f"
  kEditByte = 9,          // uint8_t "%u"
  kEditFloat = 100,       // float "%.5g"
  kEditDouble = 101,      // double "%.5g"
  kEditCheck = 200,       // check box <-> uint16_t 0 or 1
  kEditListIndex = 201,   // list box <-> int32_t selection index
  kEditComboIndex = 202,  // combo box <-> int32_t selection index
  kEditComboText = 203,   // combo box or list <-> std::u16string; items from the item list
  kEditCheckBits = 300,   // check boxes first..last <-> bit i of a uint32_t
  kEditRadioIndex = 301,  // radio buttons first..last <-> int32_t index
};

// Option bits of a binding.
enum PDXEditOption : uint32_t {
  kEditNotSubclassed = 1,   // no typing filter, no up-down buttons
  kEditZeroShowsEmpty = 2,  // 0 is shown empty, empty is read as 0
};

// Flags of Validate.
enum PDXValidateFlag : uint32_t {
  kValidateQuiet = 1,  // no message, no focus change
  kValidateGoOn = 2,   // go on after a failure (the result still fails)
  kValidateSkip = 4,   // validate all bindings except the given id
};

// Small up and down arrow buttons beside (inside the right end of) an edit field.
class PUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit PUpDown(QWidget* parent = nullptr);
 signals:
  void stepped(int direction);  // +1 up, -1 down

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* m_up;
  QToolButton* m_down;
};

class PDataExchange;

class PDXEdit : public QObject {
  Q_OBJECT
 public:
  PDXEdit(int kind, int id, void* variable, uint32_t options, int lastId = 0);

  int Kind() const { return m_kind; }
  int Id() const { return m_id; }
  QWidget* Window() const { return m_window; }
  QWidget* LabelWindow() const { return m_label; }
  PUpDown* UpDown() const { return m_upDown; }

  void SetRange(int32_t min, int32_t max) {
    m_min = min;
    m_max = max;
  }
  void SetStep(int32_t step) { m_step = step; }
  void SetFloatRange(double min, double max) {
    m_fmin = min;
    m_fmax = max;
  }
  void SetFloatStep(double step) { m_fstep = step; }
  void SetItems(const QStringList& items) { m_items = items; }
  // The size of a character buffer (kEditCharBuffer), terminator included.
  void SetCapacity(int capacity) { m_capacity = capacity; }
  void SetLabelText(const QString& label) { m_labelText = label; }

  void Attach(QWidget* dialog);
  void Load();
  // True when the value is acceptable or the binding is skipped.
  bool Validate(bool quiet);
  void Store();
  // Reads the field, adds direction * step, clamps, writes it back.
  void Step(int direction);
  // Creates up-down buttons inside the right end of the field.
  PUpDown* CreateUpDown();
  QString Label() const;
  bool IsSkipped() const;
  void FocusAndSelect();
  // The value as printed in the field (empty when the zero-shows-empty
  // option hides a 0).
  QString FieldText() const;
  // Whether a typed character is accepted for this kind.
  bool Accepts(QChar c) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsText() const { return m_kind == kEditCharBuffer || m_kind == kEditString; }
  bool IsInteger() const { return m_kind >= kEditInt && m_kind <= kEditByte; }
  bool IsTenths() const { return m_kind == kEditUShortTenths || m_kind == kEditLongTenths; }
  bool IsFloat() const { return m_kind == kEditFloat || m_kind == kEditDouble; }
  QString Text() const;
  void SetText(const QString& text);
  int64_t ReadInteger() const;  // the variable (tenths as stored)
  void WriteInteger(int64_t value);
  int64_t ParseField(const QString& text) const;  // field text -> stored integer
  QString PrintInteger(int64_t stored) const;
  std::vector<QWidget*> Range() const;  // the controls first..last

  int m_kind;
  int m_id;
  int m_lastId;
  void* m_variable;
  uint32_t m_options;
  int32_t m_min = std::numeric_limits<int32_t>::min();
  int32_t m_max = std::numeric_limits<int32_t>::max();
  int32_t m_step = 1;
  double m_fmin = std::numeric_limits<double>::lowest();
  double m_fmax = std::numeric_limits<double>::max();
  double m_fstep = 1.0;
  int m_capacity = 0;
  QStringList m_items;
  QString m_labelText;
  QPointer<QWidget> m_dialog;
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_label;
  QPointer<PUpDown> m_upDown;
};

class PDataExchange {
 public:
  PDataExchange() = default;
  PDataExchange(const PDataExchange&) = delete;
  PDataExchange& operator=(const PDataExchange&) = delete;

  // Text kinds: `capacity` is the buffer size of kEditCharBuffer.
  PDXEdit* BindText(int id, char16_t* buffer, int capacity, uint32_t options = 0);
  PDXEdit* BindString(int id, std::u16string* text, uint32_t options = 0, int32_t minLength = 0,
                      int32_t maxLength = std::numeric_limits<int32_t>::max());
  // Integer kinds (2 to 9) with their range and step.
  PDXEdit* BindInteger(int kind, int id, void* variable, uint32_t options = 0,
                       int32_t min = std::numeric_limits<int32_t>::min(),
                       int32_t max = std::numeric_limits<int32_t>::max(), int32_t step = 0);
  PDXEdit* BindFloat(int kind, int id, void* variable, uint32_t options = 0,
                     double min = std::numeric_limits<double>::lowest(),
                     double max = std::numeric_limits<double>::max(), double step = 1.0);
  // Kinds 200 to 203; items for kind 203.
  PDXEdit* BindChoice(int kind, int id, void* variable, const QStringList& items = {});
  // Kinds 300 and 301 over the controls firstId..lastId.
  PDXEdit* BindGroup(int kind, int firstId, int lastId, void* variable);

  void SetRange(int id, int32_t min, int32_t max);
  void SetRange(int id, double min, double max);

  void Attach(QWidget* dialog);
  void Load(int id = 0);
  bool Validate(int id = 0, uint32_t flags = 0);
  void Store(int id = 0);

  void Enable(int id, bool enable);
  void Show(int id, bool show);
  void SetReadOnly(int id, bool readOnly);
  void Focus(int id);
  // A caller's own message for a control: shown, then the control is focused.
  void ShowMessage(int id, const QString& text);

  PDXEdit* Find(int id) const;
  QWidget* Dialog() const { return m_dialog; }

 private:
  PDXEdit* Add(std::unique_ptr<PDXEdit> edit);

  QWidget* m_dialog = nullptr;
  std::vector<std::unique_ptr<PDXEdit>> m_edits;
};

}  // namespace quillock
