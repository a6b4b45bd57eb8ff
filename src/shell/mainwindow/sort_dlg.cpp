#include "shell/mainwindow/sort_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/common/qt_text.h"

namespace quillock {

CSortDlg::CSortDlg(const QString& folderName, bool hasSubFolders, int placement, bool recursive,
                   QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Sort"));
  setObjectName(QStringLiteral("Dlg148"));
  auto* text = new QLabel(LoadQStringOr(20450, "Sort entries under \"%1\".").arg(folderName));
  text->setTextFormat(Qt::PlainText);
  placement_ = new QComboBox;
  placement_->addItems({tr("...to the beginning"), tr("...to the end"), tr("...with entries")});
  placement_->setCurrentIndex(qBound(0, placement, 2));
  recursive_ = new QCheckBox(tr("Also sort entries in sub folders"));
  recursive_->setChecked(recursive);
  placement_->setEnabled(hasSubFolders);
  recursive_->setEnabled(hasSubFolders);
  auto* form = new QFormLayout;
  auto* label = new QLabel(tr("S&ort sub folders"));
  label->setBuddy(placement_);
  form->addRow(label, placement_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(form);
  layout->addWidget(recursive_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CSortDlg::Placement() const { return placement_->currentIndex(); }
bool CSortDlg::Recursive() const { return recursive_->isChecked(); }

}  // namespace quillock
