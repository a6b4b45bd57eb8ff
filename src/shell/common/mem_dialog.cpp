/*
 * Builds a modal dialog at run time from an alert description and runs it. Build lays out the
 * caption, an optional icon, a grid of text lines, labelled edits, check boxes and radio buttons,
 * and a button row. It records which controls are bound to caller arguments and which carry
 * count-downs. Bound values are loaded during Build and written back by StoreBound, but only for a
 * non-cancel button that passes validation. Each path that ends the dialog stops the count-down
 * timer and sets m_result before done(). RenderAlert runs one dialog over the top window, and
 * InstallAlertRenderer registers it with the alert framework.
 */
#include "shell/common/mem_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/binding/dx_control_set.h"
#include "shell/binding/dx_types.h"
#include "shell/common/dialog_positions.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"

namespace quillock {
namespace {

// Window captions are cut to this many characters, so a 100-character title shows only its first
// 80.
constexpr int kMaxCaption = 80;

// Alert icon ids map to message kinds. Any id other than stop, question or exclamation gets the
// information picture.
QIcon SystemIcon(uint16_t id) {
  switch (id) {
    case kAlertIconStop:
      return MessageIcon(QMessageBox::Critical);
    case kAlertIconQuestion:
      return MessageIcon(QMessageBox::Question);
    case kAlertIconExclamation:
      return MessageIcon(QMessageBox::Warning);
    default:
      return MessageIcon(QMessageBox::Information);
  }
}

// An open modal dialog wins over the active window, so an alert raised from inside a dialog stacks
// above it. With neither, the alert has no owner.
QWidget* TopWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return nullptr;
}

}  // namespace

PMemDialog::PMemDialog(const AlertDescription& alert, std::span<const AlertArgument> args,
                       PDXControlSet* binding, uint32_t helpId, QWidget* owner)
    : QDialog(owner),
      m_alert(alert),
      m_args(args.begin(), args.end()),
      m_binding(binding),
      m_helpId(helpId) {
  setObjectName(QStringLiteral("PMemDialog"));
  setProperty(kNoPositionProperty, true);  // built anew each time, centred on its owner
  Build(owner);
}

