#pragma once
// Interim right-pane widgets and entry editor used until the entry display
// and editor of the dialogs library are available: a list of the entry's
// data objects, a path line, and a plain editor for the name and the text
// values.
#include <QLabel>
#include <QTreeWidget>

namespace quillock {

class CEntry;
class CMainDoc;

class CInterimDataView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CInterimDataView(QWidget* parent = nullptr);
  void ShowEntry(CMainDoc* doc, CEntry* entry);
  CEntry* Entry() const { return entry_; }

 private:
  CEntry* entry_ = nullptr;
};

class CInterimTitleLine : public QLabel {
  Q_OBJECT
 public:
  explicit CInterimTitleLine(QWidget* parent = nullptr);
  void ShowPath(CEntry* entry);
  void ShowText(const QString& text);

 signals:
  void DoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Edits the name and the text values of `entry` on a copy and puts the copy
// in place. Returns the entry as stored now (the copy, for an entry of the
// tree), or null when cancelled.
CEntry* InterimEditEntry(CMainDoc& doc, CEntry* entry, QWidget* parent);

}  // namespace quillock
