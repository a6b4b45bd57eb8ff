/*
 * Binds dialog controls to caller-owned variables and moves values between them in both
 * directions. PDataExchange owns one PDXEdit per binding and attaches each to the dialog by
 * control id. After that, Load copies variables into controls, Validate checks field text against
 * a length or value range, and Store copies control state back. Each of these works on one id or,
 * with id 0, on every binding. Numeric line edits get a key filter that beeps at rejected
 * characters, and a stepper driven by PUpDown buttons or the arrow keys that moves the value by
 * the binding's step within its range.
 */
#include "shell/binding/dx_edit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/format.h"
#include "shell/binding/dx_data.h"
#include "shell/binding/dx_types.h"

namespace quillock {

// --- PUpDown ------------------------------------------------------------------

PUpDown::PUpDown(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {m_up, m_down}) {
    // Auto-repeat makes a held button keep emitting clicked, so the value keeps stepping while the
    // button is pressed.
    button->setAutoRepeat(true);
    // Without focus the buttons never take it from the edit field, so typing in the field goes on
    // after a click.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
  }
  connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(+1); });
  connect(m_down, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void PUpDown::resizeEvent(QResizeEvent*) {
  // The down button takes the remainder so an odd height is fully covered: a height of 21 gives
  // the up button 10 pixels and the down button 11.
  const int half = height() / 2;
  m_up->setGeometry(0, 0, width(), half);
  m_down->setGeometry(0, half, width(), height() - half);
}

// --- PDXEdit -------------------------------------------------------------------

PDXEdit::PDXEdit(int kind, int id, void* variable, uint32_t options, int lastId)
    : m_kind(kind), m_id(id), m_lastId(lastId), m_variable(variable), m_options(options) {
  // Tenths kinds store ten times the shown value, so a default step of 10 stored units changes the
  // field by 1.0. BindInteger replaces this only when its step is nonzero.
  if (IsTenths()) m_step = 10;
}

// For group kinds, collects the controls with ids m_id..m_lastId that exist, skipping missing ids.
// Other kinds return just the attached window. Load and Store use this only to decide whether
// there is anything to work on.
std::vector<QWidget*> PDXEdit::Range() const {
  std::vector<QWidget*> controls;
  if (m_kind == kEditCheckBits || m_kind == kEditRadioIndex) {
    for (int id = m_id; id <= m_lastId; ++id) {
      if (QWidget* control = FindControl(m_dialog, id)) controls.push_back(control);
    }
  } else if (m_window) {
    controls.push_back(m_window);
  }
  return controls;
}

void PDXEdit::Attach(QWidget* dialog) {
  m_dialog = dialog;
  // With no control carrying m_id, the binding stays detached: Validate treats it as skipped, and
  // Text, SetText and Step do nothing.
  m_window = FindControl(dialog, m_id);
  if (!m_window) return;
  m_label = FindLabelWindow(dialog, m_window);
  auto* line = qobject_cast<QLineEdit*>(m_window);
  // One character is left free for the terminator that Store writes. For example, capacity 32
  // allows 31 characters.
  if (line && m_kind == kEditCharBuffer && m_capacity > 0) line->setMaxLength(m_capacity - 1);
  // BindChoice and BindGroup always pass kEditNotSubclassed, so only text and numeric line edits
  // get the key filter and a stepper.
  if (line && !(m_options & kEditNotSubclassed)) {
    line->installEventFilter(this);
    // Up-down buttons placed right after the field become its buddy.
    if (QWidget* parent = line->parentWidget()) {
      const QObjectList& siblings = parent->children();
      // A stepper counts as this field's buddy only if it is the very next child of the same
      // parent.
      const qsizetype at = siblings.indexOf(line);
      if (at >= 0 && at + 1 < siblings.size()) {
        if (auto* upDown = qobject_cast<PUpDown*>(siblings[at + 1])) {
          m_upDown = upDown;
          connect(upDown, &PUpDown::stepped, this, &PDXEdit::Step);
        }
      }
    }
  }
  if (m_kind == kEditComboText) {
    if (auto* combo = qobject_cast<QComboBox*>(m_window)) {
      // The bound items replace whatever the control held, so Load's text search runs over
      // m_items.
      combo->clear();
      combo->addItems(m_items);
    } else if (auto* list = qobject_cast<QListWidget*>(m_window)) {
      list->clear();
      list->addItems(m_items);
    }
  }
}

PUpDown* PDXEdit::CreateUpDown() {
  auto* line = qobject_cast<QLineEdit*>(m_window);
  // Returns the stepper that Attach found or an earlier call created. Returns null for
  // non-line-edit controls and for kEditNotSubclassed. This way repeated calls create at most one
  // stepper.
  if (!line || m_upDown || (m_options & kEditNotSubclassed)) return m_upDown;
  auto* upDown = new PUpDown(line);
  // Three quarters of the field's height wide, at its right end.
  const int height = line->height();
  // The size is computed from the field's size at this call. For example, a field 24 high gets an
  // 18-wide stepper at x = field width - 18.
  const int width = height * 3 / 4;
  upDown->setGeometry(line->width() - width, 0, width, height);
  // The right text margin keeps typed text from running under the buttons.
  line->setTextMargins(0, 0, width, 0);
  upDown->show();
  m_upDown = upDown;
  connect(upDown, &PUpDown::stepped, this, &PDXEdit::Step);
  return upDown;
}

QString PDXEdit::Label() const {
  // Text set with SetLabelText takes precedence over the found label. Found label text is stripped
  // of mnemonics and of one trailing colon.
  if (!m_labelText.isEmpty()) return m_labelText;
  if (auto* label = m_label.data()) {
    const QVariant text = label->property("text");
    if (text.isValid()) return CleanLabelText(text.toString());
  }
  return {};
}

bool PDXEdit::Accepts(QChar c) const {
  const bool digit = c >= u'0' && c <= u'9';
  // Both '.' and the character returned by DecimalCharacter count as a decimal point.
  const bool decimal = c == u'.' || c.unicode() == DecimalCharacter();
  switch (m_kind) {
    case kEditInt:
    case kEditShort:
    case kEditLong:
      // The key filter does not check where '-' is placed; a misplaced sign is left for parsing.
      return digit || c == u'-';
    case kEditUShort:
    case kEditULong:
    case kEditByte:
      return digit;
    case kEditUShortTenths:
      return digit || decimal;
    case kEditLongTenths:
    case kEditFloat:
    case kEditDouble:
      return digit || decimal || c == u'-';
    default:
      // Text, choice and group kinds accept every character.
      return true;
  }
}

bool PDXEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Arrow keys step only when no modifier is held. The event is consumed, so the cursor does not
  // move.
  if ((IsInteger() || IsFloat()) && key->modifiers() == Qt::NoModifier &&
      (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    Step(key->key() == Qt::Key_Up ? +1 : -1);
    return true;
  }
  // Ctrl and Alt combinations pass through untouched, so shortcuts keep working.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = key->text();
  for (const QChar c : text) {
    // Control characters such as backspace, tab and enter, and DEL, are skipped so editing keys
    // still work.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) continue;
    if (!Accepts(c)) {
      // A single rejected character blocks the whole key event's text.
      QApplication::beep();
      return true;
    }
  }
  // Only key presses are examined, so text that arrives by other means is not filtered here.
  return false;
}

QString PDXEdit::Text() const {
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) return line->text();
  // Widgets other than QLineEdit are read through a plainText property. Without one, the text is
  // empty.
  const QVariant text = m_window ? m_window->property("plainText") : QVariant();
  return text.isValid() ? text.toString() : QString();
}

