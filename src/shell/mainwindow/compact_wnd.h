#pragma once
// CCompactWnd: the compact mode window (caption "Quillock"): a small
// toolbar (Back, Forward, Edit Entry, Compact Mode, Lock), the title line
// and the data of one entry. It follows the selection of the main view;
// clicking an ancestor in its title line, or a child of a folder shown in
// it, shows that node here without the main window, while references to
// other entries are passed on. It listens to the document and shows its
// entry anew when that changes.
#include <QList>
#include <QWidget>
#include <cstdint>

#include "model/main_doc_listener.h"

class QAction;

namespace quillock {

class CDataView;
class CDataViewTitle;
class CEntry;
class CMainDoc;

class CCompactWnd : public QWidget, private IMainDocListener {
  Q_OBJECT
 public:
  // `actions`: the frame's actions for the toolbar and the keys of the
  // compact window (Save, Always on Top, Lock, Compact Mode, Back, Forward).
  CCompactWnd(const QList<QAction*>& toolbarActions, const QList<QAction*>& keyActions,
              QWidget* parent = nullptr);
  ~CCompactWnd() override;

  void ShowEntry(CMainDoc* doc, CEntry* entry);
  // The entry or folder shown (null: none).
  CEntry* Entry() const;
  CDataView* View() const { return m_view; }
  CDataViewTitle* Title() const { return m_title; }
  void SetAlwaysOnTop(bool onTop);
  // Stores the window's place in the position file.
  void SavePosition();
  // Closes without asking the owner (leaving compact mode).
  void CloseWindow();

 signals:
  // The user closed the window (the owner decides: minimise or exit).
  void closeRequested();
  // A cross-reference asks for another entry (the main view selects it too).
  void selectEntryRequested(int32_t entryId);
  void dataChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowById(int32_t entryId);
  // Whether a change of `entry` shows here: the entry, a folder on its
  // path, a child of the folder shown.
  bool Shows(const CEntry& entry) const;

  // IMainDocListener
  void OnEntryRenamed(CEntry& entry) override;
  void OnDataObjectsChanged(CEntry& entry) override;
  void OnEntryRemoved(CEntry& parent, CEntry& entry, int row) override;
  void OnTreeReplaced() override;
  void OnDocumentClosed(CMainDoc& doc) override;

  CMainDoc* m_doc = nullptr;
  int32_t m_shownId = 0;  // found again after the tree was replaced
  CDataViewTitle* m_title;
  CDataView* m_view;
  bool m_closingForReal = false;
};

}  // namespace quillock
