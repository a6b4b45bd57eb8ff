#pragma once
// Dialog bases that run a binding set: PDXDialog (edit set) and PDX2Dialog
// (general set).
//
// Before the dialog is first shown (or when InitDialog is called) every
// binding is attached to its control, recorded ids are hidden and disabled,
// the controls are filled and the first-focus control, if any, gets the
// focus. OK and every command of a push button connected with
// ConnectCommand validate every binding, then the dialog's own checks
// (ValidateMore), store every binding and end the dialog with the button's
// id; Cancel (id 2) ends it without checking or storing.
#include <QDialog>

#include "shell/binding/dx_control_set.h"
#include "shell/binding/dx_edit.h"

class QAbstractButton;

namespace quillock {

// Control ids of the standard buttons.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

class PBindingDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PBindingDialog(QWidget* parent = nullptr);

  void SetFirstFocus(int id) { m_firstFocus = id; }
  // Attaches and fills the controls; runs once.
  void InitDialog();
  bool IsInitialised() const { return m_initialised; }
  // Validates, checks, stores, and ends the dialog with `id`; false (dialog
  // stays open) when a check failed.
  bool EndWithCommand(int id);
  // Clicking the button runs EndWithCommand(id) (Cancel: reject).
  void ConnectCommand(QAbstractButton* button, int id);

  void accept() override;

 protected:
  // Hooks of the dialogs.
  virtual void OnInitDialog() {}
  virtual bool ValidateMore(int id) {
    (void)id;
    return true;
  }
  virtual void AfterStore(int id) { (void)id; }

  virtual void AttachBindings() = 0;
  virtual void LoadBindings() = 0;
  virtual bool ValidateBindings() = 0;
  virtual void StoreBindings() = 0;

  void showEvent(QShowEvent* event) override;

 private:
  int m_firstFocus = 0;
  bool m_initialised = false;
};

class PDX2Dialog : public PBindingDialog {
  Q_OBJECT
 public:
  explicit PDX2Dialog(QWidget* parent = nullptr) : PBindingDialog(parent) {}
  PDXControlSet& Bindings() { return m_set; }

 protected:
  void AttachBindings() override { m_set.Attach(this); }
  void LoadBindings() override { m_set.LoadControls(); }
  bool ValidateBindings() override { return m_set.ValidateControls(); }
  void StoreBindings() override { m_set.StoreControls(); }

  PDXControlSet m_set;
};

class PDXDialog : public PBindingDialog {
  Q_OBJECT
 public:
  explicit PDXDialog(QWidget* parent = nullptr) : PBindingDialog(parent) {}
  PDataExchange& Exchange() { return m_dx; }

 protected:
  void AttachBindings() override { m_dx.Attach(this); }
  void LoadBindings() override { m_dx.Load(); }
  bool ValidateBindings() override { return m_dx.Validate(); }
  void StoreBindings() override { m_dx.Store(); }

  PDataExchange m_dx;
};

}  // namespace quillock
