#pragma once
// CFolderChooser: the folder chooser of the entry editor (dialog 229). A
// borderless popup that opens directly under the editor's folder field, as
// wide as the field and its button together, with a tree of the file's
// folders (search folders are not offered), OK and Cancel. A click outside
// the popup cancels it.
#include <QDialog>

class QTreeWidget;

namespace quillock {

class CEntry;
class CMainDoc;

class CFolderChooser : public QDialog {
  Q_OBJECT
 public:
  // current: the folder to select at first.
  CFolderChooser(CMainDoc& doc, CEntry* current, QWidget* parent = nullptr);

  // Places the popup under `field`, spanning from its left edge to the right
  // edge of `button`, and kept on the screen.
  void PlaceUnder(const QWidget* field, const QWidget* button);

  // The chosen folder (the root included); null when none is selected.
  CEntry* ChosenFolder() const;
  // Selects a folder of the tree; false when it is not offered.
  bool SelectFolder(const CEntry* folder);
  QTreeWidget* Tree() const { return m_tree; }

 private:
  CMainDoc& m_doc;
  QTreeWidget* m_tree;
};

// Runs the chooser under the field; the chosen folder, or null on Cancel.
CEntry* RunFolderChooser(CMainDoc& doc, CEntry* current, const QWidget* field,
                         const QWidget* button, QWidget* parent);

}  // namespace quillock
