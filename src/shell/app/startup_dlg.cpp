#include "shell/app/startup_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "shell/app/recent_files.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/binding/dx_types.h"
#include "shell/dialogs/password_widgets.h"
#include "storage/secure_buffer.h"

namespace quillock {
namespace {

constexpr int kMaxPasswordLength = 256;
constexpr int kComboNameLength = 60;

constexpr uint32_t kIdFileLabel = 20770;       // "&Filename:"
constexpr uint32_t kIdOpenFileButton = 20771;  // "&Open File..."
constexpr uint32_t kIdNewFileButton = 20772;   // "&New File"
constexpr uint32_t kIdPasswordLabel = 20773;   // "&Master Password:"
constexpr uint32_t kIdStartLabel = 20774;      // "Start:"
constexpr uint32_t kIdReadOnlyCheck = 20779;   // "Open &read-only"
// The start types in the order of StartupType: "Normal", "Compact", "Minimized", "Locked".
constexpr uint32_t kIdStartChoices[] = {20775, 20776, 20777, 20778};

const char* const kWelcome =
    "Welcome to Tarnwick Quillock. If this is the first time you use this software click on "
    "New File to create your first password file.\nIf you already have password files on your "
    "computer click on Open File .";

void RealWait(int seconds) {
  if (seconds <= 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QThread::sleep(static_cast<unsigned long>(seconds));
  QApplication::restoreOverrideCursor();
}

}  // namespace

CStartupDlg::CStartupDlg(const QString& fileName, const QStringList& recentFiles, bool withStartBox,
                         int startupType, QWidget* parent)
    : QDialog(parent), withStartBox_(withStartBox), startupType_(startupType) {
  setWindowTitle(AppTitle());
  setObjectName(withStartBox ? QStringLiteral("Dlg133") : QStringLiteral("Dlg170"));
  wait_ = RealWait;

  auto* grid = new QGridLayout;
  auto* fileLabel = new QLabel(LoadQString(kIdFileLabel));
  fileCombo_ = new QComboBox;
  fileCombo_->setObjectName(QStringLiteral("filename"));
  fileCombo_->setMinimumWidth(360);
  // Long paths are shown with their middle left out.
  fileCombo_->view()->setTextElideMode(Qt::ElideMiddle);
  fileLabel->setBuddy(fileCombo_);
  openFile_ = new QPushButton(LoadQString(kIdOpenFileButton));
  newFile_ = new QPushButton(LoadQString(kIdNewFileButton));
  openFile_->setAutoDefault(false);
  newFile_->setAutoDefault(false);
  grid->addWidget(fileLabel, 0, 0);
  grid->addWidget(fileCombo_, 0, 1);
  grid->addWidget(openFile_, 0, 2);

  auto* pwLabel = new QLabel(LoadQString(kIdPasswordLabel));
  password_ = new CProtectedEdit;
  password_->Edit()->setObjectName(QStringLiteral("password"));
  password_->Edit()->setMaxLength(kMaxPasswordLength);
  SetControlId(password_->Edit(), 1006);
  pwLabel->setBuddy(password_->Edit());
  grid->addWidget(pwLabel, 1, 0);
  grid->addWidget(password_, 1, 1);
  grid->addWidget(newFile_, 1, 2);

  startLabel_ = new QLabel(LoadQString(kIdStartLabel));
  startCombo_ = new QComboBox;
  for (uint32_t id : kIdStartChoices) startCombo_->addItem(LoadQString(id));
  startCombo_->setCurrentIndex(qBound(0, startupType, 3));
  startLabel_->setBuddy(startCombo_);
  grid->addWidget(startLabel_, 2, 0);
  grid->addWidget(startCombo_, 2, 1, Qt::AlignLeft);

  readOnly_ = new QCheckBox(LoadQString(kIdReadOnlyCheck));
  grid->addWidget(readOnly_, 3, 1);
  keyProtection_ = new CKeyProtectionButton;
  SetControlId(keyProtection_, 1300);
  grid->addWidget(keyProtection_, 4, 1, Qt::AlignLeft);

  welcome_ = new QLabel(LoadQStringOr(20443, kWelcome));
  welcome_->setWordWrap(true);
  welcome_->setVisible(false);

  ok_ = new QPushButton(LoadQString(20060).isEmpty() ? tr("OK") : LoadQString(20060));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(LoadQString(20061).isEmpty() ? tr("Cancel") : LoadQString(20061));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(welcome_);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  SetControlId(fileCombo_, 1008);
  SetControlId(startCombo_, 1105);
  SetControlId(readOnly_, 1179);
  SetControlId(openFile_, 1010);
  SetControlId(newFile_, 1009);
  SetControlId(welcome_, 1058);
  connect(ok_, &QPushButton::clicked, this, &CStartupDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CStartupDlg::reject);
  connect(openFile_, &QPushButton::clicked, this, &CStartupDlg::OnOpenFile);
  connect(newFile_, &QPushButton::clicked, this, &CStartupDlg::OnNewFile);

  if (!withStartBox) {
    startLabel_->setVisible(false);
    startCombo_->setVisible(false);
  }

  if (!fileName.isEmpty()) {
    // A file was named: it is the only choice.
    fileCombo_->addItem(AbbreviatePath(fileName, kComboNameLength, QDir::currentPath()),
                        QFileInfo(fileName).absoluteFilePath());
    openFile_->setVisible(false);
    newFile_->setVisible(false);
  } else {
    for (const QString& path : recentFiles) {
      if (QFileInfo(path).isFile()) AddFile(path);
    }
    firstRun_ = fileCombo_->count() == 0;
  }
  if (fileCombo_->count() > 0) fileCombo_->setCurrentIndex(0);
  ShowFirstRun(firstRun_);
  if (!firstRun_) password_->Edit()->setFocus();
  else newFile_->setFocus();
}

CStartupDlg::~CStartupDlg() { password_->Wipe(); }

QLineEdit* CStartupDlg::PasswordEdit() const { return password_->Edit(); }

void CStartupDlg::SetReadOnly(bool readOnly) { readOnly_->setChecked(readOnly); }

void CStartupDlg::ShowFirstRun(bool firstRun) {
  fileCombo_->setEnabled(!firstRun);
  password_->setEnabled(!firstRun);
  welcome_->setVisible(firstRun);
  ok_->setEnabled(!firstRun);
  readOnly_->setVisible(!firstRun);
  const bool startBox = withStartBox_ && !firstRun;
  startLabel_->setVisible(startBox);
  startCombo_->setVisible(startBox);
  adjustSize();
}

void CStartupDlg::AddFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  for (int i = 0; i < fileCombo_->count(); ++i) {
    if (fileCombo_->itemData(i).toString().compare(full, Qt::CaseInsensitive) == 0) {
      fileCombo_->setCurrentIndex(i);
      return;
    }
  }
  fileCombo_->addItem(AbbreviatePath(full, kComboNameLength, QDir::currentPath()), full);
  fileCombo_->setItemData(fileCombo_->count() - 1, full, Qt::ToolTipRole);
  fileCombo_->setCurrentIndex(fileCombo_->count() - 1);
}

void CStartupDlg::OnOpenFile() {
  if (!openPrompt_) return;
  const QString path = openPrompt_(this);
  if (path.isEmpty()) return;
  firstRun_ = false;
  ShowFirstRun(false);
  AddFile(path);
  password_->Edit()->setFocus();
}

void CStartupDlg::OnNewFile() {
  startupType_ = kNormal;
  chosen_ = QStringLiteral("?new");
  key_.Clear();
  conversionKey_.reset();
  QDialog::accept();
}

void CStartupDlg::Fail(const QString& message) { MessageBox(this, message, QMessageBox::Ok, QMessageBox::Warning); }

void CStartupDlg::accept() {
  const QString path = fileCombo_->currentData().toString();
  if (path.isEmpty()) {
    Fail(LoadQStringOr(20440, "No file name selected."));
    return;
  }
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) {
    Fail(LoadQStringOr(20441, "File does not exist"));
    return;
  }
  const bool readOnly = readOnly_->isChecked();