void PMemDialog::Build(QWidget* owner) {
  // Caption: the alert's own, else the owner's title, else the program's.
  QString caption;
  if (const AlertItem* item = m_alert.Caption()) caption = ToQString(item->text);
  if (caption.isEmpty() && owner) caption = owner->window()->windowTitle();
  if (caption.isEmpty()) caption = AppTitle();
  setWindowTitle(caption.left(kMaxCaption));

  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  outer->addLayout(body);
  if (const AlertItem* icon = m_alert.Icon()) {
    auto* picture = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(SystemIcon(icon->number1).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    SetControlId(picture, kAlertIconId);
    body->addWidget(picture);
  }
  auto* grid = new QGridLayout;
  body->addLayout(grid, 1);
  int row = 0;
  const int charWidth = QFontMetrics(font()).horizontalAdvance(QLatin1Char('x'));
  for (const AlertItem& item : m_alert.items) {
    const QString text = ToQString(item.text);
    QWidget* control = nullptr;
    switch (item.Kind()) {
      case kAlertTextLine: {
        auto* label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row++, 0, 1, 2);
        SetControlId(label, item.controlId);
        if (item.HasCountDown())
          m_countDowns.push_back(
              {label, AlertCountDownTemplate(item), AlertCountDownButton(m_alert, item)});
        break;
      }
      case kAlertEdit:
      case kAlertSizedControl:
      case kAlertWideControl:
      case kAlertWideControl7: {
        QString labelText = text;
        // A non-negative labelArgument replaces the item's own label text, but only when that
        // argument holds a string view. Any other argument type keeps the item text. The index
        // must lie inside m_args.
        if (item.labelArgument >= 0) {
          if (auto* view = std::get_if<std::u16string_view>(&m_args[item.labelArgument]))
            labelText = ToQString(*view);
        }
        auto* edit = new QLineEdit(this);
        auto* label = new QLabel(labelText, this);
        label->setBuddy(edit);
        // Plain edits take their width from the item; the other kinds use number1 with a floor of
        // 8 characters. With an 'x' 7 pixels wide, 8 characters give at least 7 * (8 + 2) = 70
        // pixels.
        const int chars =
            item.Kind() == kAlertEdit ? AlertEditWidth(item) : std::max<int>(item.number1, 8);
        edit->setMinimumWidth(charWidth * (chars + 2));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        control = edit;
        break;
      }
      case kAlertCheckBox:
      case kAlertRadioButton: {
        QAbstractButton* box = item.Kind() == kAlertCheckBox
                                   ? static_cast<QAbstractButton*>(new QCheckBox(text, this))
                                   : new QRadioButton(text, this);
        grid->addWidget(box, row++, 0, 1, 2);
        control = box;
        break;
      }
      default:
        break;
    }
    // Only edits, check boxes and radio buttons reach here. Text lines leave control null, so they
    // are never focus targets or bound to arguments.
    if (control) {
      SetControlId(control, item.controlId);
      if (!m_firstControl) m_firstControl = control;
      if (item.dataArgument >= 0) m_bound.push_back({control, m_args[item.dataArgument]});
    }
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  outer->addSpacing(6);
  outer->addLayout(buttons);
  for (const AlertItem* item : m_alert.Buttons()) {
    auto* button = new QPushButton(ToQString(item->text), this);
    SetControlId(button, item->controlId);
    // Without auto-default, focusing another button does not move the default, so Enter presses
    // the marked default button.
    button->setAutoDefault(false);
    if (item->IsDefaultButton()) button->setDefault(true);
    const int number = item->buttonNumber;
    connect(button, &QPushButton::clicked, this, [this, number] { Press(number); });
    buttons->addWidget(button);
    m_buttons.push_back(button);
    if (item->HasCountDown())
      m_countDowns.push_back({button, AlertCountDownTemplate(*item), number});
  }
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Bound by control id through the caller's binding set.
  if (m_binding && m_args.empty()) {
    // The binding set is used only when there is no argument list, so the two binding routes never
    // mix. It attaches to this dialog's controls by id before loading them.
    m_binding->Attach(this);
    m_binding->LoadControls();
  }
  LoadBound();

  if (!m_countDowns.empty()) {
    // All count-downs share one deadline: the seconds of the first count-down item, or 60 when
    // none is found.
    int seconds = 60;
    for (const AlertItem& item : m_alert.items) {
      if (item.HasCountDown()) {
        seconds = AlertCountDownSeconds(item);
        break;
      }
    }
    m_deadline = QDateTime::currentMSecsSinceEpoch() + qint64(seconds) * 1000;
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &PMemDialog::Tick);
    // One tick before the timer starts fills in the count-down texts, so the raw template is never
    // shown.
    Tick();
    m_timer->start();
  }
}

QAbstractButton* PMemDialog::Button(int number) const {
  // Numbers are 1-based positions in the button row: number 1 is m_buttons[0]. A number of 0 or
  // past the last button gives nullptr.
  if (number < 1 || number > static_cast<int>(m_buttons.size())) return nullptr;
  return m_buttons[number - 1];
}

void PMemDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const int defaultButton = m_alert.DefaultButton();
  // A default number with no matching button leaves focus where Qt put it.
  if (m_alert.FocusOnDefaultButton() || !m_firstControl) {
    if (QAbstractButton* button = Button(defaultButton)) button->setFocus();
  } else {
    m_firstControl->setFocus();
  }
}

void PMemDialog::LoadBound() {
  for (const Bound& bound : m_bound) {
    if (auto* edit = qobject_cast<QLineEdit*>(bound.control)) {
      if (auto* text = std::get_if<std::u16string*>(&bound.argument); text && *text)
        edit->setText(ToQString(**text));
    } else if (auto* box = qobject_cast<QAbstractButton*>(bound.control)) {
      // Check boxes and radio buttons accept either a bool* or an int32_t*. The int32_t value
      // counts as checked when it is nonzero.
      box->setCheckable(true);
      if (auto* flag = std::get_if<bool*>(&bound.argument); flag && *flag)
        box->setChecked(**flag);
      else if (auto* number = std::get_if<int32_t*>(&bound.argument); number && *number)
        box->setChecked(**number != 0);
    }
  }
}

