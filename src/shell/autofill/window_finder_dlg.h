#pragma once
// CWindowFinderDlg ("Find Window"): the windows of other programs, one row
// per window (title and class); the selected one's computer name,
// application path and address show below. "&Refresh" reads the list again
// and keeps the selection; dragging the finder tool onto a listed window
// selects its row.
#include <QDialog>
#include <memory>

#include "autofill/window_info.h"

class QLabel;
class QTreeWidget;

namespace quillock {

class CWindowFinderTool;

class CWindowFinderDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CWindowFinderDlg(platform::Desktop& desktop, QWidget* parent = nullptr);
  ~CWindowFinderDlg() override;

  void Refresh();
  // The window chosen with OK.
  const CWindowInfo* Chosen() const { return m_chosen.get(); }
  QTreeWidget* List() const { return m_list; }
  CWindowFinderTool* FinderTool() const { return m_finder; }
  void SelectWindow(WindowHandle window);

  void accept() override;

 private:
  void ShowDetails();

  platform::Desktop& m_desktop;
  CWindowInfoArray m_windows;
  std::unique_ptr<CWindowInfo> m_chosen;
  QTreeWidget* m_list = nullptr;
  QLabel* m_computer = nullptr;
  QLabel* m_application = nullptr;
  QLabel* m_url = nullptr;
  CWindowFinderTool* m_finder = nullptr;
};

}  // namespace quillock
