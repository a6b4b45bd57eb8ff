/*
 * Connects dialog widgets to PDXData values: each PDXControl finds its widget by id in Attach,
 * Load puts the data's text into the widget, Validate checks the widget's text and reports a
 * formatted message, and Store writes it back. Subclasses translate DXValue text to and from one
 * family of widgets: edits, check boxes and radio groups, lists and combo boxes, date-time
 * pickers, sliders and widgets with a "value" property. A DXValue without a value means no common
 * value, and each family shows and returns that state in its own way. CreateDXControl picks the
 * subclass from the kind inside the code.
 */
#include "shell/binding/dx_control.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTextEdit>

namespace quillock {

// --- PDXControl ---------------------------------------------------------------

PDXControl::PDXControl(int id, uint32_t code, std::unique_ptr<PDXData> data)
    : m_id(id), m_code(code), m_data(std::move(data)) {}

// Must run before Load, Validate and Store; each returns early while no widget was found.
bool PDXControl::Attach(QWidget* dialog) {
  m_dialog = dialog;
  m_window = FindControl(dialog, m_id);
  return m_window != nullptr;
}

QWidget* PDXControl::GetLabelWindow() const {
  return FindLabelWindow(m_dialog, m_window);
}

QString PDXControl::GetLabel() const {
  // An explicit label wins over the text of the neighbouring label widget.
  if (!m_label.isEmpty()) return m_label;
  QWidget* label = GetLabelWindow();
  if (auto* text = qobject_cast<QLabel*>(label)) return CleanLabelText(text->text());
  if (auto* button = qobject_cast<QAbstractButton*>(label)) return CleanLabelText(button->text());
  return {};
}

std::vector<QWidget*> PDXControl::Windows() const {
  if (!m_window) return {};
  return {m_window.data()};
}

void PDXControl::Show(bool show) {
  for (QWidget* window : Windows()) window->setVisible(show);
  // The label is shown and hidden along with the control, though Disable leaves it alone.
  if (QWidget* label = GetLabelWindow()) label->setVisible(show);
}

void PDXControl::Disable(bool disable) {
  for (QWidget* window : Windows()) window->setEnabled(!disable);
}

void PDXControl::FocusControl() {
  if (m_window) m_window->setFocus(Qt::OtherFocusReason);
}

void PDXControl::Load() {
  if (!m_window) return;
  const DXValue value = m_data->ToText();
  // Remembered so that edits can return no value when a field loaded without one stays empty.
  m_hadValue = value.has;
  SetValue(value);
}

bool PDXControl::Validate() {
  // A control whose widget is missing always passes, so it never blocks storing the rest.
  if (!m_window) return true;
  DXProblem problem;
  if (m_data->Validate(GetValue(), problem)) return true;
  const QString message = DXFormatMessage(problem.templateId, GetLabel(), problem.min, problem.max);
  // The message goes to the dialog, or to the widget when Attach had no dialog; focus then moves
  // to the failing control.
  DXShowMessage(m_dialog ? m_dialog.data() : m_window.data(), message);
  FocusControl();
  return false;
}

void PDXControl::Store() {
  if (!m_window) return;
  m_data->FromText(GetValue());
}

// --- edit fields ------------------------------------------------------------------

void PDXControlEdit::Disable(bool disable) {
  // Edit fields become read-only rather than disabled, so their text stays selectable.
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) {
    line->setReadOnly(disable);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_window)) {
    plain->setReadOnly(disable);
  } else if (auto* rich = qobject_cast<QTextEdit*>(m_window)) {
    rich->setReadOnly(disable);
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(m_window)) {
    spin->setReadOnly(disable);
  } else {
    // Any other widget falls back to plain enabling and disabling.
    PDXControl::Disable(disable);
  }
}

void PDXControlEdit::SetValue(const DXValue& value) {
  const QString text = value.has ? value.text : QString();
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) {
    line->setText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_window)) {
    plain->setPlainText(text);
  } else if (auto* rich = qobject_cast<QTextEdit*>(m_window)) {
    rich->setPlainText(text);
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(m_window)) {
    // For spin boxes the text goes into the inner line edit, and interpretText turns it into the
    // box's value.
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setText(text);
    spin->interpretText();
  }
}

DXValue PDXControlEdit::GetValue() const {
  QString text;
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) {
    text = line->text();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_window)) {
    text = plain->toPlainText();
  } else if (auto* rich = qobject_cast<QTextEdit*>(m_window)) {
    text = rich->toPlainText();
  } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(m_window)) {
    text = spin->text();
  }
  // Filled with no value and still empty: still no value.
  if (!m_hadValue && text.isEmpty()) return DXValue::None();
  return DXValue::Of(text);
}

