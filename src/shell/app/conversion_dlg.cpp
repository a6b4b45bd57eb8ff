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
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_Backup.kvault");
}

CConversionDlg::CConversionDlg(const QString& path, QWidget* parent) : QDialog(parent) {
  setWindowTitle(AppTitle());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      LoadQStringOr(20444, "This password file has been saved with a previous version of  Tarnwick Quillock.")));
  auto* name = new QLabel(path);
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(name);
  toDefault_ = new QRadioButton(LoadQStringOr(20445, "Write backup file to"));
  toDefault_->setChecked(true);
  defaultPath_ = new QLineEdit(DefaultBackupPath(path));
  toOther_ = new QRadioButton(LoadQStringOr(20446, "Write to another path"));
  none_ = new QRadioButton(LoadQStringOr(20447, "Don't make a backup"));
  layout->addWidget(toDefault_);
  layout->addWidget(defaultPath_);
  layout->addWidget(toOther_);
  layout->addWidget(none_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CConversionDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CConversionDlg::reject);
}

QString CConversionDlg::BackupPath() const {
  if (none_->isChecked()) return {};
  if (toOther_->isChecked()) return other_;
  return defaultPath_->text();
}

void CConversionDlg::accept() {
  if (toOther_->isChecked()) {
    other_ = QFileDialog::getSaveFileName(this, LoadQStringOr(20446, "Write to another path"), defaultPath_->text(),
                                          QtFileFilter(LoadQString(20354)));
    if (other_.isEmpty()) return;
  } else if (none_->isChecked()) {
    if (MessageBox(this, LoadQStringOr(20448, "Are you sure to open the file without making backup?"),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                   QMessageBox::No) != QMessageBox::Yes)
      return;
  }
  QDialog::accept();
}

}  // namespace quillock
