#pragma once
// CMergeDlg: "Merging" (dialog 207): every entry of the other file that is
// new or changed, with the operation chosen for it ("Nothing", "Import",
// "Overwrite" for changed entries only). CMergeListBox is the list: several
// rows can be selected, and a click into the drop-down mark at the right of
// an operation cell opens a menu of the operations of that row.
#include <QDialog>
#include <QTreeWidget>
#include <vector>

#include "interchange/merge.h"

class QLabel;
class QMenu;
class QPushButton;

namespace quillock {

class CMergeListBox : public QTreeWidget {
  Q_OBJECT
 public:
  static constexpr int kColumnEntry = 0;
  static constexpr int kColumnState = 1;
  static constexpr int kColumnOperation = 2;
  static constexpr int kMarkWidth = 16;

  explicit CMergeListBox(std::vector<CMergeRow>& rows, QWidget* parent = nullptr);

  CMergeRow& Row(int index) { return m_rows[static_cast<size_t>(index)]; }
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // Sets a row's operation (Overwrite only for changed rows) and redraws it.
  void SetOperation(int index, int operation);
  void Refresh(int index);

  // The menu of a row's operations, as the drop-down mark opens it; tests
  // look at it through the hook instead of the menu being shown.
  void OpenOperationMenu(int index, const QPoint& globalPos);
  using MenuHook = std::function<QAction*(QMenu& menu)>;
  static void SetMenuHook(MenuHook hook);

 signals:
  void operationsChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<CMergeRow>& m_rows;
};

class CMergeDlg : public QDialog {
  Q_OBJECT
 public:
  // otherFile: the other file's name, for the text above the list.
  CMergeDlg(std::vector<CMergeRow>& rows, const QString& otherFile, QWidget* parent = nullptr);
  ~CMergeDlg() override;

  CMergeListBox* List() const { return m_list; }
  QPushButton* NothingButton() const { return m_nothing; }
  QPushButton* ImportButton() const { return m_import; }
  QPushButton* OverwriteButton() const { return m_overwrite; }

  // The buttons: to every selected row (Overwrite: to the changed ones).
  void ApplyToSelection(int operation);

 private:
  void UpdateButtons();

  CMergeListBox* m_list;
  QPushButton* m_nothing;
  QPushButton* m_import;
  QPushButton* m_overwrite;
};

}  // namespace quillock