void PDXEdit::SetText(const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) {
    line->setText(text);
  } else if (m_window && m_window->property("plainText").isValid()) {
    m_window->setProperty("plainText", text);
  }
}

// Widens the stored value to 64 bits according to the width of the kind. kEditInt, kEditLong and
// kEditLongTenths all read 32-bit signed.
int64_t PDXEdit::ReadInteger() const {
  switch (m_kind) {
    case kEditInt:
    case kEditLong:
    case kEditLongTenths:
      return *static_cast<const int32_t*>(m_variable);
    case kEditUShort:
    case kEditUShortTenths:
      return *static_cast<const uint16_t*>(m_variable);
    case kEditULong:
      return *static_cast<const uint32_t*>(m_variable);
    case kEditShort:
      return *static_cast<const int16_t*>(m_variable);
    case kEditByte:
      return *static_cast<const uint8_t*>(m_variable);
    default:
      return 0;
  }
}

// The casts keep only the low bits of the target width. For example, 70000 written to a uint16_t
// kind becomes 4464. Validate's range check is what keeps values in bounds.
void PDXEdit::WriteInteger(int64_t value) {
  switch (m_kind) {
    case kEditInt:
    case kEditLong:
    case kEditLongTenths:
      *static_cast<int32_t*>(m_variable) = static_cast<int32_t>(value);
      break;
    case kEditUShort:
    case kEditUShortTenths:
      *static_cast<uint16_t*>(m_variable) = static_cast<uint16_t>(value);
      break;
    case kEditULong:
      *static_cast<uint32_t*>(m_variable) = static_cast<uint32_t>(value);
      break;
    case kEditShort:
      *static_cast<int16_t*>(m_variable) = static_cast<int16_t>(value);
      break;
    case kEditByte:
      *static_cast<uint8_t*>(m_variable) = static_cast<uint8_t>(value);
      break;
    default:
      break;
  }
}

