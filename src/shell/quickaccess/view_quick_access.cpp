/*
 * Turns the document's quick-access list into menu actions and runs the data object an item points
 * to. Handles, CanExecute and Execute answer the view's command ids. FillMenu gives the n-th item
 * the command firstCommand + n, and the run callback hands that id back. Execute then maps the id
 * to an index with ItemIndex and calls RunItem, which looks the item up again in the current list.
 * The entry and object are found by id at that moment, so an item whose entry or object was
 * deleted does nothing.
 */
#include "shell/quickaccess/view_quick_access.h"

#include <QMenu>

#include "model/data_object.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/quick_access.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/action_host.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_view.h"
#include "shell/quickaccess/organize_dlg.h"

namespace quillock {
namespace {

constexpr uint32_t kNoObjects = 20105;  // "<no objects defined>"

// Both ranges map to the same 0-based list index; for example kTrayQuickAccessFirst + 2 gives 2.
// Any other id gives -1.
int ItemIndex(int id) {
  if (id >= cmd::kQuickAccessFirst && id <= cmd::kQuickAccessLast)
    return id - cmd::kQuickAccessFirst;
  if (id >= cmd::kTrayQuickAccessFirst && id <= cmd::kTrayQuickAccessLast)
    return id - cmd::kTrayQuickAccessFirst;
  return -1;
}

}  // namespace

bool CViewQuickAccess::Handles(int id) const {
  return id == cmd::kOrganize || ItemIndex(id) >= 0;
}

bool CViewQuickAccess::CanExecute(int id) const {
  const CMainDoc* doc = m_view.Document();
  if (id == cmd::kOrganize) return doc && !m_view.IsReadOnly();
  // Cast to size_t, -1 becomes the largest value, so an unknown id is never below the list size.
  // An id past the end of a shorter list is disabled the same way.
  return doc && size_t(ItemIndex(id)) < doc->GetQuickAccess().size();
}

void CViewQuickAccess::Execute(int id) {
  if (id == cmd::kOrganize) {
    RunOrganizeQuickAccess(*m_view.Document(), m_view.window());
    return;
  }
  RunItem(ItemIndex(id));
}

QStringList CViewQuickAccess::MenuTexts() const {
  QStringList texts;
  if (const CMainDoc* doc = m_view.Document()) {
    for (const auto& item : doc->GetQuickAccess()) {
      QString text = ToQString(item->GetMenuText().view());
      // QAction reads a single '&' as a mnemonic marker, so "A&B" would underline B; doubled, it
      // shows as written.
      text.replace(QLatin1Char('&'), QStringLiteral("&&"));
      texts << text;
    }
  }
  return texts;
}

void CViewQuickAccess::FillMenu(QMenu* menu, QAction* before, int firstCommand,
                                const std::function<void(int)>& run) const {
  const QStringList texts = MenuTexts();
  if (texts.isEmpty()) {
    auto* none = new QAction(LoadQString(kNoObjects), menu);
    none->setEnabled(false);
    none->setData(firstCommand);
    menu->insertAction(before, none);
    return;
  }
  // The count is capped at the size of the menu-bar command range, also when firstCommand is the
  // tray range; records beyond the cap get no action.
  const int count =
      std::min<int>(int(texts.size()), cmd::kQuickAccessLast - cmd::kQuickAccessFirst + 1);
  for (int n = 0; n < count; ++n) {
    auto* action = new QAction(texts[n], menu);
    const int id = firstCommand + n;
    action->setData(id);
    QObject::connect(action, &QAction::triggered, menu, [run, id] { run(id); });
    menu->insertAction(before, action);
  }
}

bool CViewQuickAccess::RunItem(int n) {
  CMainDoc* doc = m_view.Document();
  // The bounds are checked again because the list may have changed since the menu was filled.
  if (!doc || n < 0 || size_t(n) >= doc->GetQuickAccess().size()) return false;
  const CQuickAccess& item = *doc->GetQuickAccess()[size_t(n)];
  CEntry* entry = doc->FindEntryById(item.GetEntryId());
  CDataObject* object = entry ? entry->FindDataObject(item.GetObjectId()) : nullptr;
  if (!object) return false;
  // A TAN taken or a value changed by the action changes the entry.
  CActionHost host(m_view.window());
  host.Run(*doc, *entry, *object, object->GetDefaultAction());
  return true;
}

}  // namespace quillock
