#pragma once
// CBackupDlg: one backup target, for the targets of one file ("Backup path",
// dialog 212) or of all files (dialog 217, without the computer line).
#include <QDialog>

#include "interchange/backup_writer.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quillock {

class CBackupDlg : public QDialog {
  Q_OBJECT
 public:
  enum Form { kOneFile, kAllFiles };
  CBackupDlg(Form form, const CBackupTarget& target, const QString& computerName,
             QWidget* parent = nullptr);

  // The target as edited (valid after OK).
  CBackupTarget Target() const;
  void accept() override;

  QLineEdit* PathField() const { return m_path; }
  QLineEdit* SuffixField() const { return m_suffix; }
  QCheckBox* ComputerBox() const { return m_onComputer; }
  QLineEdit* ComputerField() const { return m_computer; }
  QCheckBox* CopiesBox() const { return m_multiple; }
  QLineEdit* CopiesField() const { return m_copies; }
  QCheckBox* ReadOnlyBox() const { return m_readOnly; }

 private:
  void UpdateStates();

  Form m_form;
  QLineEdit* m_path;
  QPushButton* m_browse;
  QLineEdit* m_suffix;
  QCheckBox* m_onComputer = nullptr;
  QLineEdit* m_computer = nullptr;
  QCheckBox* m_multiple;
  QLineEdit* m_copies;
  QCheckBox* m_readOnly;
};

}  // namespace quillock
