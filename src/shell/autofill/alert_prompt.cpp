/*
 * Builds a modal Qt dialog from the parsed alert: each text line becomes a plain-text label, the
 * first edit item becomes a line edit pre-filled with `value`, and each button item becomes a
 * dialog button. Only the button flagged as default closes the dialog as accepted, and it stays
 * disabled while the text is shorter than minLength. `value` is overwritten only on that
 * acceptance, and only when an edit field exists.
 */
#include "shell/autofill/alert_prompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/alert.h"
#include "shell/common/qt_text.h"

namespace quillock {

bool AskTextAlert(QWidget* parent, uint32_t alertId, std::u16string& value, int minLength,
                  int maxLength) {
  const std::optional<AlertDescription> alert = ParseAlert(alertId, false);
  // An alert that cannot be parsed shows nothing and counts as declined.
  if (!alert) return false;
  QDialog dialog(parent);
  dialog.setWindowTitle(alert->Caption() ? ToQString(alert->Caption()->text) : AppTitle());
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  QLineEdit* edit = nullptr;
  for (const AlertItem& item : alert->items) {
    if (item.Kind() == kAlertTextLine) {
      auto* line = new QLabel(ToQString(item.text));
      line->setTextFormat(Qt::PlainText);
      form->addRow(line);
    } else if (item.Kind() == kAlertEdit && edit == nullptr) {
      edit = new QLineEdit(ToQString(value));
      edit->setMaxLength(maxLength);
      edit->setMinimumWidth(QFontMetrics(edit->font()).averageCharWidth() * AlertEditWidth(item));
      auto* label = new QLabel(ToQString(item.text));
      label->setBuddy(edit);
      form->addRow(label, edit);
    }
  }
  auto* buttons = new QDialogButtonBox;
  QPushButton* defaultButton = nullptr;
  for (const AlertItem* item : alert->Buttons()) {
    QPushButton* button = buttons->addButton(
        ToQString(item->text),
        item->IsCancelButton() ? QDialogButtonBox::RejectRole : QDialogButtonBox::AcceptRole);
    if (item->IsDefaultButton()) defaultButton = button;
    // Every button, whatever its role, routes through done(): only the default button accepts, so
    // a non-default button with AcceptRole still rejects.
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, item, &defaultButton, button] {
                       dialog.done(button == defaultButton ? QDialog::Accepted : QDialog::Rejected);
                       (void)item;
                     });
  }
  if (defaultButton) {
    defaultButton->setDefault(true);
    if (edit) {
      auto update = [edit, defaultButton, minLength] {
        defaultButton->setEnabled(edit->text().size() >= minLength);
      };
      QObject::connect(edit, &QLineEdit::textChanged, &dialog, update);
      // Run once so the start state matches the initial value, e.g. an empty value with minLength
      // 1 leaves the default button disabled.
      update();
    }
  }
  layout->addWidget(buttons);
  if (edit) edit->selectAll();
  // Without an edit field the result is false even when the default button was chosen.
  if (dialog.exec() != QDialog::Accepted || edit == nullptr) return false;
  value = FromQString(edit->text());
  return true;
}

}  // namespace quillock