void PDXControlEdit::FocusControl() {
  PDXControl::FocusControl();
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) line->selectAll();
}

// --- check boxes and radio groups ----------------------------------------------------

std::vector<QAbstractButton*> PDXControlCheckBoxRadio::Group() const {
  auto* first = qobject_cast<QAbstractButton*>(m_window);
  if (!first) return {};
  // A check box is a group of one.
  if (DXKindOf(m_code) == kDXCtlCheckBox) return {first};
  if (QButtonGroup* group = first->group()) {
    const QList<QAbstractButton*> buttons = group->buttons();
    std::vector<QAbstractButton*> result;
    const qsizetype at = buttons.indexOf(first);
    // Buttons of a QButtonGroup from this one on; if it is not listed, the whole group.
    for (qsizetype i = at < 0 ? 0 : at; i < buttons.size(); ++i) result.push_back(buttons[i]);
    return result;
  }
  // The radio buttons following the first one under the same parent, until
  // another kind of button interrupts them.
  std::vector<QAbstractButton*> result{first};
  if (QWidget* parent = first->parentWidget()) {
    const QObjectList& siblings = parent->children();
    // Children radioA, radioB, a QLabel, radioC, a QCheckBox, radioD give A, B and C: a label is
    // no button and does not stop the scan, the check box does.
    for (qsizetype i = siblings.indexOf(first) + 1; i < siblings.size(); ++i) {
      auto* radio = qobject_cast<QRadioButton*>(siblings[i]);
      if (radio) {
        result.push_back(radio);
      } else if (qobject_cast<QAbstractButton*>(siblings[i])) {
        break;
      }
    }
  }
  return result;
}

std::vector<QWidget*> PDXControlCheckBoxRadio::Windows() const {
  std::vector<QWidget*> windows;
  for (QAbstractButton* button : Group()) windows.push_back(button);
  return windows;
}

void PDXControlCheckBoxRadio::SetValue(const DXValue& value) {
  const DXControlKind kind = DXKindOf(m_code);
  if (kind == kDXCtlCheckBox) {
    auto* box = qobject_cast<QCheckBox*>(m_window);
    if (!box) return;
    // The undecided state is offered only when there was no common value.
    box->setTristate(!value.has);
    // Any integer other than 0 checks the box; "0" clears it.
    box->setCheckState(!value.has                        ? Qt::PartiallyChecked
                       : DXParseInteger(value.text) != 0 ? Qt::Checked
                                                         : Qt::Unchecked);
    return;
  }
  const std::vector<QAbstractButton*> group = Group();
  // -1 matches no index, so no value leaves every button cleared.
  const int64_t index = value.has ? DXParseInteger(value.text) : -1;
  for (size_t i = 0; i < group.size(); ++i) {
    const bool exclusive = group[i]->autoExclusive();
    group[i]->setAutoExclusive(false);  // lets every button be cleared
    group[i]->setChecked(static_cast<int64_t>(i) == index);
    // Each button's own exclusivity is restored afterwards.
    group[i]->setAutoExclusive(exclusive);
  }
}

