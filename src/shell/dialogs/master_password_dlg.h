#pragma once
// The dialogs that set a master password: CNewPasswordDlg ("Choosing a
// Master Password", for a new file) and CChangePasswordDlg (change the
// password of the open file). Both rate the new password with the strength
// meter while it is typed and open "Password Tips" from their link "Tips";
// a line under the meter warns while the password is too weak for a master
// password (it never refuses one).
//
// Passwords never go into bound variables: they are read from the fields
// into self-wiping buffers when OK is pressed, turned into a CMasterKey, and
// the fields are emptied.
#include "shell/binding/dx_dialog.h"
#include "storage/enc_algorithm.h"
#include "storage/master_key.h"

class QComboBox;
class QGridLayout;
class QLabel;

namespace quillock {

class CCryptObject;
class CPasswordQualityCtrl;
class CProtectedEdit;

// Fills an "Encryption:" combo box with its four items: the cipher types
// kCipherBlowfish to kCipherNone in this order (item index + 2).
void FillEncryptionCombo(QComboBox* combo);

// What both dialogs share: the new password and its repetition, the strength
// meter that follows the new password, with the link "Tips", the encryption
// combo with the link "Info", and the key logger protection button beside OK
// and Cancel; the check that the repetition matches, and the master key made
// of the new password and the chosen cipher after OK.
class CMasterPasswordDlg : public PDX2Dialog {
  Q_OBJECT
 public:
  // Control ids both dialogs give the same.
  enum : int {
    kIdTips = 1311,
    kIdKeyProtection = 1300,
  };
  static constexpr int kHelpTopicInfo = 110;

  // After OK: the master key (cipher type and password digest).
  const CMasterKey& GetMasterKey() const { return m_masterKey; }
  uint32_t GetCipherType() const { return static_cast<uint32_t>(m_encryption) + 2; }

  CProtectedEdit* RepeatField() const { return m_repeat; }
  QComboBox* EncryptionCombo() const { return m_encryptionCombo; }
  CPasswordQualityCtrl* Meter() const { return m_meter; }
  // The line that warns of a weak master password (shown only then).
  QLabel* WeakWarningLine() const { return m_weakWarning; }

 protected:
  // Control ids of the shared rows; each dialog has its own.
  struct RowIds {
    int password;
    int repeat;
    int meter;
    int encryption;
    int info;
  };

  CMasterPasswordDlg(const RowIds& ids, QWidget* parent);
  ~CMasterPasswordDlg() override;

  // Makes the new password field, its repetition, the meter and the encryption
  // combo, and lays them out from grid row `row` on, the two fields labelled
  // with the given string ids. Returns the next free row.
  int AddPasswordRows(QGridLayout* grid, int row, uint32_t passwordLabel, uint32_t repeatLabel);
  // The key logger protection button with OK and Cancel in grid row `row`.
  void AddButtonRow(QGridLayout* grid, int row);

  CProtectedEdit* NewPasswordField() const { return m_password; }
  // Preselects the cipher type (kCipherBlowfish to kCipherNone; others: the first).
  void PresetCipherType(uint32_t type);
  // Unless "No Password" is chosen: false when the repetition differs from the
  // new password, after saying so and selecting the new password.
  bool CheckRepetition();

  void OnInitDialog() override;
  void AfterStore(int id) override;
  void done(int result) override;

 private:
  void EncryptionChanged();
  void UpdateWeakWarning();

  RowIds m_ids;
  CProtectedEdit* m_password = nullptr;
  CProtectedEdit* m_repeat = nullptr;
  CPasswordQualityCtrl* m_meter = nullptr;
  QLabel* m_weakWarning = nullptr;
  QComboBox* m_encryptionCombo = nullptr;
  int32_t m_encryption = 0;
  CMasterKey m_masterKey;
};

class CNewPasswordDlg : public CMasterPasswordDlg {
  Q_OBJECT
 public:
  // Control ids.
  enum : int {
    kIdPassword = 1005,
    kIdRepeat = 1006,
    kIdMeter = 1232,
    kIdEncryption = 1291,
    kIdInfo = 1310,
    kIdCreateSamples = 1257,
    kIdNoSamples = 1258,
  };

  // createSamples presets the sample choice (the setting "NewCreateSamples").
  explicit CNewPasswordDlg(bool createSamples, QWidget* parent = nullptr);

  // After OK: the sample choice.
  bool GetCreateSamples() const { return m_sampleChoice == 0; }

  CProtectedEdit* PasswordField() const { return NewPasswordField(); }

 protected:
  bool ValidateMore(int id) override;

 private:
  int32_t m_sampleChoice = 0;
};

class CChangePasswordDlg : public CMasterPasswordDlg {
  Q_OBJECT
 public:
  enum : int {
    kIdCurrent = 1007,
    kIdNew = 1021,
    kIdRepeat = 1022,
    kIdMeter = 1233,
    kIdEncryption = 1292,
    kIdInfo = 1314,
  };

  // fileKey: the open file's key object. It is only read: the current
  // password is checked on a copy, so a wrong password never touches the key
  // the document works with.
  explicit CChangePasswordDlg(const CCryptObject& fileKey, QWidget* parent = nullptr);
  ~CChangePasswordDlg() override;

  CProtectedEdit* CurrentField() const { return m_current; }
  CProtectedEdit* NewField() const { return NewPasswordField(); }

 protected:
  void OnInitDialog() override;
  bool ValidateMore(int id) override;
  void done(int result) override;

 private:
  const CCryptObject& m_fileKey;
  CProtectedEdit* m_current;
};

class CMainDoc;

// The command "Master Password": refused for a read-only file; a mobile copy
// gets "The master password can only be changed in the main file."; else the
// dialog, then the document re-encrypts everything under the new key. When
// that fails, "Could not change master password.\nThe original password is
// still valid." is shown. Returns true when the document was re-keyed or
// replaced (the tree and the right pane must be rebuilt).
bool RunChangeMasterPassword(QWidget* parent, CMainDoc& doc);

}  // namespace quillock
