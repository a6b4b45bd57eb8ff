#pragma once
// CConversionDlg: offered before a password file of an older format is
// converted; proposes a backup copy of the file.
#include <QDialog>
#include <QString>

class QLineEdit;
class QRadioButton;

namespace quillock {

class CConversionDlg : public QDialog {
  Q_OBJECT
 public:
  CConversionDlg(const QString& path, QWidget* parent = nullptr);
  // After OK: the backup's name, empty for "Don't make a backup".
  QString BackupPath() const;
  void accept() override;

  // The default backup name: the file's name with "_Backup.kvault" in place
  // of its extension, in the file's folder.
  static QString DefaultBackupPath(const QString& path);

 private:
  QRadioButton* m_toDefault = nullptr;
  QRadioButton* m_toOther = nullptr;
  QRadioButton* m_none = nullptr;
  QLineEdit* m_defaultPath = nullptr;
  QString m_other;
};

}  // namespace quillock
