#pragma once
// CCompactWindow: the small window of compact mode, holding the title line
// and the data view. Clicking an ancestor in its title line, or a child of a
// folder shown in it, shows that node here (the main window is not
// involved); references to other entries are passed on. It listens to the
// document and shows the entry anew when it changes.
#include <QWidget>
#include <cstdint>

#include "model/main_doc_listener.h"

namespace quillock {

class CDataView;
class CDataViewTitle;
class CEntry;
class CMainDoc;

class CCompactWindow : public QWidget, private IMainDocListener {
  Q_OBJECT
 public:
  explicit CCompactWindow(QWidget* parent = nullptr);
  ~CCompactWindow() override;

  void ShowEntry(CMainDoc* doc, CEntry* entry);
  CDataView* View() const { return m_view; }
  CDataViewTitle* Title() const { return m_title; }

 signals:
  // A cross-reference asks for another entry (the main view selects it too).
  void selectEntryRequested(int32_t entryId);
  void dataChanged();
  // The user closed the window (the main window decides what that means).
  void closeRequested();

 protected:
  void closeEvent(class QCloseEvent* event) override;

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
};

}  // namespace quillock