DXValue PDXControlCheckBoxRadio::GetValue() const {
  const DXControlKind kind = DXKindOf(m_code);
  if (kind == kDXCtlCheckBox) {
    auto* box = qobject_cast<QCheckBox*>(m_window);
    if (!box || box->checkState() == Qt::PartiallyChecked) return DXValue::None();
    return DXValue::Of(box->checkState() == Qt::Checked ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
  }
  const std::vector<QAbstractButton*> group = Group();
  for (size_t i = 0; i < group.size(); ++i) {
    // The position of the first checked button in Group order.
    if (group[i]->isChecked()) return DXValue::Of(QString::number(i));
  }
  // RadioNone returns no value when nothing is checked; other radio kinds return "-1".
  if (kind == kDXCtlRadioNone) return DXValue::None();
  return DXValue::Of(QStringLiteral("-1"));
}

// --- lists and combo boxes ------------------------------------------------------------

void PDXControlListCombo::SetValue(const DXValue& value) {
  const DXControlKind kind = DXKindOf(m_code);
  if (auto* combo = qobject_cast<QComboBox*>(m_window)) {
    int index = -1;
    if (value.has) {
      if (kind == kDXCtlComboIndex) {
        index = static_cast<int>(DXParseInteger(value.text));
      } else if (kind == kDXCtlComboData) {
        // Looked up first as a 64-bit number, then as an int, to match item data stored either
        // way.
        index = combo->findData(static_cast<qlonglong>(DXParseInteger(value.text)));
        if (index < 0) index = combo->findData(static_cast<int>(DXParseInteger(value.text)));
      } else {
        // Text combos need an exact, case-sensitive match.
        index = combo->findText(value.text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
      }
    }
    // An index out of range, or no match, leaves the combo with no current item.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    // An editable text combo also shows the text itself, even when no item matches it.
    if (combo->isEditable() && kind == kDXCtlComboText)
      combo->setEditText(value.has ? value.text : QString());
    return;
  }
  auto* list = qobject_cast<QListWidget*>(m_window);
  if (!list) return;
  int row = -1;
  if (value.has) {
    if (kind == kDXCtlListIndex) {
      row = static_cast<int>(DXParseInteger(value.text));
    } else {
      for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        // Data lists compare each item's UserRole value as a 64-bit number.
        const bool match = kind == kDXCtlListText ? item->text() == value.text
                                                  : item->data(Qt::UserRole).toLongLong() ==
                                                        DXParseInteger(value.text);
        if (match) {
          row = i;
          break;
        }
      }
    }
  }
  // Clearing the selection as well makes GetValue report no value.
  if (row < 0 || row >= list->count()) {
    list->setCurrentRow(-1);
    list->clearSelection();
  } else {
    list->setCurrentRow(row);
  }
}

DXValue PDXControlListCombo::GetValue() const {
  const DXControlKind kind = DXKindOf(m_code);
  if (auto* combo = qobject_cast<QComboBox*>(m_window)) {
    // An editable text combo always returns its typed text, even an empty one, never no value.
    if (kind == kDXCtlComboText && combo->isEditable()) return DXValue::Of(combo->currentText());
    const int index = combo->currentIndex();
    if (index < 0) return DXValue::None();
    if (kind == kDXCtlComboIndex) return DXValue::Of(QString::number(index));
    if (kind == kDXCtlComboData)
      return DXValue::Of(QString::number(combo->itemData(index).toLongLong()));
    return DXValue::Of(combo->itemText(index));
  }
  auto* list = qobject_cast<QListWidget*>(m_window);
  if (!list) return DXValue::None();
  const QListWidgetItem* item = list->currentItem();
  // A current item that is not selected counts as no value.
  if (!item || !item->isSelected()) return DXValue::None();
  if (kind == kDXCtlListIndex) return DXValue::Of(QString::number(list->row(item)));
  if (kind == kDXCtlListText) return DXValue::Of(item->text());
  return DXValue::Of(QString::number(item->data(Qt::UserRole).toLongLong()));
}

// --- date and time ------------------------------------------------------------------------

PDateTimePicker::PDateTimePicker(QWidget* parent, int32_t mode)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateTimeEdit(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_check);
  layout->addWidget(m_edit, 1);
  // Dates and date-times get a calendar popup; times do not.
  m_edit->setCalendarPopup(mode != kDXTime);
  m_edit->setDisplayFormat(mode == kDXDate   ? QLocale().dateFormat(QLocale::ShortFormat)
                           : mode == kDXTime ? QLocale().timeFormat(QLocale::ShortFormat)
                                             : QLocale().dateTimeFormat(QLocale::ShortFormat));
  // A new picker starts at the current time, checked.
  m_edit->setDateTime(QDateTime::currentDateTime());
  m_check->setChecked(true);
  // Unchecking the box disables the editor.
  connect(m_check, &QCheckBox::toggled, m_edit, &QWidget::setEnabled);
  connect(m_check, &QCheckBox::toggled, this, &PDateTimePicker::changed);
  connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &PDateTimePicker::changed);
  // Focus given to the picker goes to its editor.
  setFocusProxy(m_edit);
}

bool PDateTimePicker::IsChecked() const {
  return m_check->isChecked();
}

void PDateTimePicker::SetChecked(bool checked) {
  m_check->setChecked(checked);
}

