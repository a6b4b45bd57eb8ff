/*
 * Runs a binding dialog's setup once, and on each command validates, checks, stores and then
 * closes with the command's id.
 */
#include "shell/binding/dx_dialog.h"

#include <QAbstractButton>

namespace quillock {

PBindingDialog::PBindingDialog(QWidget* parent) : QDialog(parent) {}

void PBindingDialog::InitDialog() {
  // The flag is set before the hooks run, so a call from inside them does nothing.
  if (m_initialised) return;
  m_initialised = true;
  AttachBindings();
  LoadBindings();
  OnInitDialog();
  if (m_firstFocus != 0) {
    if (QWidget* control = FindControl(this, m_firstFocus)) control->setFocus(Qt::OtherFocusReason);
  }
}

void PBindingDialog::showEvent(QShowEvent* event) {
  InitDialog();
  QDialog::showEvent(event);
}

bool PBindingDialog::EndWithCommand(int id) {
  if (id == kIdCancel) {
    reject();
    return true;
  }
  // Makes sure the bindings are attached and loaded even when the dialog was never shown.
  InitDialog();
  if (!ValidateBindings() || !ValidateMore(id)) return false;
  StoreBindings();
  AfterStore(id);
  // OK ends with Accepted, and other commands use their id as the result code.
  done(id == kIdOk ? QDialog::Accepted : id);
  return true;
}

void PBindingDialog::ConnectCommand(QAbstractButton* button, int id) {
  SetControlId(button, id);
  connect(button, &QAbstractButton::clicked, this, [this, id] { EndWithCommand(id); });
}

void PBindingDialog::accept() {
  EndWithCommand(kIdOk);
}

}  // namespace quillock
