#pragma once
// The folder list of the right pane: the direct children of a folder with
// the first visible data objects of each entry as columns, or the list of a
// special node.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <vector>

namespace quillock {

class CEntry;
class CMainDoc;
class CTreeImageList;

class CFolderListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kMaxObjectColumns = 11;
  static constexpr int kMaxTextLength = 80;
  static constexpr int kMinColumnWidth = 30;
  static constexpr int kMaxColumnWidth = 150;
  static constexpr int kEntryRowHeight = 34;

  struct Row {
    CEntry* entry = nullptr;  // the entry or folder of the row, if any
    int32_t otherId = 0;      // an embedded file's identifier
    QStringList texts;        // fixed texts (special lists); empty for folder rows
  };

  explicit CFolderListModel(QObject* parent = nullptr);
  void SetImageList(CTreeImageList* images) { m_images = images; }

  // The children of `folder` (entries show their data objects as columns).
  void ShowFolder(CEntry* folder, const std::vector<CEntry*>& children);
  // A list with fixed texts under the given headers.
  void ShowRows(const QStringList& headers, std::vector<Row> rows, int specialKind);
  void Clear();

  int SpecialKind() const { return m_specialKind; }
  CEntry* Folder() const { return m_folder; }
  CEntry* EntryAt(int row) const;
  const Row* RowAt(int row) const;
  int RowOf(const CEntry* entry) const;
  // The widths computed when the list was filled.
  const std::vector<int>& ColumnWidths() const { return m_widths; }
  // The data-object position shown in a column (-1 for the name column).
  static int ObjectPosition(int column) { return column - 1; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The text a data object shows in a column.
  static QString CellText(const CEntry& entry, int position);

 private:
  void ComputeHeadersAndWidths();

  CEntry* m_folder = nullptr;
  int m_specialKind = 0;
  std::vector<Row> m_rows;
  QStringList m_headers;
  std::vector<int> m_widths;
  bool m_objectColumns = false;
  int m_folderRowHeight = 0;
  CTreeImageList* m_images = nullptr;
};

// The view: the name is a link (hand cursor, hot row), a click on it, a
// double click or Enter activates the row.
class CFolderList : public QTreeView {
  Q_OBJECT
 public:
  explicit CFolderList(QWidget* parent = nullptr);
  CFolderListModel* Model() const { return m_model; }
  // Applies the widths the model computed.
  void ApplyColumnWidths();
  int HotRow() const { return m_hotRow; }

 signals:
  void rowActivated(int row);
  void contextMenuRequested(int row, int column, const QPoint& globalPos);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The row whose name text lies under the point, or -1.
  int NameHit(const QPoint& pos) const;
  void SetHot(int row);

  CFolderListModel* m_model = nullptr;
  int m_hotRow = -1;
  int m_pressedRow = -1;
};

}  // namespace quillock
