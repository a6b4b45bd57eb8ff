/*
 * The "Merging" dialog and its list, which edit the operation of each row of a caller's CMergeRow
 * vector in place. CMergeListBox fills one top-level item per row in vector order, so an item's
 * index is its row's index. It changes operations through SetOperation (drop-down menu) or through
 * CMergeDlg::ApplyToSelection (the three buttons). UpdateButtons runs on selection changes, on
 * operationsChanged and after each button, enabling a button only when it would change at least
 * one selected row. The vector is held by reference and must outlive the dialog; its operations
 * are the result the caller reads.
 */
#include "shell/interchange/merge_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "framework/format.h"
#include "interchange/interchange_ids.h"
#include "shell/app/settings.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21266;      // "Merging"
constexpr uint32_t kIdText = 21267;       // "The list contains all entries from %1 that ..."
constexpr uint32_t kIdSelect = 21268;     // "Select the merge operation for each entry:"
constexpr uint32_t kIdState = 21269;      // "State"
constexpr uint32_t kIdOperation = 21270;  // "Operation"

// Any value other than Import or Overwrite shows the "Nothing" text, so an unknown operation never
// leaves the cell empty.
QString OperationText(int operation) {
  switch (operation) {
    case kMergeImport:
      return LoadQString(xids::kOperationImport);
    case kMergeOverwrite:
      return LoadQString(xids::kOperationOverwrite);
    default:
      return LoadQString(xids::kOperationNothing);
  }
}

// One hook in a function-local static, shared by every list box: while it is set, each operation
// menu is handed to it and never shown.
CMergeListBox::MenuHook& MenuHookRef() {
  static CMergeListBox::MenuHook hook;
  return hook;
}

// Draws the operation cell with a drop-down mark at its right edge.
class COperationDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The cell is split in two: the text is painted kMarkWidth short of the right edge, and the last
  // kMarkWidth pixels are painted as an empty cell (invalid index) so the mark gets the row's
  // background and selection colour.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    cell.rect.setRight(cell.rect.right() - CMergeListBox::kMarkWidth);
    QStyledItemDelegate::paint(painter, cell, index);
    QStyleOptionViewItem markArea = option;
    // QRect's right edge is inclusive, so starting at right - kMarkWidth + 1 gives the mark
    // exactly kMarkWidth pixels, the same band that mousePressEvent tests.
    markArea.rect.setLeft(option.rect.right() - CMergeListBox::kMarkWidth + 1);
    QStyledItemDelegate::paint(painter, markArea, QModelIndex());
    const QRect mark = markArea.rect;
    const QPointF center = mark.center();
    // A downward triangle 8 pixels wide and 4 high around the mark's centre, drawn in the
    // highlighted text colour on selected rows so it stays visible.
    QPolygonF arrow;
    arrow << QPointF(center.x() - 4, center.y() - 2) << QPointF(center.x() + 4, center.y() - 2)
          << QPointF(center.x(), center.y() + 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawPolygon(arrow);
    painter->restore();
  }
};

}  // namespace

// Keeps a reference to the caller's rows, not a copy; operations chosen here are written straight
// into that vector.
CMergeListBox::CMergeListBox(std::vector<CMergeRow>& rows, QWidget* parent)
    : QTreeWidget(parent), m_rows(rows) {
  setObjectName(QStringLiteral("MergeList"));
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHeaderLabels(
      {LoadQString(xids::kMergeEntryColumn), LoadQString(kIdState), LoadQString(kIdOperation)});
  setItemDelegateForColumn(kColumnOperation, new COperationDelegate(this));
  for (size_t i = 0; i < m_rows.size(); ++i) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(kColumnEntry, ToQString(m_rows[i].path.view()));
    // Any state other than kMergeNew is shown as "changed".
    item->setText(kColumnState, LoadQString(m_rows[i].state == kMergeNew ? xids::kStateNew
                                                                         : xids::kStateChanged));
    item->setText(kColumnOperation, OperationText(m_rows[i].operation));
  }
  // The entry column takes whatever width is left; the state and operation columns keep fixed
  // widths.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(kColumnEntry, QHeaderView::Stretch);
  header()->resizeSection(kColumnState, 90);
  header()->resizeSection(kColumnOperation, 110);
}

// Only the operation text is rewritten; the entry and state columns never change after
// construction.
void CMergeListBox::Refresh(int index) {
  if (QTreeWidgetItem* item = topLevelItem(index))
    item->setText(kColumnOperation, OperationText(Row(index).operation));
}

void CMergeListBox::SetOperation(int index, int operation) {
  if (index < 0 || index >= RowCount()) return;
  CMergeRow& row = Row(index);
  // Overwrite is refused silently for a row that is not changed, so it holds whether the value
  // comes from the menu or from another caller.
  if (operation == kMergeOverwrite && row.state != kMergeChanged) return;
  row.operation = operation;
  Refresh(index);
  // Connected to CMergeDlg::UpdateButtons, so the button states follow a change made through the
  // menu.
  emit operationsChanged();
}

void CMergeListBox::SetMenuHook(MenuHook hook) {
  MenuHookRef() = std::move(hook);
}

