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
  CMasterKey key;                  // filled when correct
  std::optional<CMasterKey> conversionKey;  // a type 1 file: its key under type 2
  bool needsConversion = false;    // the file has an older format
  uint32_t cipherType = 0;         // the file's cipher type
};

// Opens the file (all sharing denied unless read-only), reads its header and
// verifies the password. Supplied by the application object.
using PasswordChecker =
    std::function<PasswordCheck(const QString& path, bool readOnly, std::u16string_view password)>;

// Asks for a backup before an old file is converted (CConversionDlg).
// Returns false for Cancel; `backupPath` receives the copy's name or stays
// empty for "Don't make a backup".
using ConversionPrompt = std::function<bool(QWidget* parent, const QString& path, QString* backupPath)>;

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

  void SetPasswordChecker(PasswordChecker checker) { checker_ = std::move(checker); }
  void SetConversionPrompt(ConversionPrompt prompt) { conversion_ = std::move(prompt); }
  void SetOpenFilePrompt(OpenFilePrompt prompt) { openPrompt_ = std::move(prompt); }
  void SetReadOnly(bool readOnly);

  // After OK: the chosen file ("?new" for "&New File"), the key, the read-only
  // choice, the start type and whether the file needs conversion.
  const QString& ChosenFile() const { return chosen_; }
  const CMasterKey& Key() const { return key_; }
  const std::optional<CMasterKey>& ConversionKey() const { return conversionKey_; }
  bool ReadOnly() const { return readOnlyResult_; }
  int StartupTypeResult() const { return startupType_; }
  bool NeedsConversion() const { return needsConversion_; }
  uint32_t CipherType() const { return cipherType_; }
  // Number of wrong passwords so far.
  int FailedAttempts() const { return failures_; }
  // Seconds waited after the wrong passwords, in order (for tests).
  const QList<int>& Waits() const { return waits_; }
  // Whether this is the first run (no file given, no recent file exists).
  bool IsFirstRun() const { return firstRun_; }

  // Waiting after a wrong password; tests replace it to avoid real waits.
  using WaitFunction = std::function<void(int seconds)>;
  void SetWaitFunction(WaitFunction wait) { wait_ = std::move(wait); }

  // Controls, for tests.
  QComboBox* FileCombo() const { return fileCombo_; }
  QLineEdit* PasswordEdit() const;
  QComboBox* StartCombo() const { return startCombo_; }
  QCheckBox* ReadOnlyBox() const { return readOnly_; }
  QPushButton* OpenFileButton() const { return openFile_; }
  QPushButton* NewFileButton() const { return newFile_; }
  QPushButton* OkButton() const { return ok_; }
  QLabel* WelcomeText() const { return welcome_; }

  void accept() override;

 private slots:
  void OnOpenFile();
  void OnNewFile();

 private:
  void AddFile(const QString& path);
  void ShowFirstRun(bool firstRun);
  void Fail(const QString& message);

  QComboBox* fileCombo_ = nullptr;
  CProtectedEdit* password_ = nullptr;
  QComboBox* startCombo_ = nullptr;
  QCheckBox* readOnly_ = nullptr;
  QPushButton* openFile_ = nullptr;
  QPushButton* newFile_ = nullptr;
  QPushButton* ok_ = nullptr;
  QLabel* welcome_ = nullptr;
  QLabel* startLabel_ = nullptr;
  QPushButton* keyProtection_ = nullptr;

  PasswordChecker checker_;
  ConversionPrompt conversion_;
  OpenFilePrompt openPrompt_;
  WaitFunction wait_;

  bool firstRun_ = false;
  bool withStartBox_ = false;
  QString chosen_;
  CMasterKey key_;
  std::optional<CMasterKey> conversionKey_;
  bool readOnlyResult_ = false;
  int startupType_ = 0;
  bool needsConversion_ = false;
  uint32_t cipherType_ = 0;
  int failures_ = 0;
  QList<int> waits_;
};

}  // namespace quillock
