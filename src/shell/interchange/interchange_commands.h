#pragma once
// CInterchangeCommands: the commands "&Import...", "&Export..." and
// "Merge..." of the main window, one of the command handlers the frame
// asks. They work on the view's document and selection; the view follows
// the document's changes.
#include <QObject>
#include <memory>

#include "shell/mainwindow/command_handler.h"

class QWidget;

namespace quillock {

class CEntry;
class CMainDoc;
class CMainView;

class CInterchangeCommands : public QObject, public ICommandHandler {
  Q_OBJECT
 public:
  CInterchangeCommands(CMainView* view, QWidget* window);

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // The commands; true when the document was changed (import, merge) or a
  // file written (export).
  bool Import();
  bool Export();
  bool Merge();

  // Another password file opened read-only with its own master password
  // (asked for); null with a message shown when that fails or is cancelled.
  std::unique_ptr<CMainDoc> OpenOtherFile(const QString& path);

 private:
  CMainDoc* Document() const;
  // The folder the tree's selection stands for: a folder, an entry's folder,
  // the root otherwise.
  CEntry* TargetFolder() const;
  bool RunImport(int format, const QString& path, CEntry* target);

  CMainView* m_view;
  QWidget* m_window;
};

}  // namespace quillock
