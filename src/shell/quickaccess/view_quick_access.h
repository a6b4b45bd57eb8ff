#pragma once
// CViewQuickAccess: the items of the Quick Access menus (menu bar 33000 + n,
// tray 31000 + n), each running the default action of its data object, and
// "&Organize..." (the Organize Quick Access Menu dialog).
#include <QString>
#include <QStringList>

#include "shell/mainwindow/view_part.h"

class QAction;
class QMenu;

namespace quillock {

class CViewQuickAccess : public CViewPart {
 public:
  explicit CViewQuickAccess(CMainView& view) : CViewPart(view) {}

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // The menu texts of the document's list in order ("&" doubled).
  QStringList MenuTexts() const;
  // Fills a menu before `before` with one item per record, commands from
  // `firstCommand` on; "<no objects defined>" (disabled) for an empty list.
  // `run` is called with the command of a chosen item.
  void FillMenu(QMenu* menu, QAction* before, int firstCommand,
                const std::function<void(int)>& run) const;
  // Runs the default action of the n-th object; nothing when its entry or
  // object is gone. True when it ran.
  bool RunItem(int n);
};

}  // namespace quillock
