#include "shell/app/new_file_prompt.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "storage/secure_buffer.h"

namespace quillock {
namespace {

NewFileDialogHook& Hook() {
  static NewFileDialogHook hook;
  return hook;
}

// Stand-in for the New File dialog of the dialogs library while that is
// not available: the same fields without the strength meter.
class CSimpleNewPasswordDlg : public QDialog {
 public:
  CSimpleNewPasswordDlg(QWidget* parent, bool samples) : QDialog(parent) {
    setWindowTitle(tr("Choosing a Master Password"));
    setObjectName(QStringLiteral("Dlg134"));
    auto* form = new QFormLayout;
    first_ = new QLineEdit;
    second_ = new QLineEdit;
    first_->setEchoMode(QLineEdit::Password);
    second_->setEchoMode(QLineEdit::Password);
    first_->setObjectName(QStringLiteral("password1"));
    second_->setObjectName(QStringLiteral("password2"));
    cipher_ = new QComboBox;
    cipher_->addItems({tr("Blowfish (448 bits)"), tr("Twofish (256 bits)"), tr("AES, Rijndael (256 bits)"),
                       tr("No Password")});
    form->addRow(tr("&Master password:"), first_);
    form->addRow(tr("&Repeat master password:"), second_);
    form->addRow(tr("Encryption:"), cipher_);
    samples_ = new QRadioButton(tr("&Create some sample entries"));
    empty_ = new QRadioButton(tr("&Don't create entries, start with empty file"));
    (samples ? samples_ : empty_)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(samples_);
    layout->addWidget(empty_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cipher_, &QComboBox::currentIndexChanged, this, [this](int index) {
      first_->setEnabled(index != 3);
      second_->setEnabled(index != 3);
    });
  }

  void accept() override {
    const bool none = cipher_->currentIndex() == 3;
    if (!none && first_->text() != second_->text()) {
      MessageBox(this, tr("The first password does not match the second."), QMessageBox::Ok,
                 QMessageBox::Warning);
      return;
    }
    const uint32_t type = static_cast<uint32_t>(cipher_->currentIndex() + 2);
    QString text = none ? QString() : first_->text();
    SecureString password(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()),
                                              static_cast<size_t>(text.size())));
    text.fill(QChar(0));
    key_.FromPassword(type, password.view());
    first_->clear();
    second_->clear();
    QDialog::accept();
  }

  CMasterKey key_;
  QLineEdit* first_;
  QLineEdit* second_;
  QComboBox* cipher_;
  QRadioButton* samples_;
  QRadioButton* empty_;
};

}  // namespace

void SetNewFileDialogHook(NewFileDialogHook hook) { Hook() = std::move(hook); }

bool RunNewFileDialog(QWidget* parent, bool* createSamples, CMasterKey* key) {
  if (Hook()) return Hook()(parent, createSamples, key);
  CSimpleNewPasswordDlg dlg(parent, *createSamples);
  if (dlg.exec() != QDialog::Accepted) return false;
  *createSamples = dlg.samples_->isChecked();
  *key = dlg.key_;
  dlg.key_.Clear();
  return true;
}

}  // namespace quillock
