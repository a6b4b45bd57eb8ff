#pragma once
// CAppDialogs: the application's commands of small dialogs: Options (and
// what its OK changes at once), About, the support forum and the file
// Properties. The
// application object hands these commands here.
#include <QObject>
#include <functional>
#include <optional>

namespace quillock {

class CTheApp;
class COptionsSheet;
struct COptionsData;

class CAppDialogs : public QObject {
  Q_OBJECT
 public:
  explicit CAppDialogs(CTheApp& app);

  // Nothing for commands that are not ours.
  std::optional<bool> CanExecute(int id) const;
  bool Execute(int id);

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
