/*
 * Shows a folder's children or a fixed special list as a flat table, and lets the user open rows
 * through a link-like name column. The view asks CFolderListModel for its data; the model is
 * filled all at once by ShowFolder, ShowRows or Clear, each inside one model reset.
 * ComputeHeadersAndWidths runs once per fill: it derives headers from the entries' data-object
 * labels and caches column widths, which CFolderList::ApplyColumnWidths later applies. CFolderList
 * keeps a hot row (the name under the mouse) and a pressed row. CLinkDelegate reads the hot row to
 * underline that name, and clicks, double clicks or Enter emit rowActivated.
 */
#include "shell/mainwindow/folder_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "model/entry.h"
#include "model/text_objects.h"
#include "shell/common/qt_text.h"
#include "shell/common/tree_image_list.h"

namespace quillock {
namespace {

// Six copies of one character, shown for every password whatever its length.
const QString kMasked = QString(6, QChar(0x25CF));

// Visible data objects of an entry, the first `limit`.
template <typename F>
void ForVisibleObjects(const CEntry& entry, int limit, F f) {
  // Counts visible objects only, so hidden ones take no column: with visible A, hidden B, visible
  // C, A gets position 0 and C position 1.
  int position = 0;
  for (const auto& object : entry.GetDataObjects()) {
    if (!object->IsVisible()) continue;
    // The check comes after the visibility test, so the walk ends at the first visible object
    // beyond the limit rather than at the limit-th object overall.
    if (position >= limit) break;
    f(position++, *object);
  }
}

// The text a data object shows in the list.
QString ObjectText(const CDataObject& object) {
  if (object.GetKind() == kKindPassword) return kMasked;
  QString text = ToQString(object.GetDisplayText().view());
  // CRLF is replaced before lone LF, so a Windows line break becomes one space and not two.
  text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Texts over 80 characters keep 77 of them plus "...": a 100-character text becomes exactly 80.
  if (text.size() > CFolderListModel::kMaxTextLength)
    text = text.left(CFolderListModel::kMaxTextLength - 3) + QStringLiteral("...");
  return text;
}

// Text widths from cached character advances: lists of many thousand rows
// are measured without shaping every text (kerning is left out).
class CTextWidths {
 public:
  // One cached advance per UTF-16 code unit (65536 slots), -1 meaning not measured yet; the
  // metrics object is held by reference and must outlive this cache.
  explicit CTextWidths(const QFontMetrics& fm) : m_fm(fm), m_advances(0x10000, -1) {}
  int Width(const QString& text) {
    int width = 0;
    for (QChar c : text) {
      int16_t& a = m_advances[c.unicode()];
      // Each character is measured on its first use only; later texts reuse the stored advance.
      if (a < 0) a = static_cast<int16_t>(m_fm.horizontalAdvance(c));
      width += a;
    }
    return width;
  }

