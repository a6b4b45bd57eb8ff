/*
 * The unlock dialog: accept runs the caller's checker on the typed password, closes on a right one
 * and otherwise shows a warning and asks m_retries whether to keep trying. Exit, OK and Cancel end
 * exec() with kExit, Accepted or Rejected; the field is wiped whenever the dialog closes through
 * accept and when it is destroyed.
 */
#include "shell/lock/enter_password_dlg.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/binding/dx_types.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/screen_place.h"
#include "shell/dialogs/password_widgets.h"
#include "storage/secure_buffer.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21703;          // "Enter Master Password"
constexpr uint32_t kIdPasswordLabel = 21704;  // "Master Password:"
constexpr uint32_t kIdExit = 20030;           // "E&xit"
constexpr uint32_t kIdWrongPassword = 20400;  // "Password is not correct."
// The password field refuses input beyond 256 characters.
constexpr int kMaxPasswordLength = 256;

}  // namespace

CEnterPasswordDlg::CEnterPasswordDlg(PasswordChecker checker, QWidget* parent)
    : QDialog(parent), m_checker(std::move(checker)), m_password(new CProtectedEdit) {
  setObjectName(QStringLiteral("Dlg135"));
  setWindowTitle(LoadQString(kIdTitle));
  auto* label = new QLabel(LoadQString(kIdPasswordLabel));
  label->setBuddy(m_password->Edit());
  m_password->Edit()->setMaxLength(kMaxPasswordLength);
  m_password->Edit()->setMinimumWidth(220);
  // The control ids name the field and the key-protection button for code that looks them up by
  // id.
  SetControlId(m_password->Edit(), kIdPassword);
  auto* keyProtection = new CKeyProtectionButton;
  SetControlId(keyProtection, kIdKeyProtection);

  m_exit = new QPushButton(LoadQString(kIdExit));
  m_exit->setAutoDefault(false);
  m_ok = new QPushButton(LoadQStringOr(20060, "OK"));
  // OK is the only default button, so Enter checks the password instead of pressing Exit or
  // Cancel.
  m_ok->setDefault(true);
  auto* cancel = new QPushButton(LoadQStringOr(20061, "Cancel"));
  cancel->setAutoDefault(false);
  connect(m_ok, &QPushButton::clicked, this, &CEnterPasswordDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CEnterPasswordDlg::reject);
  // done(kExit) ends exec() with 2, distinct from Accepted (1) and Rejected (0).
  connect(m_exit, &QPushButton::clicked, this, [this] { done(kExit); });

  auto* grid = new QGridLayout;
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_password, 0, 1);
  grid->addWidget(keyProtection, 1, 1, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_exit);
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  m_password->setFocus();
}

CEnterPasswordDlg::~CEnterPasswordDlg() {
  m_password->Wipe();
}

void CEnterPasswordDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placed only on the first show; later shows keep the position.
  if (m_placed) return;
  m_placed = true;
  // Centred on the mouse pointer, kept on the screen.
  QRect frame(QPoint(), frameGeometry().size());
  frame.moveCenter(QCursor::pos());
  move(KeptOnScreen(frame, QCursor::pos()).topLeft());
  raise();
  // Raised and activated so the dialog comes in front and takes the keyboard, with focus back in
  // the password field.
  activateWindow();
  m_password->setFocus();
}

void CEnterPasswordDlg::accept() {
  SecureString password = m_password->Secret();
  // Without a checker every password counts as wrong. The copy is cleared right after the check.
  const bool correct = m_checker && m_checker(password.view());
  password.clear();
  if (correct) {
    m_password->Wipe();
    // The base accept is reached only through a right password; OK with a wrong one never closes
    // the dialog as accepted.
    QDialog::accept();
    return;
  }
  MessageBox(this, LoadQStringOr(kIdWrongPassword, "Password is not correct."), QMessageBox::Ok,
             QMessageBox::Warning);
  // When the retries refuse another try, the field is wiped and the dialog is rejected.
  if (!m_retries.Failed()) {
    m_password->Wipe();
    reject();
    return;
  }
  // Otherwise the text stays, selected, so the next keystroke replaces it.
  m_password->Edit()->setFocus();
  m_password->Edit()->selectAll();
}

}  // namespace quillock
