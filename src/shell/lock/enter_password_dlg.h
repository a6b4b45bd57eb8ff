#pragma once
// CEnterPasswordDlg ("Enter Master Password"): unlocks the locked program.
// The password is checked by the caller's checker (the document's key
// object, which gets its cipher back when it is right). A wrong password
// shows "Password is not correct." and waits as CPasswordRetries says; the
// fourth wrong one cancels the dialog. "E&xit" ends the dialog with kExit.
// The dialog opens centred on the mouse pointer, on the screen, in front.
#include <QDialog>
#include <functional>
#include <string_view>

#include "shell/dialogs/password_retries.h"

class QPushButton;

namespace quillock {

class CProtectedEdit;

class CEnterPasswordDlg : public QDialog {
  Q_OBJECT
 public:
  enum : int { kIdPassword = 1011, kIdKeyProtection = 1300 };
  // The result of exec() after "E&xit".
  static constexpr int kExit = 2;

  using PasswordChecker = std::function<bool(std::u16string_view password)>;
  explicit CEnterPasswordDlg(PasswordChecker checker, QWidget* parent = nullptr);
  ~CEnterPasswordDlg() override;

  CProtectedEdit* PasswordField() const { return m_password; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* ExitButton() const { return m_exit; }
  CPasswordRetries& Retries() { return m_retries; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  PasswordChecker m_checker;
  CProtectedEdit* m_password;
  QPushButton* m_ok;
  QPushButton* m_exit;
  CPasswordRetries m_retries;
  bool m_placed = false;
};

}  // namespace quillock
