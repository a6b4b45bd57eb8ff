/*
 * Builds the dialog that picks a password file and takes its master password, optionally with the
 * "Start:" box. Checking the password, asking for a conversion backup and asking for a file are
 * std::function callbacks set by the owner; accept runs the checker and acts on its status, and
 * only a fully successful pass copies the key, path, read-only choice, start type and conversion
 * data into the members read after exec. With no file named and no existing recent file, first-run
 * mode disables the file combo, password field and OK and shows the welcome text until "Open File"
 * supplies a file. "New File" ends the dialog at once with the chosen file "?new".
 */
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
#include <QVBoxLayout>

#include "shell/app/recent_files.h"
#include "shell/binding/dx_types.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/password_widgets.h"
#include "storage/secure_buffer.h"

namespace quillock {
namespace {

// Used twice: as the edit's maximum length and as the cut applied to the secret in accept.
constexpr int kMaxPasswordLength = 256;
// Character budget handed to AbbreviatePath for the combo text; the absolute path itself is kept
// as the item's data.
constexpr int kComboNameLength = 60;

constexpr uint32_t kIdFileLabel = 20770;       // "&Filename:"
constexpr uint32_t kIdOpenFileButton = 20771;  // "&Open File..."
constexpr uint32_t kIdNewFileButton = 20772;   // "&New File"
constexpr uint32_t kIdPasswordLabel = 20773;   // "&Master Password:"
constexpr uint32_t kIdStartLabel = 20774;      // "Start:"
constexpr uint32_t kIdReadOnlyCheck = 20779;   // "Open &read-only"
constexpr uint32_t kIdOfferReadOnly = 22000;   // "The file is in use ... open it read-only?"
// The start types in the order of StartupType: "Normal", "Compact", "Minimized", "Locked".
constexpr uint32_t kIdStartChoices[] = {20775, 20776, 20777, 20778};

// Fallback text handed to LoadQStringOr for the welcome label.
const char* const kWelcome =
    "Welcome to Tarnwick Quillock. If this is the first time you use this software click on "
    "New File to create your first password file.\nIf you already have password files on your "
    "computer click on Open File .";

}  // namespace

CStartupDlg::CStartupDlg(const QString& fileName, const QStringList& recentFiles, bool withStartBox,
                         int startupType, QWidget* parent)
    : QDialog(parent), m_withStartBox(withStartBox), m_startupType(startupType) {
  setWindowTitle(AppTitle());
  setObjectName(withStartBox ? QStringLiteral("Dlg133") : QStringLiteral("Dlg170"));

  auto* grid = new QGridLayout;
  auto* fileLabel = new QLabel(LoadQString(kIdFileLabel));
  m_fileCombo = new QComboBox;
  m_fileCombo->setObjectName(QStringLiteral("filename"));
  m_fileCombo->setMinimumWidth(360);
  // Long paths are shown with their middle left out.
  m_fileCombo->view()->setTextElideMode(Qt::ElideMiddle);
  fileLabel->setBuddy(m_fileCombo);
  m_openFile = new QPushButton(LoadQString(kIdOpenFileButton));
  m_newFile = new QPushButton(LoadQString(kIdNewFileButton));
  // Without autoDefault these buttons never become the default when focused, so Enter in the
  // password field still presses OK.
  m_openFile->setAutoDefault(false);
  m_newFile->setAutoDefault(false);
  grid->addWidget(fileLabel, 0, 0);
  grid->addWidget(m_fileCombo, 0, 1);
  grid->addWidget(m_openFile, 0, 2);

  auto* pwLabel = new QLabel(LoadQString(kIdPasswordLabel));
  m_password = new CProtectedEdit;
  m_password->Edit()->setObjectName(QStringLiteral("password"));
  m_password->Edit()->setMaxLength(kMaxPasswordLength);
  SetControlId(m_password->Edit(), 1006);
  pwLabel->setBuddy(m_password->Edit());
  grid->addWidget(pwLabel, 1, 0);
  grid->addWidget(m_password, 1, 1);
  grid->addWidget(m_newFile, 1, 2);

  m_startLabel = new QLabel(LoadQString(kIdStartLabel));
  m_startCombo = new QComboBox;
  for (uint32_t id : kIdStartChoices) m_startCombo->addItem(LoadQString(id));
  // The stored type is clamped to the four choices: 7 selects "Locked", -1 selects "Normal".
  m_startCombo->setCurrentIndex(qBound(0, startupType, 3));
  m_startLabel->setBuddy(m_startCombo);
  grid->addWidget(m_startLabel, 2, 0);
  grid->addWidget(m_startCombo, 2, 1, Qt::AlignLeft);

  m_readOnly = new QCheckBox(LoadQString(kIdReadOnlyCheck));
  grid->addWidget(m_readOnly, 3, 1);
  m_keyProtection = new CKeyProtectionButton;
  SetControlId(m_keyProtection, 1300);
  grid->addWidget(m_keyProtection, 4, 1, Qt::AlignLeft);

  // Hidden here; ShowFirstRun decides whether it appears.
  m_welcome = new QLabel(LoadQStringOr(20443, kWelcome));
  m_welcome->setWordWrap(true);
  m_welcome->setVisible(false);

  m_ok = new QPushButton(LoadQStringOr(20060, "OK"));
  m_ok->setDefault(true);
  auto* cancel = new QPushButton(LoadQStringOr(20061, "Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_welcome);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  SetControlId(m_fileCombo, 1008);
  SetControlId(m_startCombo, 1105);
  SetControlId(m_readOnly, 1179);
  SetControlId(m_openFile, 1010);
  SetControlId(m_newFile, 1009);
  SetControlId(m_welcome, 1058);
  connect(m_ok, &QPushButton::clicked, this, &CStartupDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CStartupDlg::reject);
  connect(m_openFile, &QPushButton::clicked, this, &CStartupDlg::OnOpenFile);
  connect(m_newFile, &QPushButton::clicked, this, &CStartupDlg::OnNewFile);

  if (!withStartBox) {
    m_startLabel->setVisible(false);
    m_startCombo->setVisible(false);
  }

  // With a named file the Open and New buttons are hidden and m_firstRun stays false, so the
  // dialog can only check that file.
  if (!fileName.isEmpty()) {
    // A file was named: it is the only choice.
    m_fileCombo->addItem(AbbreviatePath(fileName, kComboNameLength, QDir::currentPath()),
                         QFileInfo(fileName).absoluteFilePath());
    m_openFile->setVisible(false);
    m_newFile->setVisible(false);
  } else {
    for (const QString& path : recentFiles) {
      // Recent entries that are not existing regular files are skipped; AddFile also folds paths
      // that differ only in case.
      if (QFileInfo(path).isFile()) AddFile(path);
    }
    // First run only when none of the recent files survived the filter.
    m_firstRun = m_fileCombo->count() == 0;
  }
  // AddFile leaves its last addition selected, so the selection returns to the first entry, the
  // top of the recent list.
  if (m_fileCombo->count() > 0) m_fileCombo->setCurrentIndex(0);
  ShowFirstRun(m_firstRun);
  if (!m_firstRun)
    m_password->Edit()->setFocus();
  else
    m_newFile->setFocus();
}

// The field is wiped whether the dialog ended with OK, Cancel or New File.
CStartupDlg::~CStartupDlg() {
  m_password->Wipe();
}

QLineEdit* CStartupDlg::PasswordEdit() const {
  return m_password->Edit();
}

void CStartupDlg::SetReadOnly(bool readOnly) {
  m_readOnly->setChecked(readOnly);
}

// The start box shows only when this dialog has one and is not in first-run mode; adjustSize
// refits the dialog after the visibility changes.
void CStartupDlg::ShowFirstRun(bool firstRun) {
  m_fileCombo->setEnabled(!firstRun);
  m_password->setEnabled(!firstRun);
  m_welcome->setVisible(firstRun);
  m_ok->setEnabled(!firstRun);
  m_readOnly->setVisible(!firstRun);
  const bool startBox = m_withStartBox && !firstRun;
  m_startLabel->setVisible(startBox);
  m_startCombo->setVisible(startBox);
  adjustSize();
}

void CStartupDlg::AddFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  for (int i = 0; i < m_fileCombo->count(); ++i) {
    // Absolute paths are compared ignoring case, so "/a/File.kvault" and "/a/file.kvault" give one
    // entry and the existing one is selected instead.
    if (m_fileCombo->itemData(i).toString().compare(full, Qt::CaseInsensitive) == 0) {
      m_fileCombo->setCurrentIndex(i);
      return;
    }
  }
  m_fileCombo->addItem(AbbreviatePath(full, kComboNameLength, QDir::currentPath()), full);
  // The tooltip carries the full path because the shown text may be shortened.
  m_fileCombo->setItemData(m_fileCombo->count() - 1, full, Qt::ToolTipRole);
  m_fileCombo->setCurrentIndex(m_fileCombo->count() - 1);
}

void CStartupDlg::OnOpenFile() {
  // Without a prompt the button does nothing; an empty path means cancelled and leaves the dialog
  // as it was.
  if (!m_openPrompt) return;
  const QString path = m_openPrompt(this);
  if (path.isEmpty()) return;
  // A chosen file ends first-run mode and enables the file, password and OK controls.
  m_firstRun = false;
  ShowFirstRun(false);
  AddFile(path);
  m_password->Edit()->setFocus();
}

void CStartupDlg::OnNewFile() {
  // Bypasses the accept override: no file or password is checked, the start type falls back to
  // normal and any key from an earlier attempt is cleared before QDialog::accept.
  m_startupType = kNormal;
  m_chosen = QStringLiteral("?new");
  m_key.Clear();
  m_conversionKey.reset();
  QDialog::accept();
}

void CStartupDlg::Fail(const QString& message) {
  MessageBox(this, message, QMessageBox::Ok, QMessageBox::Warning);
}

void CStartupDlg::accept() {
  const QString path = m_fileCombo->currentData().toString();
  // Empty data means the combo has no entry selected.
  if (path.isEmpty()) {
    Fail(LoadQStringOr(20440, "No file name selected."));
    return;
  }
  const QFileInfo info(path);
  // Checked again here because the file may have gone since the list was filled.
  if (!info.exists() || info.isDir()) {
    Fail(LoadQStringOr(20441, "File does not exist"));
    return;
  }
  const bool readOnly = m_readOnly->isChecked();

  // The password leaves the field only in a self-wiping buffer.
  SecureString password = m_password->Secret();
  // A longer secret is cut before checking: a 300-character entry is checked as its first 256
  // characters.
  if (password.size() > kMaxPasswordLength) password.resize(kMaxPasswordLength);
  PasswordCheck check;
  // Without a checker, `check` keeps its default status LoadError.
  if (m_checker) check = m_checker(path, readOnly, password.view());
  // Cleared right after the check, so the secret exists only for the checker's call.
  password.clear();

  switch (check.status) {
    case PasswordCheck::CannotOpen:
      Fail(LoadQString(20084));
      return;
    case PasswordCheck::InUse:
      // Another copy of the program has the file open: it can still be read.
      if (!readOnly && AskYesNo(this, LoadQString(kIdOfferReadOnly))) {
        m_readOnly->setChecked(true);
        accept();
      }
      return;
    case PasswordCheck::LoadError:
      Fail(check.message);
      return;
    case PasswordCheck::WrongPassword: {
      Fail(LoadQStringOr(20400, "Password is not correct."));
      // When m_retries.Failed() returns false the dialog is rejected; otherwise it stays open with
      // the password selected for another try.
      if (!m_retries.Failed()) {
        reject();
        return;
      }
      m_password->Edit()->setFocus();
      m_password->Edit()->selectAll();
      return;
    }
    case PasswordCheck::Correct:
      break;
  }

  // The backup prompt appears only for a writable open of an older file with a prompt installed;
  // Cancel keeps the dialog open.
  if (check.needsConversion && !readOnly && m_conversion) {
    QString backup;
    if (!m_conversion(this, path, &backup)) return;
    if (!backup.isEmpty()) {
      // QFile::copy does not overwrite an existing file, so an old copy of that name is removed
      // first; a failed copy stops the open.
      QFile::remove(backup);
      if (!QFile::copy(path, backup)) {
        Fail(LoadQStringOr(20442, "Cannot copy file."));
        return;
      }
    }
  }
  // Results are stored only here, after every check passed, so a failed attempt leaves the earlier
  // results untouched.
  m_password->Wipe();
  m_key = check.key;
  m_conversionKey = check.conversionKey;
  m_chosen = path;
  m_needsConversion = check.needsConversion;
  m_cipherType = check.cipherType;
  m_readOnlyResult = readOnly;
  // Without the start box the type keeps the value given to the constructor.
  if (m_withStartBox) m_startupType = m_startCombo->currentIndex();
  QDialog::accept();
}

}  // namespace quillock