int64_t PDXEdit::ParseField(const QString& text) const {
  // The typed decimal is converted to stored tenths and rounded to the nearest integer. For
  // example, "2.5" becomes 25 and "12.34" becomes 123.
  if (IsTenths()) return static_cast<int64_t>(std::llround(DXParseDecimal(text) * 10.0));
  return DXParseInteger(text);
}

QString PDXEdit::PrintInteger(int64_t stored) const {
  if (IsTenths()) {
    char buffer[64];
    // Stored tenths are printed with one decimal. For example, 123 prints as "12.3" and -5 as
    // "-0.5".
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(stored) / 10.0);
    return QString::fromLatin1(buffer);
  }
  return QString::number(stored);
}

QString PDXEdit::FieldText() const {
  const bool zeroEmpty = m_options & kEditZeroShowsEmpty;
  if (m_kind == kEditCharBuffer) {
    const auto* buffer = static_cast<const char16_t*>(m_variable);
    size_t length = 0;
    while (length + 1 < static_cast<size_t>(m_capacity) && buffer[length] != 0) ++length;
    return QString(reinterpret_cast<const QChar*>(buffer), static_cast<qsizetype>(length));
  }
  if (m_kind == kEditString)
    return QString::fromStdU16String(*static_cast<const std::u16string*>(m_variable));
  if (IsInteger()) {
    const int64_t value = ReadInteger();
    return zeroEmpty && value == 0 ? QString() : PrintInteger(value);
  }
  if (IsFloat()) {
    const double value = m_kind == kEditFloat ? *static_cast<const float*>(m_variable)
                                              : *static_cast<const double*>(m_variable);
    // Only an exact 0.0 is hidden; tiny nonzero values are still printed.
    return zeroEmpty && value == 0.0 ? QString() : DXFormatDecimal(value);
  }
  return {};
}