bool PMemDialog::StoreBound() {
  if (m_binding && m_args.empty()) {
    // A failed validation returns before anything is stored, so the caller's variables stay
    // untouched and Press keeps the dialog open.
    if (!m_binding->ValidateControls()) return false;
    m_binding->StoreControls();
  }
  for (const Bound& bound : m_bound) {
    if (auto* edit = qobject_cast<QLineEdit*>(bound.control)) {
      if (auto* text = std::get_if<std::u16string*>(&bound.argument); text && *text)
        **text = FromQString(edit->text());
    } else if (auto* box = qobject_cast<QAbstractButton*>(bound.control)) {
      if (auto* flag = std::get_if<bool*>(&bound.argument); flag && *flag)
        **flag = box->isChecked();
      else if (auto* number = std::get_if<int32_t*>(&bound.argument); number && *number)
        **number = box->isChecked() ? 1 : 0;
    }
  }
  return true;
}

void PMemDialog::Press(int number) {
  const AlertItem* item = nullptr;
  for (const AlertItem* button : m_alert.Buttons())
    if (button->buttonNumber == number) item = button;
  if (!item) return;
  if (item->IsHelpButton()) {
    ShowHelpTopic(this, static_cast<int>(m_helpId));
    return;
  }
  // The cancel button ends the dialog without storing. Any other button must pass StoreBound
  // first.
  if (!item->IsCancelButton() && !StoreBound()) return;
  if (m_timer) m_timer->stop();
  m_result = number;
  done(number);
}

void PMemDialog::reject() {
  // Closing the window (not a button, not Escape).
  if (m_timer) m_timer->stop();
  m_result = 0;
  QDialog::done(0);
}

void PMemDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (const std::optional<int> result = m_alert.EscapeResult()) {
      // With at most one button, Escape ends the dialog directly and stores nothing. With more
      // buttons it goes through Press, so help, validation and unknown numbers are handled there.
      if (m_buttons.size() <= 1) {
        if (m_timer) m_timer->stop();
        m_result = *result;
        done(*result);
      } else {
        Press(*result);
      }
    }
    // Escape is consumed even when the alert gives no Escape result, so QDialog never turns it
    // into reject().
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PMemDialog::Tick() {
  const qint64 left = m_deadline - QDateTime::currentMSecsSinceEpoch();
  // Remaining time is rounded up to whole seconds: 1500 ms left shows 2, 1 ms shows 1, and 0 or
  // less shows 0.
  const int seconds = left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
  for (const CountDown& countDown : m_countDowns) {
    const QString text = ToQString(FormText(countDown.pattern, "%d", seconds));
    if (auto* label = qobject_cast<QLabel*>(countDown.control)) {
      if (label->text() != text) label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(countDown.control)) {
      if (button->text() != text) button->setText(text);
    }
  }
  if (left <= 0) {
    m_timer->stop();
    // On expiry the first count-down's button is pressed; for a text line this is the button it
    // names. If validation refuses that press, the timer stays stopped and the dialog stays open.
    Press(m_countDowns.front().button);
  }
}

int RenderAlert(const AlertDescription& alert, std::span<const AlertArgument> args,
                const void* parent, uint32_t helpId) {
  // parent arrives as an opaque pointer and is taken as the caller's binding set. A null pointer
  // means no binding set.
  auto* binding = static_cast<PDXControlSet*>(const_cast<void*>(parent));
  PMemDialog dialog(alert, args, binding, helpId, TopWindow());
  dialog.exec();
  return dialog.Result();
}

void InstallAlertRenderer() {
  AlertHandlers handlers;
  handlers.render = &RenderAlert;
  // An invalid alert text gets a beep and a plain OK box with an empty caption, shown over the top
  // window.
  handlers.invalid = [] {
    QApplication::beep();
    QMessageBox box(QMessageBox::NoIcon, QString(), ToQString(kAlertInvalidText), QMessageBox::Ok,
                    TopWindow());
    box.exec();
  };
  SetAlertHandlers(std::move(handlers));
}

}  // namespace quillock
