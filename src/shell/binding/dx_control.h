#pragma once
// PDXControl: the control side of a binding of the general set. It owns its
// PDXData and moves value texts in and out of one kind of Qt widget.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/binding/dx_data.h"
#include "shell/binding/dx_types.h"

class QAbstractButton;
class QCheckBox;
class QDateTimeEdit;

namespace quillock {

class PDXControl {
 public:
  PDXControl(int id, uint32_t code, std::unique_ptr<PDXData> data);
  virtual ~PDXControl() = default;
  PDXControl(const PDXControl&) = delete;
  PDXControl& operator=(const PDXControl&) = delete;

  // Finds the control window in the dialog; false when it has none with the id.
  virtual bool Attach(QWidget* dialog);
  virtual int GetId() const { return m_id; }
  virtual QWidget* GetLabelWindow() const;
  // The explicit label, else the text of the label window, cleaned.
  virtual QString GetLabel() const;
  // Also shows or hides the label.
  virtual void Show(bool show);
  // Edit fields become read-only instead of greyed.
  virtual void Disable(bool disable);
  virtual void SetValue(const DXValue& value) = 0;
  virtual DXValue GetValue() const = 0;
  virtual void RangeChanged() {}

  // Fill the control from the variables; check the control's value (showing
  // the message and focusing the control on failure); store the value.
  void Load();
  bool Validate();
  void Store();

  void SetLabelText(const QString& label) { m_label = label; }
  uint32_t Code() const { return m_code; }
  QWidget* Window() const { return m_window; }
  QWidget* Dialog() const { return m_dialog; }
  PDXData& Data() { return *m_data; }
  const PDXData& Data() const { return *m_data; }
  bool HadValue() const { return m_hadValue; }

 protected:
  // The widgets that are shown, hidden and disabled together.
  virtual std::vector<QWidget*> Windows() const;
  virtual void FocusControl();

  int m_id;
  QPointer<QWidget> m_dialog;
  QPointer<QWidget> m_window;
  uint32_t m_code;
  QString m_label;
  bool m_hadValue = true;
  std::unique_ptr<PDXData> m_data;
};

// Edit fields: QLineEdit, QPlainTextEdit, QTextEdit (plain text), spin boxes.
class PDXControlEdit : public PDXControl {
 public:
  using PDXControl::PDXControl;
  void Disable(bool disable) override;
  void SetValue(const DXValue& value) override;
  DXValue GetValue() const override;

 protected:
  void FocusControl() override;
};

// Check boxes (kind 5) and groups of radio buttons (kinds 6 and 7). A group
// starts at the bound button: the buttons of its QButtonGroup, or else the
// auto-exclusive radio buttons that follow it under the same parent.
class PDXControlCheckBoxRadio : public PDXControl {
 public:
  using PDXControl::PDXControl;
  void SetValue(const DXValue& value) override;
  DXValue GetValue() const override;
  std::vector<QAbstractButton*> Group() const;

 protected:
  std::vector<QWidget*> Windows() const override;
};

// List widgets and combo boxes (kinds 1 to 4, 9, 10). Item data is read as
// an integer from Qt::UserRole of a list item or the item data of a combo box.
class PDXControlListCombo : public PDXControl {
 public:
  using PDXControl::PDXControl;
  void SetValue(const DXValue& value) override;
  DXValue GetValue() const override;
};

// PDateTimePicker, or a plain QDateTimeEdit (always checked).
class PDXControlDateTimePick : public PDXControl {
 public:
  using PDXControl::PDXControl;
  void SetValue(const DXValue& value) override;
  DXValue GetValue() const override;
};

// QSlider (kind 13): its range is the binding's minimum and maximum.
class PDXControlSlider : public PDXControl {
 public:
  using PDXControl::PDXControl;
  void SetValue(const DXValue& value) override;
  DXValue GetValue() const override;
  void RangeChanged() override;
  bool Attach(QWidget* dialog) override;
};

// Kinds 11 and 12: any widget with an integer property "value".
class PDXControlValue : public PDXControl {
 public:
  using PDXControl::PDXControl;
  void SetValue(const DXValue& value) override;
  DXValue GetValue() const override;
};

// The control side for a control kind, or null for kinds of 14 or more.
std::unique_ptr<PDXControl> CreateDXControl(int id, uint32_t code, std::unique_ptr<PDXData> data);

// A date-and-time picker that can be unchecked (no date): a check box
// followed by a date-time field. Mode as the binding's extra number.
class PDateTimePicker : public QWidget {
  Q_OBJECT
 public:
  explicit PDateTimePicker(QWidget* parent = nullptr, int32_t mode = kDXDate);
  bool IsChecked() const;
  void SetChecked(bool checked);
  QDateTimeEdit* Edit() const { return m_edit; }
  QCheckBox* CheckBox() const { return m_check; }

 signals:
  void changed();

 private:
  QCheckBox* m_check;
  QDateTimeEdit* m_edit;
};

}  // namespace quillock