 private:
  const QFontMetrics& m_fm;
  std::vector<int16_t> m_advances;
};

}  // namespace

CFolderListModel::CFolderListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Walks every visible object up to the column limit and keeps the text at `position`; a position
// with no object, or -1 for the name column, gives an empty string.
QString CFolderListModel::CellText(const CEntry& entry, int position) {
  QString text;
  ForVisibleObjects(entry, kMaxObjectColumns, [&](int p, const CDataObject& object) {
    if (p == position) text = ObjectText(object);
  });
  return text;
}

void CFolderListModel::Clear() {
  // The reset brackets every change so attached views drop their old indexes and rows before the
  // vectors change.
  beginResetModel();
  m_folder = nullptr;
  m_specialKind = 0;
  m_rows.clear();
  m_headers.clear();
  m_widths.clear();
  m_objectColumns = false;
  endResetModel();
}

void CFolderListModel::ShowFolder(CEntry* folder, const std::vector<CEntry*>& children) {
  beginResetModel();
  m_folder = folder;
  m_specialKind = 0;
  m_objectColumns = true;
  m_rows.clear();
  m_rows.reserve(children.size());
  // Folder rows carry only the entry; their texts stay empty because data() builds the text from
  // the entry.
  for (CEntry* child : children) m_rows.push_back(Row{child, 0, {}});
  ComputeHeadersAndWidths();
  endResetModel();
}

void CFolderListModel::ShowRows(const QStringList& headers, std::vector<Row> rows,
                                int specialKind) {
  beginResetModel();
  m_folder = nullptr;
  m_specialKind = specialKind;
  m_objectColumns = false;
  m_rows = std::move(rows);
  m_headers = headers;
  ComputeHeadersAndWidths();
  endResetModel();
}

// Depends on m_rows, m_objectColumns and, for special lists, m_headers being set first; it runs
// inside the caller's model reset.
void CFolderListModel::ComputeHeadersAndWidths() {
  const QFontMetrics fm(QApplication::font());
  // Folder and special rows are the font height plus 8 pixels; entry rows use the fixed
  // kEntryRowHeight instead.
  m_folderRowHeight = fm.height() + 8;
  if (m_objectColumns) {
    // Headers: the label at each position, "..." where the entries disagree.
    // Equal labels have equal encrypted bytes, so nothing is decrypted here.
    std::vector<const CDataObject*> first;
    std::vector<bool> differ;
    for (const Row& row : m_rows) {
      // Folders and rows without an entry add no object columns, so the column count is one more
      // than the largest visible-object count among the entries.
      if (!row.entry || row.entry->IsFolder()) continue;
      ForVisibleObjects(*row.entry, kMaxObjectColumns, [&](int p, const CDataObject& object) {
        if (p >= static_cast<int>(first.size())) {
          first.push_back(&object);
          differ.push_back(false);
        } else if (!differ[p] && !(first[p]->GetLabelBytes() == object.GetLabelBytes())) {
          differ[p] = true;
        }
      });
    }
    // Column 0 is the name column; the object headers follow in position order.
    m_headers = QStringList{LoadQString(20348)};
    for (size_t i = 0; i < first.size(); ++i)
      m_headers << (differ[i] ? QStringLiteral("...") : ToQString(first[i]->GetLabel().view()));
  }
  // Widths: the widest text plus 4 pixels, from 30 to 150; a column stops
  // being measured once it reaches the maximum.
  const int columns = static_cast<int>(m_headers.size());
  m_widths.assign(static_cast<size_t>(columns), kMinColumnWidth);
  std::vector<bool> full(static_cast<size_t>(columns), false);
  CTextWidths textWidths(fm);
  auto measure = [&](int column, const QString& text, int extra) {
    if (full[column]) return;
    // Example: a header 50 pixels wide gives 50 + 4 + 12 = 66; a name 200 pixels wide is cut to
    // 150 and marks the column full.
    const int w = qBound(kMinColumnWidth, textWidths.Width(text) + 4 + extra, kMaxColumnWidth);
    if (w > m_widths[column]) m_widths[column] = w;
    if (w >= kMaxColumnWidth) full[column] = true;
  };
  // Besides the text, a cell holds the delegate's margins (and in the first
  // column the icon with its gap).
  const QStyle* style = QApplication::style();
  // Horizontal focus-frame margin plus one pixel, on both sides of the text.
  const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  for (int c = 0; c < columns; ++c) measure(c, m_headers[c], 12);
  // 16 for the icon and 4 for its gap, matching the 20 pixels NameHit skips.
  const int iconExtra = 16 + 4 + margins;
  for (const Row& row : m_rows) {
    if (row.entry && m_objectColumns) {
      if (!full[0]) measure(0, ToQString(row.entry->GetName(true).view()), iconExtra);
      if (row.entry->IsFolder()) continue;
      ForVisibleObjects(*row.entry, kMaxObjectColumns, [&](int p, const CDataObject& object) {
        // Object position p is column p + 1, past the name column.
        if (p + 1 < columns && !full[p + 1]) measure(p + 1, ObjectText(object), margins);
      });
    } else {
      // Special lists measure their fixed texts; the first column gets the icon allowance only
      // when the row has an entry to draw an icon for.
      for (int c = 0; c < columns && c < row.texts.size(); ++c)
        measure(c, row.texts[c], c == 0 && row.entry ? iconExtra : margins);
    }
    bool all = true;
    for (bool f : full) all = all && f;
    // Once every column has reached 150, the remaining rows cannot widen anything, so the scan
    // stops early.
    if (all) break;
  }
}

CEntry* CFolderListModel::EntryAt(int row) const {
  // Out-of-range rows, including -1 from RowOf or NameHit, give null instead of indexing past the
  // vector.
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)].entry
                                                           : nullptr;
}

const CFolderListModel::Row* CFolderListModel::RowAt(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<size_t>(row)]
                                                           : nullptr;
}

// Linear search that returns the first matching row, or -1 when the entry is not listed.
int CFolderListModel::RowOf(const CEntry* entry) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].entry == entry) return static_cast<int>(i);
  }
  return -1;
}

int CFolderListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CFolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant CFolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < m_headers.size())
    return m_headers[section];
  return {};
}

QVariant CFolderListModel::data(const QModelIndex& index, int role) const {
  const Row* row = RowAt(index.row());
  if (!row || index.column() < 0) return {};
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      if (m_objectColumns && row->entry) {
        if (column == 0) return ToQString(row->entry->GetName(true).view());
        // Folders show nothing beyond their name, so their object cells stay empty.
        if (row->entry->IsFolder()) return {};
        return CellText(*row->entry, ObjectPosition(column));
      }
      return column < row->texts.size() ? row->texts[column] : QString();
    case Qt::DecorationRole:
      // Icons appear only in the name column and only after SetImageList has provided an image
      // list.
      if (column == 0 && row->entry && m_images) return m_images->EntryIcon(*row->entry, false);
      return {};
    case Qt::SizeHintRole:
      // Entry rows have a fixed height, so the view needs setUniformRowHeights(false).
      if (m_objectColumns && row->entry && !row->entry->IsFolder())
        return QSize(-1, kEntryRowHeight);
      return QSize(-1, m_folderRowHeight);
    case Qt::ToolTipRole:
      if (m_objectColumns && row->entry && column > 0 && !row->entry->IsFolder()) {
        const QString text = CellText(*row->entry, ObjectPosition(column));
        // A tool tip appears only for cells whose text ends in "...", as truncated ones do; masked
        // passwords never get one.
        return text.endsWith(QStringLiteral("...")) ? text : QVariant();
      }
      return {};
    default:
      return {};
  }
}

