#pragma once
// CCompactWnd: the compact mode window (caption "Quillock"): the title line
// and the data of one entry, with a small toolbar (Back, Forward, Edit
// Entry, Compact Mode, Lock). It follows the selection of the main view.
#include <QList>
#include <QWidget>

class QAction;
class QToolBar;

namespace quillock {

class CEntry;
class CInterimDataView;
class CInterimTitleLine;
class CMainDoc;

class CCompactWnd : public QWidget {
  Q_OBJECT
 public:
  // `actions`: the frame's actions for the toolbar and the keys of the
  // compact window (Save, Always on Top, Lock, Compact Mode, Back, Forward).
  CCompactWnd(const QList<QAction*>& toolbarActions, const QList<QAction*>& keyActions,
              QWidget* parent = nullptr);
  void ShowEntry(CMainDoc* doc, CEntry* entry);
  CEntry* Entry() const { return entry_; }
  void SetAlwaysOnTop(bool onTop);

 signals:
  // The user closed the window (the owner decides: minimise or exit).
  void CloseRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CInterimTitleLine* title_ = nullptr;
  CInterimDataView* data_ = nullptr;
  CEntry* entry_ = nullptr;
  bool closingForReal_ = false;

 public:
  // Closes without asking the owner (leaving compact mode).
  void CloseWindow();
};

}  // namespace quillock
