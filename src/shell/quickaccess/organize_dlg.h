#pragma once
// COrganizeQuickAccessDlg: "Organize Quick Access Menu" (dialog 214). It
// works on a copy of the document's quick-access list: rows show the menu
// text and the entry's path (items whose entry or object is gone are left
// out); Edit renames, Move up / down reorder, Remove drops a row. On OK the
// document takes the copy (model/organize.h); Cancel changes nothing.
#include <QDialog>

#include "model/quick_access.h"

class QPushButton;
class QTreeWidget;

namespace quillock {

class CMainDoc;

class COrganizeQuickAccessDlg : public QDialog {
  Q_OBJECT
 public:
  explicit COrganizeQuickAccessDlg(CMainDoc& doc, QWidget* parent = nullptr);

  // The edited copy.
  const CQuickAccessArray& Items() const { return m_items; }

  QTreeWidget* List() const { return m_list; }
  QPushButton* EditButton() const { return m_edit; }
  QPushButton* UpButton() const { return m_up; }
  QPushButton* DownButton() const { return m_down; }
  QPushButton* RemoveButton() const { return m_remove; }

  // The row operations on the selected row.
  void EditSelected();
  void MoveSelected(int delta);
  void RemoveSelected();

  void accept() override;

 private:
  void FillList(int select);
  void UpdateButtons();
  int SelectedRow() const;

  CMainDoc& m_doc;
  CQuickAccessArray m_items;
  QTreeWidget* m_list;
  QPushButton* m_edit;
  QPushButton* m_up;
  QPushButton* m_down;
  QPushButton* m_remove;
};

// The command "&Organize...": runs the dialog; true after OK.
bool RunOrganizeQuickAccess(CMainDoc& doc, QWidget* parent);

}  // namespace quillock
