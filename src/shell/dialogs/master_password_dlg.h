#pragma once
// The dialogs that set a master password: CNewPasswordDlg ("Choosing a
// Master Password", for a new file) and CChangePasswordDlg (change the
// password of the open file). Both rate the new password with the strength
// meter while it is typed and open "Password Tips" from their link "Tips".
//
// Passwords never go into bound variables: they are read from the fields
// into self-wiping buffers when OK is pressed, turned into a CMasterKey, and
// the fields are emptied.
#include "shell/binding/dx_dialog.h"
#include "storage/enc_algorithm.h"
#include "storage/master_key.h"

class QComboBox;
class QRadioButton;

namespace quillock {

class CCryptObject;
class CPasswordQualityCtrl;
class CProtectedEdit;

// Fills an "Encryption:" combo box with its four items: the cipher types
// kCipherBlowfish to kCipherNone in this order (item index + 2).
void FillEncryptionCombo(QComboBox* combo);

class CNewPasswordDlg : public PDX2Dialog {
  Q_OBJECT
 public:
  // Control ids.
  enum : int {
    kIdPassword = 1005,
    kIdRepeat = 1006,
    kIdMeter = 1232,
    kIdTips = 1311,
    kIdEncryption = 1291,
    kIdInfo = 1310,
    kIdCreateSamples = 1257,
    kIdNoSamples = 1258,
    kIdKeyProtection = 1300,
  };
  static constexpr int kHelpTopicInfo = 110;

  // createSamples presets the sample choice (the setting "NewCreateSamples").
  explicit CNewPasswordDlg(bool createSamples, QWidget* parent = nullptr);
  ~CNewPasswordDlg() override;

  // After OK: the master key (cipher type and password digest) and the
  // sample choice.
  const CMasterKey& GetMasterKey() const { return m_masterKey; }
  uint32_t GetCipherType() const { return static_cast<uint32_t>(m_encryption) + 2; }
  bool GetCreateSamples() const { return m_sampleChoice == 0; }

  CProtectedEdit* PasswordField() const { return m_password; }
  CProtectedEdit* RepeatField() const { return m_repeat; }
  QComboBox* EncryptionCombo() const { return m_encryptionCombo; }
  CPasswordQualityCtrl* Meter() const { return m_meter; }

 protected:
  void OnInitDialog() override;
  bool ValidateMore(int id) override;
  void AfterStore(int id) override;
  void done(int result) override;

 private:
  void EncryptionChanged();

  CProtectedEdit* m_password;
  CProtectedEdit* m_repeat;
  CPasswordQualityCtrl* m_meter;
  QComboBox* m_encryptionCombo;
  int32_t m_encryption = 0;
  int32_t m_sampleChoice = 0;
  CMasterKey m_masterKey;
};

class CChangePasswordDlg : public PDX2Dialog {
  Q_OBJECT
 public:
  enum : int {
    kIdCurrent = 1007,
    kIdNew = 1021,
    kIdRepeat = 1022,
    kIdMeter = 1233,
    kIdTips = 1311,
    kIdEncryption = 1292,
    kIdInfo = 1314,
    kIdKeyProtection = 1300,
  };
  static constexpr int kHelpTopicInfo = 110;

  // fileKey: the open file's key object. It is only read: the current
  // password is checked on a copy, so a wrong password never touches the key
  // the document works with.
  explicit CChangePasswordDlg(const CCryptObject& fileKey, QWidget* parent = nullptr);
  ~CChangePasswordDlg() override;

  const CMasterKey& GetMasterKey() const { return m_masterKey; }
  uint32_t GetCipherType() const { return static_cast<uint32_t>(m_encryption) + 2; }

  CProtectedEdit* CurrentField() const { return m_current; }
  CProtectedEdit* NewField() const { return m_new; }
  CProtectedEdit* RepeatField() const { return m_repeat; }
  QComboBox* EncryptionCombo() const { return m_encryptionCombo; }
  CPasswordQualityCtrl* Meter() const { return m_meter; }

 protected:
  void OnInitDialog() override;
  bool ValidateMore(int id) override;
  void AfterStore(int id) override;
  void done(int result) override;

 private:
  void EncryptionChanged();

  const CCryptObject& m_fileKey;
  CProtectedEdit* m_current;
  CProtectedEdit* m_new;
  CProtectedEdit* m_repeat;
  CPasswordQualityCtrl* m_meter;
  QComboBox* m_encryptionCombo;
  int32_t m_encryption = 0;
  CMasterKey m_masterKey;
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
