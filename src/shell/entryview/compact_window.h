#pragma once
// CCompactWindow: the small window of compact mode, holding the title line
// and the data view. Clicking an ancestor in its title line, or a child of a
// folder shown in it, shows that node here (the main window is not
// involved); references to other entries are passed on.
#include <QWidget>

namespace quillock {

class CDataView;
class CDataViewTitle;
class CEntry;
class CMainDoc;

class CCompactWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CCompactWindow(QWidget* parent = nullptr);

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

  CMainDoc* m_doc = nullptr;
  CDataViewTitle* m_title;
  CDataView* m_view;
};

}  // namespace quillock
