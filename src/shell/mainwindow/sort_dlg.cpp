/*
 * Builds the modal dialog that asks how to sort a folder's children: a combo box for where sub
 * folders go and a check box for also sorting inside sub folders. The caller seeds both from its
 * stored values and reads them back through Placement and Recursive after exec. Without sub
 * folders both widgets are disabled, but their values are still returned.
 */
#include "shell/mainwindow/sort_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 20780;  // "Sort"
// Where sub folders go: "...to the beginning", "...to the end", "...with entries".
constexpr uint32_t kIdPlacements[] = {20781, 20782, 20783};
constexpr uint32_t kIdPlacementLabel = 20784;  // "S&ort sub folders"
constexpr uint32_t kIdRecursiveCheck = 20785;  // "Also sort entries in sub folders"

}  // namespace

CSortDlg::CSortDlg(const QString& folderName, bool hasSubFolders, int placement, bool recursive,
                   QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("Dlg148"));
  auto* text = new QLabel(LoadQStringOr(20450, "Sort entries under \"%1\".").arg(folderName));
  // Plain text keeps a folder name that contains markup from being rendered as rich text.
  text->setTextFormat(Qt::PlainText);
  m_placement = new QComboBox;
  for (uint32_t id : kIdPlacements) m_placement->addItem(LoadQString(id));
  // Out-of-range stored values still select an item: 5 gives 2 and -1 gives 0.
  m_placement->setCurrentIndex(qBound(0, placement, 2));
  m_recursive = new QCheckBox(LoadQString(kIdRecursiveCheck));
  m_recursive->setChecked(recursive);
  m_placement->setEnabled(hasSubFolders);
  m_recursive->setEnabled(hasSubFolders);
  auto* form = new QFormLayout;
  auto* label = new QLabel(LoadQString(kIdPlacementLabel));
  // The buddy lets the label's mnemonic move focus to the combo box.
  label->setBuddy(m_placement);
  form->addRow(label, m_placement);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(form);
  layout->addWidget(m_recursive);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The index follows the item order, which matches kFoldersFirst, kFoldersLast and kFoldersMixed
// from 0 to 2.
int CSortDlg::Placement() const {
  return m_placement->currentIndex();
}
bool CSortDlg::Recursive() const {
  return m_recursive->isChecked();
}

}  // namespace quillock
