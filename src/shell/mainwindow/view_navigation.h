#pragma once
// CViewNavigation: moving about the main view's tree: Back and Forward
// through the navigation history, Collapse Tree and Expand Tree (which also
// store the folders' open state in the entries).
#include "shell/mainwindow/navigation_history.h"
#include "shell/mainwindow/view_part.h"

namespace quillock {

class CViewNavigation : public CViewPart {
 public:
  explicit CViewNavigation(CMainView& view) : CViewPart(view) {}

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  bool GoBack();
  bool GoForward();
  // First the open folders under the root close; when none is open, every
  // folder is closed and stays so. A selection inside a closed folder moves
  // to the nearest visible folder.
  void CollapseTree();
  // First the root opens; when it is open, every folder with children.
  void ExpandTree();

 private:
  void ShowRecord(const CNavigationHistory::Record& record);
};

}  // namespace quillock