void PDXEdit::Load() {
  // Returns early only when neither the first control nor any control of a group's id range
  // exists.
  if (!m_window && Range().empty()) return;
  switch (m_kind) {
    case kEditCheck:
      if (auto* box = qobject_cast<QAbstractButton*>(m_window)) {
        box->setChecked(*static_cast<const uint16_t*>(m_variable) != 0);
      }
      return;
    case kEditListIndex:
    case kEditComboIndex: {
      const int index = *static_cast<const int32_t*>(m_variable);
      // An index of -1 clears the selection in both widget types.
      if (auto* combo = qobject_cast<QComboBox*>(m_window)) combo->setCurrentIndex(index);
      if (auto* list = qobject_cast<QListWidget*>(m_window)) list->setCurrentRow(index);
      return;
    }
    case kEditComboText: {
      const QString text =
          QString::fromStdU16String(*static_cast<const std::u16string*>(m_variable));
      if (auto* combo = qobject_cast<QComboBox*>(m_window)) {
        // The match is exact and case-sensitive. An unknown text gives index -1, which clears the
        // selection, but an editable combo still shows the text through setEditText.
        const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(index);
        if (combo->isEditable()) combo->setEditText(text);
      } else if (auto* list = qobject_cast<QListWidget*>(m_window)) {
        const auto found = list->findItems(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
      }
      return;
    }
    case kEditCheckBits: {
      const uint32_t bits = *static_cast<const uint32_t*>(m_variable);
      int bit = 0;
      for (int id = m_id; id <= m_lastId; ++id, ++bit) {
        if (auto* box = qobject_cast<QAbstractButton*>(FindControl(m_dialog, id))) {
          // Bit i drives the control m_id + i. For example, with ids 10..12 and bits 0b101,
          // controls 10 and 12 are checked and control 11 is unchecked.
          box->setChecked((bits >> bit) & 1U);
        }
      }
      return;
    }
    case kEditRadioIndex: {
      const int32_t index = *static_cast<const int32_t*>(m_variable);
      int i = 0;
      for (int id = m_id; id <= m_lastId; ++id, ++i) {
        if (auto* radio = qobject_cast<QAbstractButton*>(FindControl(m_dialog, id))) {
          const bool exclusive = radio->autoExclusive();
          // Auto-exclusivity is switched off for the moment, so setChecked(false) can uncheck a
          // checked radio. An index outside the group therefore leaves every radio unchecked.
          radio->setAutoExclusive(false);
          radio->setChecked(i == index);
          radio->setAutoExclusive(exclusive);
        }
      }
      return;
    }
    default:
      // Text and numeric kinds are shown through FieldText.
      SetText(FieldText());
  }
}

bool PDXEdit::IsSkipped() const {
  if (!m_window) return true;
  // A disabled, explicitly hidden or read-only control is skipped by Validate, because the user
  // could not correct it.
  if (!m_window->isEnabled() || m_window->isHidden()) return true;
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) return line->isReadOnly();
  const QVariant readOnly = m_window->property("readOnly");
  return readOnly.isValid() && readOnly.toBool();
}

void PDXEdit::FocusAndSelect() {
  if (!m_window) return;
  m_window->setFocus(Qt::OtherFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(m_window)) line->selectAll();
}

