#pragma once
// CAppDialogs: the application's commands of small dialogs: Options (and
// what its OK changes at once), About, the support forum and the file
// Properties. One of the command handlers the main frame asks.
#include <QObject>
#include <functional>

#include "shell/mainwindow/command_handler.h"

namespace quillock {

class CTheApp;
class COptionsSheet;
struct COptionsData;

class CAppDialogs : public QObject, public ICommandHandler {
  Q_OBJECT
 public:
  explicit CAppDialogs(CTheApp& app);

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // The Options dialog; true for OK (the options then apply).
  bool RunOptions();
  // The About box, then the command of the link that closed it.
  void RunAbout();
  // Takes over what the sheet edited: options and templates into the
  // settings store, the file options into the document (marked modified
  // when they differ), then everything that follows the options at once.
  void ApplyOptions(const COptionsData& data);

 private:
  CTheApp& m_app;
};

}  // namespace quillock