void PDXControlDateTimePick::SetValue(const DXValue& value) {
  // The data's Extra value selects date, time or date-time.
  const int32_t mode = m_data->Extra();
  auto* picker = qobject_cast<PDateTimePicker*>(m_window);
  QDateTimeEdit* edit = picker ? picker->Edit() : qobject_cast<QDateTimeEdit*>(m_window);
  if (!edit) return;
  // No value, or blank text, unchecks the picker and leaves the editor's date untouched.
  const bool checked = value.has && !value.text.trimmed().isEmpty();
  if (checked) {
    // Parsed with the same format GetValue writes, so a stored value reads back.
    const QString& format = DXDateFormat(mode);
    if (mode == kDXTime) {
      edit->setTime(QTime::fromString(value.text.trimmed(), format));
    } else if (mode == kDXDate) {
      edit->setDate(QDate::fromString(value.text.trimmed(), format));
    } else {
      edit->setDateTime(QDateTime::fromString(value.text.trimmed(), format));
    }
  }
  if (picker) picker->SetChecked(checked);
}

DXValue PDXControlDateTimePick::GetValue() const {
  const int32_t mode = m_data->Extra();
  auto* picker = qobject_cast<PDateTimePicker*>(m_window);
  QDateTimeEdit* edit = picker ? picker->Edit() : qobject_cast<QDateTimeEdit*>(m_window);
  // A bare QDateTimeEdit always yields a value; a picker yields none while unchecked.
  if (!edit || (picker && !picker->IsChecked())) return DXValue::None();
  const QString& format = DXDateFormat(mode);
  if (mode == kDXTime) return DXValue::Of(edit->time().toString(format));
  if (mode == kDXDate) return DXValue::Of(edit->date().toString(format));
  return DXValue::Of(edit->dateTime().toString(format));
}

// --- sliders and value controls -------------------------------------------------------------

bool PDXControlSlider::Attach(QWidget* dialog) {
  const bool found = PDXControl::Attach(dialog);
  // The data's range is applied right after attaching, before any Load sets a value.
  RangeChanged();
  return found;
}

void PDXControlSlider::RangeChanged() {
  auto* slider = qobject_cast<QSlider*>(m_window);
  if (!slider) return;
  // An empty Min or Max keeps the range the slider already has.
  const int min =
      m_data->Min().isEmpty() ? slider->minimum() : static_cast<int>(DXParseInteger(m_data->Min()));
  const int max =
      m_data->Max().isEmpty() ? slider->maximum() : static_cast<int>(DXParseInteger(m_data->Max()));
  slider->setRange(min, max);
}

void PDXControlSlider::SetValue(const DXValue& value) {
  if (auto* slider = qobject_cast<QSlider*>(m_window)) {
    // No value moves the slider to its minimum.
    slider->setValue(value.has ? static_cast<int>(DXParseInteger(value.text)) : slider->minimum());
  }
}

DXValue PDXControlSlider::GetValue() const {
  auto* slider = qobject_cast<QSlider*>(m_window);
  // A slider always reports its position; it has no state without a value.
  return slider ? DXValue::Of(QString::number(slider->value())) : DXValue::None();
}

void PDXControlValue::SetValue(const DXValue& value) {
  // No value leaves the property unchanged.
  if (m_window && value.has)
    m_window->setProperty("value", static_cast<int>(DXParseInteger(value.text)));
}

DXValue PDXControlValue::GetValue() const {
  if (!m_window) return DXValue::None();
  const QVariant value = m_window->property("value");
  // A widget without a "value" property reports no value.
  return value.isValid() ? DXValue::Of(QString::number(value.toLongLong())) : DXValue::None();
}

std::unique_ptr<PDXControl> CreateDXControl(int id, uint32_t code, std::unique_ptr<PDXData> data) {
  // Without data no control is made.
  if (!data) return nullptr;
  switch (DXKindOf(code)) {
    case kDXCtlEdit:
      return std::make_unique<PDXControlEdit>(id, code, std::move(data));
    case kDXCtlListIndex:
    case kDXCtlListText:
    case kDXCtlComboIndex:
    case kDXCtlComboText:
    case kDXCtlComboData:
    case kDXCtlListData:
      return std::make_unique<PDXControlListCombo>(id, code, std::move(data));
    case kDXCtlCheckBox:
    case kDXCtlRadio:
    case kDXCtlRadioNone:
      return std::make_unique<PDXControlCheckBoxRadio>(id, code, std::move(data));
    case kDXCtlDateTime:
      return std::make_unique<PDXControlDateTimePick>(id, code, std::move(data));
    case kDXCtlValue11:
    case kDXCtlValue12:
      return std::make_unique<PDXControlValue>(id, code, std::move(data));
    case kDXCtlSlider:
      return std::make_unique<PDXControlSlider>(id, code, std::move(data));
    // A kind with no control class gives nullptr, as missing data does.
    default:
      return nullptr;
  }
}

}  // namespace quillock