  // The password leaves the field only in a self-wiping buffer.
  SecureString password = password_->Secret();
  if (password.size() > kMaxPasswordLength) password.resize(kMaxPasswordLength);
  PasswordCheck check;
  if (checker_) check = checker_(path, readOnly, password.view());
  password.clear();

  switch (check.status) {
    case PasswordCheck::CannotOpen:
      Fail(LoadQString(20084));
      return;
    case PasswordCheck::LoadError:
      Fail(check.message);
      return;
    case PasswordCheck::WrongPassword: {
      Fail(LoadQStringOr(20400, "Password is not correct."));
      if (failures_ >= 3) {
        ++failures_;
        reject();
        return;
      }
      const int seconds = failures_;
      waits_ << seconds;
      wait_(seconds);
      ++failures_;
      password_->Edit()->setFocus();
      password_->Edit()->selectAll();
      return;
    }
    case PasswordCheck::Correct:
      break;
  }

  if (check.needsConversion && !readOnly && conversion_) {
    QString backup;
    if (!conversion_(this, path, &backup)) return;
    if (!backup.isEmpty()) {
      QFile::remove(backup);
      if (!QFile::copy(path, backup)) {
        Fail(LoadQStringOr(20442, "Cannot copy file."));
        return;
      }
    }
  }
  password_->Wipe();
  key_ = check.key;
  conversionKey_ = check.conversionKey;
  chosen_ = path;
  needsConversion_ = check.needsConversion;
  cipherType_ = check.cipherType;
  readOnlyResult_ = readOnly;
  if (withStartBox_) startupType_ = startCombo_->currentIndex();
  QDialog::accept();
}

}  // namespace quillock
