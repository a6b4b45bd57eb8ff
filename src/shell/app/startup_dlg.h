#pragma once
// CStartupDlg: chooses the password file to open and takes its master
// password. With a startup type (start of the program) it shows the "Start:"
// box; without, it is the plain open dialog.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/dialogs/password_retries.h"
#include "storage/master_key.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillock {

class CProtectedEdit;

// The result of checking a password against a file.
struct PasswordCheck {
  enum Status {
    Correct,
    WrongPassword,
    CannotOpen,  // the file could not be opened with the sharing asked for
    LoadError,   // the header could not be read; `message` says why
  };
  Status status = LoadError;
  QString message;
  CMasterKey key;                           // filled when correct
  std::optional<CMasterKey> conversionKey;  // a type 1 file: its key under type 2
  bool needsConversion = false;             // the file has an older format
  uint32_t cipherType = 0;                  // the file's cipher type
};

// Opens the file (all sharing denied unless read-only), reads its header and
// verifies the password. Supplied by the application object.
using PasswordChecker =
    std::function<PasswordCheck(const QString& path, bool readOnly, std::u16string_view password)>;

// Asks for a backup before an old file is converted (CConversionDlg).
// Returns false for Cancel; `backupPath` receives the copy's name or stays
// empty for "Don't make a backup".
using ConversionPrompt =
    std::function<bool(QWidget* parent, const QString& path, QString* backupPath)>;

// Asks for a file to open ("&Open File..."). Empty: cancelled.
using OpenFilePrompt = std::function<QString(QWidget* parent)>;

class CStartupDlg : public QDialog {
  Q_OBJECT
 public:
  // Start types shown in the "Start:" box.
  enum StartupType { kNormal = 0, kCompact = 1, kMinimized = 2, kLocked = 3 };

  // `fileName` empty: the combo offers the recent files that still exist.
  // `withStartBox`: dialog 133 (start of the program) rather than 170.
  CStartupDlg(const QString& fileName, const QStringList& recentFiles, bool withStartBox,
              int startupType, QWidget* parent = nullptr);
  ~CStartupDlg() override;

  void SetPasswordChecker(PasswordChecker checker) { m_checker = std::move(checker); }
  void SetConversionPrompt(ConversionPrompt prompt) { m_conversion = std::move(prompt); }
  void SetOpenFilePrompt(OpenFilePrompt prompt) { m_openPrompt = std::move(prompt); }
  void SetReadOnly(bool readOnly);

  // After OK: the chosen file ("?new" for "&New File"), the key, the read-only
  // choice, the start type and whether the file needs conversion.
  const QString& ChosenFile() const { return m_chosen; }
  const CMasterKey& Key() const { return m_key; }
  const std::optional<CMasterKey>& ConversionKey() const { return m_conversionKey; }
  bool ReadOnly() const { return m_readOnlyResult; }
  int StartupTypeResult() const { return m_startupType; }
  bool NeedsConversion() const { return m_needsConversion; }
  uint32_t CipherType() const { return m_cipherType; }
  // Number of wrong passwords so far.
  int FailedAttempts() const { return m_retries.Failures(); }
  // Seconds waited after the wrong passwords, in order (for tests).
  const QList<int>& Waits() const { return m_retries.Waits(); }
  // Whether this is the first run (no file given, no recent file exists).
  bool IsFirstRun() const { return m_firstRun; }

  // Waiting after a wrong password; tests replace it to avoid real waits.
  using WaitFunction = CPasswordRetries::WaitFunction;
  void SetWaitFunction(WaitFunction wait) { m_retries.SetWaitFunction(std::move(wait)); }

  // Controls, for tests.
  QComboBox* FileCombo() const { return m_fileCombo; }
  QLineEdit* PasswordEdit() const;
  QComboBox* StartCombo() const { return m_startCombo; }
  QCheckBox* ReadOnlyBox() const { return m_readOnly; }
  QPushButton* OpenFileButton() const { return m_openFile; }
  QPushButton* NewFileButton() const { return m_newFile; }
  QPushButton* OkButton() const { return m_ok; }
  QLabel* WelcomeText() const { return m_welcome; }

  void accept() override;

 private slots:
  void OnOpenFile();
  void OnNewFile();

 private:
  void AddFile(const QString& path);
  void ShowFirstRun(bool firstRun);
  void Fail(const QString& message);

  QComboBox* m_fileCombo = nullptr;
  CProtectedEdit* m_password = nullptr;
  QComboBox* m_startCombo = nullptr;
  QCheckBox* m_readOnly = nullptr;
  QPushButton* m_openFile = nullptr;
  QPushButton* m_newFile = nullptr;
  QPushButton* m_ok = nullptr;
  QLabel* m_welcome = nullptr;
  QLabel* m_startLabel = nullptr;
  QPushButton* m_keyProtection = nullptr;

  PasswordChecker m_checker;
  ConversionPrompt m_conversion;
  OpenFilePrompt m_openPrompt;

  bool m_firstRun = false;
  bool m_withStartBox = false;
  QString m_chosen;
  CMasterKey m_key;
  std::optional<CMasterKey> m_conversionKey;
  bool m_readOnlyResult = false;
  int m_startupType = 0;
  bool m_needsConversion = false;
  uint32_t m_cipherType = 0;
  CPasswordRetries m_retries;
};

}  // namespace quillock
