/*
 * Edits one backup target in a dialog. The constructor fills the fields from a CBackupTarget and
 * adds the computer row only in the kOneFile form. accept checks the path and the copy count and
 * keeps the dialog open on the first failure. Target reads the fields back into a new target.
 * UpdateStates enables the copies field and the computer field only while their check boxes are
 * on. It runs once at the end of the constructor and again on each toggle.
 */
#include "shell/sync/backup_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/format.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/sync/sync_texts.h"

namespace quillock {
namespace {

// This limit is used both as the field's maximum length and in the length check of accept.
constexpr int kMaxPath = 260;
constexpr int kMinCopies = 2;
constexpr int kMaxCopies = 999;
constexpr uint32_t kPleaseEnter = 32550;    // "Please enter %1."
constexpr uint32_t kInvalidLength = 32551;  // "%1:\nInvalid text length.\n(Valid range ...)"
constexpr uint32_t kInvalidValue = 32552;   // "%1:\nInvalid value.\n(Valid range from %2 to %3)"

}  // namespace

CBackupDlg::CBackupDlg(Form form, const CBackupTarget& target, const QString& computerName,
                       QWidget* parent)
    : QDialog(parent), m_form(form) {
  setObjectName(form == kOneFile ? QStringLiteral("Dlg212") : QStringLiteral("Dlg217"));
  setWindowTitle(LoadQString(sync_texts::kBackupTitle));
  auto* pathLabel = new QLabel(
      LoadQString(form == kOneFile ? sync_texts::kBackupPathOrFile : sync_texts::kBackupFolder));
  m_path = new QLineEdit(ToQString(target.path));
  m_path->setMaxLength(kMaxPath);
  pathLabel->setBuddy(m_path);
  m_browse = new QPushButton(LoadQString(sync_texts::kBrowse));
  auto* suffixLabel = new QLabel(LoadQString(sync_texts::kAppendToName));
  m_suffix = new QLineEdit(ToQString(target.suffix));
  suffixLabel->setBuddy(m_suffix);
  m_multiple = new QCheckBox(LoadQString(sync_texts::kMultipleCopies));
  m_multiple->setChecked(target.generations > 1);
  // A target with 0 or 1 generations shows kMinCopies + 1, which is 3, as a proposal, with the
  // check box off.
  m_copies = new QLineEdit(target.generations > 1 ? QString::number(target.generations)
                                                  : QString::number(kMinCopies + 1));
  // The validator lets 0 and 1 be typed, so counts below kMinCopies are caught only in accept.
  m_copies->setValidator(new QIntValidator(0, kMaxCopies, m_copies));
  m_copies->setMaximumWidth(80);
  m_readOnly = new QCheckBox(LoadQString(sync_texts::kReadOnly));
  m_readOnly->setChecked(target.readOnly);

  auto* grid = new QGridLayout;
  grid->addWidget(pathLabel, 0, 0, 1, 2);
  grid->addWidget(m_path, 1, 0);
  grid->addWidget(m_browse, 1, 1);
  grid->addWidget(suffixLabel, 2, 0, 1, 2);
  grid->addWidget(m_suffix, 3, 0);
  int row = 4;
  if (form == kOneFile) {
    m_onComputer = new QCheckBox(LoadQString(sync_texts::kOnThisComputer));
    // Without a stored computer the check box is off, and the field proposes the current
    // computer's name.
    m_onComputer->setChecked(!target.computer.empty());
    m_computer = new QLineEdit(target.computer.empty() ? computerName : ToQString(target.computer));
    grid->addWidget(m_onComputer, row, 0, 1, 2);
    grid->addWidget(m_computer, row + 1, 0);
    row += 2;
  }
  auto* copies = new QHBoxLayout;
  copies->addWidget(m_multiple);
  copies->addWidget(m_copies);
  copies->addStretch();
  grid->addLayout(copies, row, 0, 1, 2);
  grid->addWidget(m_readOnly, row + 1, 0, 1, 2);

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(new QPushButton(LoadQString(sync_texts::kOK)), QDialogButtonBox::AcceptRole);
  buttons->addButton(new QPushButton(LoadQString(sync_texts::kCancel)),
                     QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  setMinimumWidth(420);

  connect(buttons, &QDialogButtonBox::accepted, this, &CBackupDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_multiple, &QCheckBox::toggled, this, &CBackupDlg::UpdateStates);
  // m_onComputer exists only in the kOneFile form.
  if (m_onComputer) connect(m_onComputer, &QCheckBox::toggled, this, &CBackupDlg::UpdateStates);
  connect(m_browse, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), m_path->text());
    if (!folder.isEmpty()) m_path->setText(QDir::toNativeSeparators(folder));
  });
  // setChecked ran before the connections were made, so the enabled states are set here once by
  // hand.
  UpdateStates();
}

void CBackupDlg::UpdateStates() {
  m_copies->setEnabled(m_multiple->isChecked());
  // m_computer is null in the kAllFiles form.
  if (m_computer) m_computer->setEnabled(m_onComputer->isChecked());
}

void CBackupDlg::accept() {
  const QString path = m_path->text().trimmed();
  const QString pathName = LoadQString(sync_texts::kPathField);
  if (path.isEmpty()) {
    MessageBox(this, FormText(kPleaseEnter, "%s", FromQString(pathName)), QMessageBox::Ok,
               QMessageBox::Warning);
    m_path->setFocus();
    return;
  }
  if (path.size() > kMaxPath) {
    MessageBox(this, FormText(kInvalidLength, "%s%d%d", FromQString(pathName), 1, kMaxPath),
               QMessageBox::Ok, QMessageBox::Warning);
    m_path->setFocus();
    return;
  }
  if (m_multiple->isChecked()) {
    bool number = false;
    const int copies = m_copies->text().toInt(&number);
    // An empty field makes toInt fail, so it is rejected like "1". The count is checked only while
    // the check box is on; with it off, any text passes.
    if (!number || copies < kMinCopies || copies > kMaxCopies) {
      MessageBox(
          this,
          FormText(kInvalidValue, "%s%d%d", FromQString(LoadQString(sync_texts::kCopiesField)),
                   kMinCopies, kMaxCopies),
          QMessageBox::Ok, QMessageBox::Warning);
      m_copies->setFocus();
      return;
    }
  }
  QDialog::accept();
}

CBackupTarget CBackupDlg::Target() const {
  CBackupTarget target;
  target.path = FromQString(m_path->text().trimmed());
  // Trailing separators are removed but a one-character path is kept: "/backup//" becomes
  // "/backup", and "/" stays "/".
  while (target.path.size() > 1 && (target.path.back() == u'/' || target.path.back() == u'\\'))
    target.path.pop_back();
  target.suffix = FromQString(m_suffix->text());
  if (m_form == kOneFile && m_onComputer->isChecked())
    target.computer = FromQString(m_computer->text().trimmed());
  // The count was checked in accept; with the check box off, generations is 0.
  target.generations = m_multiple->isChecked() ? m_copies->text().toInt() : 0;
  target.readOnly = m_readOnly->isChecked();
  return target;
}

}  // namespace quillock
