#pragma once
// CPWGeneratorDlg: "Password Generator". The character classes and own
// characters make the set; "Automatic" generates a password of the chosen
// length, "Manual" adds one character per click on the picture (the click is
// mixed into the random source). The strength meter follows the password.
// Opened from the Tools menu (the result goes to the clipboard) or for a
// single-line text (the result becomes its value; the settings may be stored
// with it).
#include <QDialog>
#include <QWidget>

#include "model/records/pwgen_data.h"
#include "storage/secure_buffer.h"
#include "tools/password_generator.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quillock {

class CPasswordQualityCtrl;

// The picture of the manual mode: each left click (or double click) reports
// its position.
class CRandomPad : public QWidget {
  Q_OBJECT
 public:
  explicit CRandomPad(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {320, 72}; }

 signals:
  void clicked(QPoint position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CPWGeneratorDlg : public QDialog {
  Q_OBJECT
 public:
  // forObject: opened for a data object ("Store settings with current data
  // object" offered, ticked by settings.m_storeWithObject).
  CPWGeneratorDlg(const CPWGenData& settings, bool forObject, QWidget* parent = nullptr);
  ~CPWGeneratorDlg() override;

  // The settings as the dialog shows them (m_storeWithObject: the check box).
  CPWGenData Settings() const;
  // The password after OK (wiped from the dialog's field).
  const SecureString& Password() const { return m_result; }

  // Parts, for tests.
  QCheckBox* ClassBox(int index) const { return m_classes[index]; }
  QLineEdit* OwnCharacters() const { return m_ownCharacters; }
  QSpinBox* LengthBox() const { return m_length; }
  QRadioButton* AutomaticButton() const { return m_automatic; }
  QRadioButton* ManualButton() const { return m_manual; }
  QPushButton* GenerateButton() const { return m_generate; }
  QPushButton* ClearButton() const { return m_clear; }
  QLineEdit* PasswordField() const { return m_password; }
  CRandomPad* Pad() const { return m_pad; }
  CPasswordQualityCtrl* Meter() const { return m_meter; }
  QCheckBox* StoreBox() const { return m_store; }
  QPushButton* OkButton() const { return m_ok; }

  void done(int result) override;

 private:
  void UpdateCharacterSet();
  void UpdateStates();
  void Generate();
  void AddForClick(QPoint position);
  void ShowPassword(const SecureString& password);

  CPasswordGenerator m_generator;
  QCheckBox* m_classes[5] = {};
  QLineEdit* m_ownCharacters;
  QSpinBox* m_length;
  QRadioButton* m_automatic;
  QRadioButton* m_manual;
  QPushButton* m_generate;
  QPushButton* m_clear;
  CRandomPad* m_pad;
  QLineEdit* m_password;
  CPasswordQualityCtrl* m_meter;
  QCheckBox* m_store;
  QPushButton* m_ok;
  SecureString m_result;
};

// The Tools menu's generator: settings from section "PWGenerator"; after OK
// the password goes to the clipboard and the settings back to the section.
bool RunGeneratorFromMenu(QWidget* parent);

}  // namespace quillock