bool PDXEdit::Validate(bool quiet) {
  if (!(IsText() || IsInteger() || IsFloat()) || IsSkipped()) return true;
  const QString text = Text();
  const bool zeroEmpty = m_options & kEditZeroShowsEmpty;
  QString message;
  auto print = [](int64_t value) { return QString::number(value); };
  if (IsText()) {
    const int64_t length = text.size();
    // Empty text with a positive minimum gets the "please enter" message instead of the length
    // message.
    if (text.isEmpty() && m_min > 0) {
      message = DXFormatMessage(kIdPleaseEnter, Label());
    } else if (length < m_min || length > m_max) {
      message = DXFormatMessage(kIdInvalidLength, Label(), print(m_min), print(m_max));
    }
  } else if (IsInteger()) {
    // An empty integer field asks for input unless zero-shows-empty is set or the minimum is still
    // the int32_t lowest default. Otherwise the text is parsed and range-checked.
    if (text.trimmed().isEmpty() && !zeroEmpty && m_min != std::numeric_limits<int32_t>::min()) {
      message = DXFormatMessage(kIdPleaseEnter, Label());
    } else {
      const int64_t value = ParseField(text);
      // The limits are printed through PrintInteger, so tenths limits read as decimals. For
      // example, a range of 0..1000 shows as "0.0" and "100.0".
      if (value < m_min || value > m_max) {
        message =
            DXFormatMessage(kIdInvalidValue, Label(), PrintInteger(m_min), PrintInteger(m_max));
      }
    }
  } else {
    // An empty float field asks for input only if m_fmin is above the smallest positive double. So
    // a minimum of 0.0 or below, including the default, does not demand an entry.
    if (text.trimmed().isEmpty() && !zeroEmpty && m_fmin > std::numeric_limits<double>::min()) {
      message = DXFormatMessage(kIdPleaseEnter, Label());
    } else {
      const double value = DXParseDecimal(text);
      if (value < m_fmin || value > m_fmax) {
        message = DXFormatMessage(kIdInvalidValue, Label(), DXFormatDecimal(m_fmin),
                                  DXFormatDecimal(m_fmax));
      }
    }
  }
  if (message.isEmpty()) return true;
  if (!quiet) {
    // The message is parented to the dialog, or to the field itself if no dialog is set.
    DXShowMessage(m_dialog ? m_dialog.data() : m_window.data(), message);
    // Focus and selection return to the failing field so the user can retype over the bad value.
    FocusAndSelect();
  }
  return false;
}

void PDXEdit::Store() {
  if (!m_window && Range().empty()) return;
  switch (m_kind) {
    case kEditCharBuffer: {
      const QString text = Text();
      const int capacity = m_capacity;
      // A capacity of 0 or less leaves no room even for the terminator, so the buffer is left
      // untouched.
      if (capacity <= 0) return;
      auto* buffer = static_cast<char16_t*>(m_variable);
      // Text longer than the buffer is cut short. For example, with capacity 4, "hello" is stored
      // as "hel" followed by a terminator.
      const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(capacity) - 1);
      std::memcpy(buffer, text.utf16(), count * sizeof(char16_t));
      buffer[count] = 0;
      return;
    }
    case kEditString:
      *static_cast<std::u16string*>(m_variable) = Text().toStdU16String();
      return;
    case kEditCheck:
      if (auto* box = qobject_cast<QAbstractButton*>(m_window)) {
        *static_cast<uint16_t*>(m_variable) = box->isChecked() ? 1 : 0;
      }
      return;
    case kEditListIndex:
    case kEditComboIndex:
      if (auto* combo = qobject_cast<QComboBox*>(m_window)) {
        *static_cast<int32_t*>(m_variable) = combo->currentIndex();
      } else if (auto* list = qobject_cast<QListWidget*>(m_window)) {
        *static_cast<int32_t*>(m_variable) = list->currentRow();
      }
      return;
    case kEditComboText:
      if (auto* combo = qobject_cast<QComboBox*>(m_window)) {
        *static_cast<std::u16string*>(m_variable) = combo->currentText().toStdU16String();
      } else if (auto* list = qobject_cast<QListWidget*>(m_window)) {
        const QListWidgetItem* item = list->currentItem();
        *static_cast<std::u16string*>(m_variable) =
            item ? item->text().toStdU16String() : std::u16string();
      }
      return;
    case kEditCheckBits: {
      auto& bits = *static_cast<uint32_t*>(m_variable);
      int bit = 0;
      for (int id = m_id; id <= m_lastId; ++id, ++bit) {
        if (auto* box = qobject_cast<QAbstractButton*>(FindControl(m_dialog, id))) {
          // Only bits whose control exists are written; all other bits of the word keep their
          // value.
          bits = box->isChecked() ? bits | (1U << bit) : bits & ~(1U << bit);
        }
      }
      return;
    }
    case kEditRadioIndex: {
      int i = 0;
      for (int id = m_id; id <= m_lastId; ++id, ++i) {
        if (auto* radio = qobject_cast<QAbstractButton*>(FindControl(m_dialog, id))) {
          if (radio->isChecked()) {
            *static_cast<int32_t*>(m_variable) = i;
            return;
          }
        }
      }
      return;
    }
    default:
      break;
  }
  const QString text = Text();
  if (IsInteger()) {
    // An empty integer field stores 0, matching how zero-shows-empty reads an empty field.
    WriteInteger(text.trimmed().isEmpty() ? 0 : ParseField(text));
  } else if (m_kind == kEditFloat) {
    *static_cast<float*>(m_variable) = static_cast<float>(DXParseDecimal(text));
  } else if (m_kind == kEditDouble) {
    *static_cast<double*>(m_variable) = DXParseDecimal(text);
  }
}