void CMergeListBox::OpenOperationMenu(int index, const QPoint& globalPos) {
  if (index < 0 || index >= RowCount()) return;
  QMenu menu(this);
  const bool changed = Row(index).state == kMergeChanged;
  // Overwrite is offered only for changed rows, and the row's current operation is checked.
  for (int operation : {kMergeNothing, kMergeImport, kMergeOverwrite}) {
    if (operation == kMergeOverwrite && !changed) continue;
    QAction* action = menu.addAction(OperationText(operation));
    action->setData(operation);
    action->setCheckable(true);
    action->setChecked(Row(index).operation == operation);
  }
  // A null result (menu dismissed, or the hook returning null) leaves the row as it is.
  QAction* chosen = MenuHookRef() ? MenuHookRef()(menu) : menu.exec(globalPos);
  if (chosen) SetOperation(index, chosen->data().toInt());
}

void CMergeListBox::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(pos);
  if (item && event->button() == Qt::LeftButton) {
    // The hit test runs in viewport coordinates and follows horizontal scrolling. Example: a
    // section at x 300 and 110 wide gives right 410, so clicks at x 394 to 409 open the menu.
    const int left = header()->sectionViewportPosition(kColumnOperation);
    const int right = left + header()->sectionSize(kColumnOperation);
    if (pos.x() >= right - kMarkWidth && pos.x() < right) {
      OpenOperationMenu(indexOfTopLevelItem(item), viewport()->mapToGlobal(pos));
      // The event is consumed, so a click on the mark opens the menu without going on to the
      // tree's own press handling.
      event->accept();
      return;
    }
  }
  QTreeWidget::mousePressEvent(event);
}

CMergeDlg::CMergeDlg(std::vector<CMergeRow>& rows, const QString& otherFile, QWidget* parent)
    : QDialog(parent) {
  // The object name is also the key under which the window placement is restored and saved.
  setObjectName(QStringLiteral("Dlg207"));
  setWindowTitle(LoadQString(kIdTitle));
  setSizeGripEnabled(true);
  // The control's own text formatted with the file name.
  auto* text = new QLabel(ToQString(FormControlText(FromQString(LoadQString(kIdText)), "%s",
                                                    FormArgs({FormArg(FromQString(otherFile))}))));
  // Plain text, so the file name is never read as rich text.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  auto* select = new QLabel(LoadQString(kIdSelect));
  m_list = new CMergeListBox(rows);
  select->setBuddy(m_list);
  m_nothing = new QPushButton(LoadQString(xids::kOperationNothing));
  m_import = new QPushButton(LoadQString(xids::kOperationImport));
  m_overwrite = new QPushButton(LoadQString(xids::kOperationOverwrite));
  // No auto-default on the operation buttons, so Enter still goes to OK.
  for (QPushButton* button : {m_nothing, m_import, m_overwrite}) button->setAutoDefault(false);
  auto* operations = new QHBoxLayout;
  operations->addWidget(select, 1);
  operations->addWidget(m_nothing);
  operations->addWidget(m_import);
  operations->addWidget(m_overwrite);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(operations);
  layout->addWidget(m_list, 1);
  layout->addWidget(buttons);

  connect(m_nothing, &QPushButton::clicked, this, [this] { ApplyToSelection(kMergeNothing); });
  connect(m_import, &QPushButton::clicked, this, [this] { ApplyToSelection(kMergeImport); });
  connect(m_overwrite, &QPushButton::clicked, this, [this] { ApplyToSelection(kMergeOverwrite); });
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CMergeDlg::UpdateButtons);
  connect(m_list, &CMergeListBox::operationsChanged, this, &CMergeDlg::UpdateButtons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // 620 by 420 is the size used only when no saved placement is found.
  if (!settings::RestoreWindowPlacement(this, objectName())) resize(620, 420);
  // Sets the initial button states; with nothing selected yet, all three start disabled.
  UpdateButtons();
}

CMergeDlg::~CMergeDlg() {
  settings::SaveWindowPlacement(this, objectName());
}

// Writes the rows directly rather than through SetOperation, so operationsChanged is not emitted;
// UpdateButtons is called once at the end instead.
void CMergeDlg::ApplyToSelection(int operation) {
  for (QTreeWidgetItem* item : m_list->selectedItems()) {
    const int index = m_list->indexOfTopLevelItem(item);
    // Rows that are not changed are skipped for Overwrite, so a mixed selection changes only its
    // changed rows.
    if (operation == kMergeOverwrite && m_list->Row(index).state != kMergeChanged) continue;
    m_list->Row(index).operation = operation;
    m_list->Refresh(index);
  }
  UpdateButtons();
}

void CMergeDlg::UpdateButtons() {
  // Each flag becomes true when at least one selected row would change under that operation.
  // Example: one selected new row set to Import enables Nothing only, since Import is already set
  // and Overwrite needs a changed row.
  bool nothing = false, import = false, overwrite = false;
  for (QTreeWidgetItem* item : m_list->selectedItems()) {
    const CMergeRow& row = m_list->Row(m_list->indexOfTopLevelItem(item));
    nothing = nothing || row.operation != kMergeNothing;
    import = import || row.operation != kMergeImport;
    overwrite = overwrite || (row.state == kMergeChanged && row.operation != kMergeOverwrite);
  }
  m_nothing->setEnabled(nothing);
  m_import->setEnabled(import);
  m_overwrite->setEnabled(overwrite);
}

}  // namespace quillock
