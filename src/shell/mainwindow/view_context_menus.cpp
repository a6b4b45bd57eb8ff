/*
 * Builds and runs the main view's two context menus synchronously with QMenu::exec. The
 * folder-list menu hands off to the embedded-files part under that node. Otherwise it offers
 * go-to, edit, and one item per data object's default command. Its actions capture only ids and
 * look the entry and object up again when triggered. The tree menu reuses the frame's command
 * actions after refreshing their states.
 */
#include "shell/mainwindow/view_context_menus.h"

#include <QAction>
#include <QMenu>

#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/action_host.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/view_embedded_files.h"
#include "shell/mainwindow/view_tree_edit.h"

namespace quillock {

void CViewContextMenus::ShowFolderListMenu(int row, int column, const QPoint& pos) {
  CFolderListModel* list = m_view.FolderList()->Model();
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    m_view.EmbeddedFiles().ShowContextMenu(pos);
    return;
  }
  CEntry* e = list->EntryAt(row);
  if (!e) return;
  QMenu menu(&m_view);
  CMainView* view = &m_view;
  // Lambdas keep ids, not pointers: edit and object actions find the entry again and do nothing if
  // it is gone.
  const int32_t id = e->GetId();
  QAction* go = menu.addAction(LoadQString(e->IsFolder() ? 20315 : 20114));
  menu.setDefaultAction(go);
  QObject::connect(go, &QAction::triggered, view, [view, id] { view->SelectEntryById(id); });
  // Folders get only the go-to item.
  if (e->IsFolder()) {
    menu.exec(pos);
    return;
  }
  QAction* edit = menu.addAction(LoadQString(20115));
  QObject::connect(edit, &QAction::triggered, view, [view, id] {
    CMainDoc* doc = view->Document();
    if (CEntry* entry = doc ? doc->FindEntryById(id) : nullptr) view->TreeEdit().EditEntry(entry);
  });
  menu.addSeparator();
  // One item per data object with a default command, the clicked column's
  // object first; objects shown as columns always, the others while the menu
  // is short.
  const auto& objects = e->GetDataObjects();
  std::vector<int> visiblePositions(objects.size(), -1);
  int visible = 0;
  // Visible objects take column positions 0, 1, … up to kMaxObjectColumns and the rest stay -1;
  // visibility yes, no, yes gives 0, -1, 1.
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsVisible() && visible < CFolderListModel::kMaxObjectColumns)
      visiblePositions[i] = visible++;
  }
  std::vector<size_t> order;
  const int clicked = CFolderListModel::ObjectPosition(column);
  // Only the first 16 objects are considered. The one in the clicked column moves to the front and
  // the others keep their order, since positions are unique.
  for (size_t i = 0; i < objects.size() && i < 16; ++i) {
    if (clicked >= 0 && visiblePositions[i] == clicked)
      order.insert(order.begin(), i);
    else
      order.push_back(i);
  }
  for (size_t i : order) {
    const std::u16string text = objects[i]->GetDefaultCommandText();
    if (text.empty()) continue;
    // The count includes go-to, edit and the separator, so non-column objects stop once 20 actions
    // exist.
    if (visiblePositions[i] < 0 && menu.actions().size() >= 20) continue;
    QString itemText = ToQString(text);
    // Doubling '&' keeps command text from turning into a mnemonic.
    itemText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int32_t objectId = objects[i]->GetId();
    QAction* a = menu.addAction(itemText);
    QObject::connect(a, &QAction::triggered, view, [view, id, objectId] {
      CMainDoc* doc = view->Document();
      CEntry* entry = doc ? doc->FindEntryById(id) : nullptr;
      CDataObject* object = entry ? entry->FindDataObject(objectId) : nullptr;
      if (!object) return;
      CActionHost host(view);
      host.SetSelectEntry([view](int32_t entryId) { view->SelectEntryById(entryId); });
      host.Run(*doc, *entry, *object, object->GetDefaultAction());
    });
  }
  menu.exec(pos);
}

void CViewContextMenus::ShowTreeMenu(const QModelIndex& index, const QPoint& pos) {
  CEntry* e = m_view.TreeModel()->EntryAt(index);
  auto* frame = qobject_cast<CMainFrame*>(m_view.window());
  if (!e || !frame) return;  // special nodes have no menu
  // States are refreshed first because the menu shows the frame's actions with their current
  // enabled state.
  frame->UpdateCommandStates();
  QMenu menu(&m_view);
  if (!e->IsFolder()) {
    menu.addAction(frame->Action(cmd::kEditEntry));
  } else if (e->IsSearchFolder()) {
    menu.addAction(frame->Action(cmd::kEditSearch));
  } else {
    QMenu* sub = menu.addMenu(LoadQString(20165));
    frame->FillNewMenu(sub);
  }
  if (!e->IsRoot()) menu.addAction(frame->Action(cmd::kRename));
  if (e->GetPrevSibling()) menu.addAction(frame->Action(cmd::kMoveUp));
  if (e->GetNextSibling()) menu.addAction(frame->Action(cmd::kMoveDown));
  // Sort appears only for a folder with at least one child.
  if (e->IsFolder() && e->GetFirstChild()) menu.addAction(frame->Action(cmd::kSort));
  menu.addSeparator();
  menu.addAction(frame->Action(cmd::kDelete));
  menu.addSeparator();
  menu.addAction(frame->Action(cmd::kCollapseTree));
  menu.addAction(frame->Action(cmd::kExpandTree));
  menu.exec(pos);
}

}  // namespace quillock
