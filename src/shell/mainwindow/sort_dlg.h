#pragma once
// CSortDlg: sorts the children of a folder ("Sort", dialog 148).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quillock {

class CSortDlg : public QDialog {
  Q_OBJECT
 public:
  // Placement of sub-folders ("SubFolderPos").
  enum { kFoldersFirst = 0, kFoldersLast = 1, kFoldersMixed = 2 };

  // `folderName`: the folder's name ("Root" for the root); both choices are
  // disabled when the folder has no sub-folders.
  CSortDlg(const QString& folderName, bool hasSubFolders, int placement, bool recursive,
           QWidget* parent = nullptr);
  int Placement() const;
  bool Recursive() const;

  QComboBox* PlacementCombo() const { return m_placement; }
  QCheckBox* RecursiveBox() const { return m_recursive; }

 private:
  QComboBox* m_placement;
  QCheckBox* m_recursive;
};

}  // namespace quillock
