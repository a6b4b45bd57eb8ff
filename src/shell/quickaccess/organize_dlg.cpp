/*
 * Shows a copy of the document's quick-access list, filtered to items whose entry and data object
 * still exist. m_items is the only model: every edit changes it first, then FillList rebuilds all
 * rows and selects one index. List row n is therefore always item n. UpdateButtons enables the
 * buttons from the selected row. accept hands the copy to ApplyOrganizedQuickAccess, and Cancel
 * simply drops it.
 */
#include "shell/quickaccess/organize_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/data_object.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/organize.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/quickaccess/quick_access_dlg.h"
#include "shell/quickaccess/quick_access_texts.h"

namespace quillock {

namespace texts = quick_access_texts;

COrganizeQuickAccessDlg::COrganizeQuickAccessDlg(CMainDoc& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
  setWindowTitle(LoadQString(texts::kOrganizeTitle));
  setObjectName(QStringLiteral("Dlg214"));
  // Items whose entry or object is gone are not shown (and so not kept).
  for (auto& item : CopyQuickAccess(doc.GetQuickAccess())) {
    const CEntry* entry = doc.FindEntryById(item->GetEntryId());
    if (entry && entry->FindDataObject(item->GetObjectId())) m_items.push_back(std::move(item));
  }
  m_list = new QTreeWidget(this);
  m_list->setRootIsDecorated(false);
  // All column headings come from one string, split at tab characters.
  m_list->setHeaderLabels(LoadQString(texts::kColumns).split(QLatin1Char('\t')));
  m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
  m_edit = new QPushButton(LoadQString(texts::kEdit), this);
  m_up = new QPushButton(LoadQString(texts::kMoveUp), this);
  m_down = new QPushButton(LoadQString(texts::kMoveDown), this);
  m_remove = new QPushButton(LoadQString(texts::kRemove), this);
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {m_edit, m_up, m_down, m_remove}) {
    // With auto-default off, Enter in the dialog goes to the OK button rather than to a side
    // button.
    b->setAutoDefault(false);
    side->addWidget(b);
  }
  side->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(m_list, 1);
  row->addLayout(side);
  auto* hint = new QLabel(LoadQString(texts::kOrganizeHint), this);
  hint->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addWidget(hint);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_edit, &QPushButton::clicked, this, &COrganizeQuickAccessDlg::EditSelected);
  connect(m_up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(m_down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  connect(m_remove, &QPushButton::clicked, this, &COrganizeQuickAccessDlg::RemoveSelected);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this,
          &COrganizeQuickAccessDlg::UpdateButtons);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, &COrganizeQuickAccessDlg::EditSelected);
  // Selects the first row when there is one; -1 leaves the list without a selection.
  FillList(m_items.empty() ? -1 : 0);
  resize(560, 360);
}

void COrganizeQuickAccessDlg::FillList(int select) {
  m_list->clear();
  for (const auto& item : m_items) {
    const CEntry* entry = m_doc.FindEntryById(item->GetEntryId());
    const SecureString path = entry->GetPath();
    auto* row = new QTreeWidgetItem(m_list);
    row->setText(0, ToQString(item->GetMenuText().view()));
    row->setText(1, ToQString(path.view()));
  }
  // An index out of range selects nothing. Removing the only item gives min(0, -1) = -1.
  if (select >= 0 && select < m_list->topLevelItemCount())
    m_list->setCurrentItem(m_list->topLevelItem(select));
  UpdateButtons();
}

int COrganizeQuickAccessDlg::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
  // Only the first selected item counts, taken as its top-level index.
  return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void COrganizeQuickAccessDlg::UpdateButtons() {
  const int row = SelectedRow();
  const int count = static_cast<int>(m_items.size());
  m_edit->setEnabled(row >= 0);
  m_remove->setEnabled(row >= 0);
  m_up->setEnabled(row > 0);
  // With three items, row 0 disables Up and row 2 disables Down.
  m_down->setEnabled(row >= 0 && row + 1 < count);
}

void COrganizeQuickAccessDlg::EditSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  CQuickAccess& item = *m_items[static_cast<size_t>(row)];
  CMenuTextDlg dialog(ToQString(item.GetMenuText().view()), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The text changes only after OK, and CMenuTextDlg refuses an empty text.
  item.SetMenuText(FromQString(dialog.Text()));
  FillList(row);
}

void COrganizeQuickAccessDlg::MoveSelected(int delta) {
  const int row = SelectedRow();
  const int to = row + delta;
  // Also covers the no-selection case, since row -1 fails the first test.
  if (row < 0 || to < 0 || to >= static_cast<int>(m_items.size())) return;
  std::swap(m_items[static_cast<size_t>(row)], m_items[static_cast<size_t>(to)]);
  FillList(to);
}

void COrganizeQuickAccessDlg::RemoveSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (MessageBox(this, texts::kAskRemoveItem, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes)
    return;
  m_items.erase(m_items.begin() + row);
  // Keeps the selection at the same position, or on the new last row. Removing row 2 of 3 selects
  // row 1; removing row 0 of 3 selects the new row 0.
  FillList(std::min(row, static_cast<int>(m_items.size()) - 1));
}

void COrganizeQuickAccessDlg::accept() {
  // Applied before QDialog::accept, so the document already holds the new list when exec returns.
  ApplyOrganizedQuickAccess(m_doc, m_items);
  QDialog::accept();
}

bool RunOrganizeQuickAccess(CMainDoc& doc, QWidget* parent) {
  COrganizeQuickAccessDlg dialog(doc, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace quillock