// --- view --------------------------------------------------------------------

namespace {

// Draws the name column as a link: link colour, and underlined in the row
// the mouse is over.
class CLinkDelegate : public QStyledItemDelegate {
 public:
  explicit CLinkDelegate(CFolderList* list) : QStyledItemDelegate(list), m_list(list) {}
  // Only the name column is restyled; the other columns keep the default look.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != 0) return;
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Link));
    // Reads the view's hot row, so this repaints correctly only because SetHot updates the whole
    // viewport.
    if (index.row() == m_list->HotRow()) {
      option->font.setUnderline(true);
      option->state |= QStyle::State_MouseOver;
    }
  }

 private:
  CFolderList* m_list;
};

}  // namespace

CFolderList::CFolderList(QWidget* parent) : QTreeView(parent) {
  m_model = new CFolderListModel(this);
  setModel(m_model);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Entry rows and folder rows differ in height (SizeHintRole), so uniform heights would be wrong.
  setUniformRowHeights(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, mouseMoveEvent would arrive only while a button is held, and the hot row
  // would not follow the pointer.
  setMouseTracking(true);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  setItemDelegateForColumn(0, new CLinkDelegate(this));
}

// Must run after the model is filled, because the widths are computed only then.
void CFolderList::ApplyColumnWidths() {
  const auto& widths = m_model->ColumnWidths();
  for (size_t i = 0; i < widths.size(); ++i) setColumnWidth(static_cast<int>(i), widths[i]);
}

int CFolderList::NameHit(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid() || index.column() != 0) return -1;
  const QRect cell = visualRect(index);
  const QString text = m_model->data(index, Qt::DisplayRole).toString();
  // Assumes 4 pixels of left padding plus 20 for the icon and its gap when the cell has an icon,
  // so only the drawn name text counts as a hit.
  const int textLeft =
      cell.left() + 4 + (m_model->data(index, Qt::DecorationRole).isValid() ? 20 : 0);
  // Uses the view's font, while the column widths were measured with the application font.
  const int textWidth = fontMetrics().horizontalAdvance(text);
  if (pos.x() < textLeft || pos.x() > textLeft + textWidth) return -1;
  return index.row();
}

void CFolderList::SetHot(int row) {
  // Returning early on an unchanged row avoids repainting on every mouse move within a name.
  if (row == m_hotRow) return;
  m_hotRow = row;
  if (row >= 0)
    viewport()->setCursor(Qt::PointingHandCursor);
  else
    viewport()->unsetCursor();
  viewport()->update();
}

void CFolderList::mouseMoveEvent(QMouseEvent* event) {
  SetHot(NameHit(event->position().toPoint()));
  QTreeView::mouseMoveEvent(event);
}

void CFolderList::leaveEvent(QEvent* event) {
  SetHot(-1);
  QTreeView::leaveEvent(event);
}

void CFolderList::mousePressEvent(QMouseEvent* event) {
  // Records which name a left press landed on; any other button clears the record.
  m_pressedRow = event->button() == Qt::LeftButton ? NameHit(event->position().toPoint()) : -1;
  QTreeView::mousePressEvent(event);
}

void CFolderList::mouseReleaseEvent(QMouseEvent* event) {
  const int row = event->button() == Qt::LeftButton ? NameHit(event->position().toPoint()) : -1;
  const int pressed = m_pressedRow;
  m_pressedRow = -1;
  // The base handler runs first so the selection is updated before rowActivated is emitted.
  QTreeView::mouseReleaseEvent(event);
  // A click counts only when press and release fall on the same row's name; dragging from one name
  // to another activates nothing.
  if (row >= 0 && row == pressed) emit rowActivated(row);
}

void CFolderList::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A left double click anywhere in a row activates it and skips the base handling.
  if (index.isValid() && event->button() == Qt::LeftButton) {
    emit rowActivated(index.row());
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void CFolderList::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      currentIndex().isValid()) {
    emit rowActivated(currentIndex().row());
    return;
  }
  QTreeView::keyPressEvent(event);
}

void CFolderList::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  // Right-clicking an unselected row makes it current, so the menu acts on it; a row that is
  // already selected keeps the whole multi-selection.
  if (!selectionModel()->isRowSelected(index.row(), {})) setCurrentIndex(index);
  emit contextMenuRequested(index.row(), index.column(), event->globalPos());
}

}  // namespace quillock
