#pragma once
// CViewEmbeddedFiles: the main view's embedded files. The list under the
// special node "Embedded Files" with its context menu, the files chosen
// there, and the commands on them: embed (from a file dialog, or files
// dropped on the node), open, extract and delete.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/view_part.h"

namespace quillock {

class CEmbeddedFile;

class CViewEmbeddedFiles : public CViewPart {
 public:
  explicit CViewEmbeddedFiles(CMainView& view) : CViewPart(view) {}

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // The files chosen in the list of the "Embedded Files" node (none while
  // another list or no list is shown).
  std::vector<CEmbeddedFile*> ChosenFiles() const;
  // Embeds the files (a file dialog asks when none are given); a file that
  // cannot be read is reported. True when one was embedded.
  bool EmbedFiles(const QStringList& paths);
  // Deletes the chosen files after asking.
  bool DeleteChosenFiles();

  // What the right pane lists under the node.
  void FillList(QStringList& headers, QString& label,
                std::vector<CFolderListModel::Row>& rows) const;
  // The context menu of that list.
  void ShowContextMenu(const QPoint& globalPos);
};

}  // namespace quillock