void PDXEdit::Step(int direction) {
  if (!m_window) return;
  if (IsInteger()) {
    // The step is applied in stored units and then clamped to the range. For example, a tenths
    // field showing "2.5" with step 10 becomes 35, printed as "3.5".
    int64_t value = ParseField(Text()) + static_cast<int64_t>(direction) * m_step;
    value = std::clamp<int64_t>(value, m_min, m_max);
    SetText(PrintInteger(value));
  } else if (IsFloat()) {
    // The float value is clamped to m_fmin..m_fmax before it is written back with DXFormatDecimal.
    const double value = std::clamp(DXParseDecimal(Text()) + direction * m_fstep, m_fmin, m_fmax);
    SetText(DXFormatDecimal(value));
  }
}

// --- PDataExchange -------------------------------------------------------------------

PDXEdit* PDataExchange::Add(std::unique_ptr<PDXEdit> edit) {
  // A binding added after Attach is attached at once, so the order of binding and attaching does
  // not matter.
  if (m_dialog) edit->Attach(m_dialog);
  m_edits.push_back(std::move(edit));
  // The returned pointer stays valid while this object lives, because the vector holds
  // unique_ptrs, and growing the vector moves the pointers, not the bindings.
  return m_edits.back().get();
}

PDXEdit* PDataExchange::BindText(int id, char16_t* buffer, int capacity, uint32_t options) {
  auto edit = std::make_unique<PDXEdit>(kEditCharBuffer, id, buffer, options);
  edit->SetCapacity(capacity);
  edit->SetRange(0, capacity - 1);
  return Add(std::move(edit));
}

PDXEdit* PDataExchange::BindString(int id, std::u16string* text, uint32_t options,
                                   int32_t minLength, int32_t maxLength) {
  auto edit = std::make_unique<PDXEdit>(kEditString, id, text, options);
  edit->SetRange(minLength, maxLength);
  return Add(std::move(edit));
}

PDXEdit* PDataExchange::BindInteger(int kind, int id, void* variable, uint32_t options, int32_t min,
                                    int32_t max, int32_t step) {
  // Only kinds kEditInt through kEditByte are accepted; any other kind returns null and creates
  // nothing.
  if (kind < kEditInt || kind > kEditByte) return nullptr;
  auto edit = std::make_unique<PDXEdit>(kind, id, variable, options);
  edit->SetRange(min, max);
  // A step of 0 keeps the constructor's default, which is 1, or 10 for tenths kinds.
  if (step != 0) edit->SetStep(step);
  return Add(std::move(edit));
}

PDXEdit* PDataExchange::BindFloat(int kind, int id, void* variable, uint32_t options, double min,
                                  double max, double step) {
  if (kind != kEditFloat && kind != kEditDouble) return nullptr;
  auto edit = std::make_unique<PDXEdit>(kind, id, variable, options);
  edit->SetFloatRange(min, max);
  edit->SetFloatStep(step);
  return Add(std::move(edit));
}

