#pragma once
// CViewContextMenus: the context menus of the main view's tree (the
// commands that apply to the node) and of the folder list (go to, edit, and
// the default command of each data object of the entry in the row; the
// embedded files' list has its own menu).
#include <QModelIndex>
#include <QPoint>

namespace quillock {

class CMainView;

class CViewContextMenus {
 public:
  explicit CViewContextMenus(CMainView& view) : m_view(view) {}

  void ShowTreeMenu(const QModelIndex& index, const QPoint& pos);
  void ShowFolderListMenu(int row, int column, const QPoint& pos);

 private:
  CMainView& m_view;
};

}  // namespace quillock
