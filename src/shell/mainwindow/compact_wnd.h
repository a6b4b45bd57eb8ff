#pragma once
// CCompactWnd: the compact mode window (caption "Quillock"): the title line
// and the data of one entry, with a small toolbar (Back, Forward, Edit
// Entry, Compact Mode, Lock). It follows the selection of the main view.
#include <QList>
#include <QWidget>

class QAction;
class QToolBar;

namespace quillock {

class CCompactWindow;
class CEntry;
class CMainDoc;

class CCompactWnd : public QWidget {
  Q_OBJECT
 public:
  // `actions`: the frame's actions for the toolbar and the keys of the
  // compact window (Save, Always on Top, Lock, Compact Mode, Back, Forward).
  CCompactWnd(const QList<QAction*>& toolbarActions, const QList<QAction*>& keyActions,
              QWidget* parent = nullptr);
  void ShowEntry(CMainDoc* doc, CEntry* entry);
  CEntry* Entry() const { return m_entry; }
  CCompactWindow* Contents() const { return m_contents; }
  void SetAlwaysOnTop(bool onTop);
  // Stores the window's place in the position file.
  void SavePosition();

 signals:
  // The user closed the window (the owner decides: minimise or exit).
  void closeRequested();
  // A cross-reference asks for another entry; the data changed.
  void selectEntryRequested(int32_t entryId);
  void dataChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CCompactWindow* m_contents = nullptr;
  CEntry* m_entry = nullptr;
  bool m_closingForReal = false;

 public:
  // Closes without asking the owner (leaving compact mode).
  void CloseWindow();
};

}  // namespace quillock
