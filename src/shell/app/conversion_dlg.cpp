/*
 * Shows the conversion prompt for an older password file and turns the chosen radio button into a
 * backup path. The save dialog for another path opens only when OK is pressed. accept() keeps the
 * dialog open when that save dialog or the no-backup confirmation is cancelled. BackupPath() gives
 * the final answer once exec() has returned Accepted.
 */
#include "shell/app/conversion_dlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {

QString CConversionDlg::DefaultBackupPath(const QString& path) {
  const QFileInfo info(path);
  // completeBaseName drops only the last extension: "/data/my.file.kv" gives
  // "/data/my.file_Backup.kvault".
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
         QStringLiteral("_Backup.kvault");
}

CConversionDlg::CConversionDlg(const QString& path, QWidget* parent) : QDialog(parent) {
  setWindowTitle(AppTitle());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(LoadQStringOr(
      20444, "This password file has been saved with a previous version of  Tarnwick Quillock.")));
  auto* name = new QLabel(path);
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(name);
  m_toDefault = new QRadioButton(LoadQStringOr(20445, "Write backup file to"));
  m_toDefault->setChecked(true);
  m_defaultPath = new QLineEdit(DefaultBackupPath(path));
  m_toOther = new QRadioButton(LoadQStringOr(20446, "Write to another path"));
  m_none = new QRadioButton(LoadQStringOr(20447, "Don't make a backup"));
  layout->addWidget(m_toDefault);
  layout->addWidget(m_defaultPath);
  layout->addWidget(m_toOther);
  layout->addWidget(m_none);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CConversionDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CConversionDlg::reject);
}

QString CConversionDlg::BackupPath() const {
  if (m_none->isChecked()) return {};
  // m_other is filled only in accept(), so this is empty until OK has run with that choice.
  if (m_toOther->isChecked()) return m_other;
  // The line edit can be changed by the user, so this returns what was typed there, not
  // necessarily DefaultBackupPath.
  return m_defaultPath->text();
}

void CConversionDlg::accept() {
  if (m_toOther->isChecked()) {
    // The save dialog starts at the default path; cancelling it gives an empty name, and the
    // dialog then stays open.
    m_other = QFileDialog::getSaveFileName(this, LoadQStringOr(20446, "Write to another path"),
                                           m_defaultPath->text(), QtFileFilter(LoadQString(20354)));
    if (m_other.isEmpty()) return;
  } else if (m_none->isChecked()) {
    // No is the default button, so pressing Enter in the confirmation keeps the dialog open.
    if (MessageBox(this,
                   LoadQStringOr(20448, "Are you sure to open the file without making backup?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                   QMessageBox::No) != QMessageBox::Yes)
      return;
  }
  QDialog::accept();
}

}  // namespace quillock