PDXEdit* PDataExchange::BindChoice(int kind, int id, void* variable, const QStringList& items) {
  if (kind < kEditCheck || kind > kEditComboText) return nullptr;
  // Choice bindings get neither the key filter nor a stepper.
  auto edit = std::make_unique<PDXEdit>(kind, id, variable, kEditNotSubclassed);
  edit->SetItems(items);
  return Add(std::move(edit));
}

PDXEdit* PDataExchange::BindGroup(int kind, int firstId, int lastId, void* variable) {
  if (kind != kEditCheckBits && kind != kEditRadioIndex) return nullptr;
  // lastId defines the id range that Range, Load and Store walk for the group.
  return Add(std::make_unique<PDXEdit>(kind, firstId, variable, kEditNotSubclassed, lastId));
}

// Returns the first binding with that id, so a later binding with the same id is never found here.
PDXEdit* PDataExchange::Find(int id) const {
  for (const auto& edit : m_edits) {
    if (edit->Id() == id) return edit.get();
  }
  return nullptr;
}

void PDataExchange::SetRange(int id, int32_t min, int32_t max) {
  if (PDXEdit* edit = Find(id)) edit->SetRange(min, max);
}

void PDataExchange::SetRange(int id, double min, double max) {
  if (PDXEdit* edit = Find(id)) edit->SetFloatRange(min, max);
}

void PDataExchange::Attach(QWidget* dialog) {
  m_dialog = dialog;
  for (auto& edit : m_edits) edit->Attach(dialog);
}

void PDataExchange::Load(int id) {
  for (auto& edit : m_edits) {
    if (id == 0 || edit->Id() == id) edit->Load();
  }
}

bool PDataExchange::Validate(int id, uint32_t flags) {
  bool ok = true;
  for (auto& edit : m_edits) {
    const bool selected =
        (flags & kValidateSkip) ? edit->Id() != id : (id == 0 || edit->Id() == id);
    if (!selected) continue;
    // After a failure only quiet checks follow, so one message is shown.
    if (!edit->Validate((flags & kValidateQuiet) || !ok)) {
      ok = false;
      // Without kValidateGoOn, the loop stops at the first failure.
      if (!(flags & kValidateGoOn)) return false;
    }
  }
  return ok;
}

void PDataExchange::Store(int id) {
  for (auto& edit : m_edits) {
    if (id == 0 || edit->Id() == id) edit->Store();
  }
}

void PDataExchange::Enable(int id, bool enable) {
  // Works on any control carrying the id, bound or not. An unknown id does nothing.
  if (QWidget* control = FindControl(m_dialog, id)) control->setEnabled(enable);
}

void PDataExchange::Show(int id, bool show) {
  QWidget* control = FindControl(m_dialog, id);
  if (!control) return;
  control->setVisible(show);
  // The control's label is hidden or shown together with it, so the whole row changes.
  if (QWidget* label = FindLabelWindow(m_dialog, control)) label->setVisible(show);
}

void PDataExchange::SetReadOnly(int id, bool readOnly) {
  // Only QLineEdit controls are affected; the call does nothing for other widgets.
  if (auto* line = qobject_cast<QLineEdit*>(FindControl(m_dialog, id))) line->setReadOnly(readOnly);
}

void PDataExchange::Focus(int id) {
  // A bound field also gets its text selected; an unbound control only receives focus.
  if (PDXEdit* edit = Find(id)) {
    edit->FocusAndSelect();
  } else if (QWidget* control = FindControl(m_dialog, id)) {
    control->setFocus(Qt::OtherFocusReason);
  }
}

void PDataExchange::ShowMessage(int id, const QString& text) {
  DXShowMessage(m_dialog, text);
  Focus(id);
}

}  // namespace quillock
