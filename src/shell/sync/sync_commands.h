#pragma once
// CSyncCommands: the application's commands for synchronisation, mobile
// copies and the update check, and what follows a successful save (the
// automatic synchronisation a file asks for, then the backups). One of the
// command handlers the main frame asks.
#include <QObject>

#include "interchange/backup_writer.h"
#include "interchange/sync_engine.h"
#include "shell/mainwindow/command_handler.h"

namespace quillock {

class CTheApp;
class CSyncDlg;

class CSyncCommands : public QObject, public ICommandHandler {
  Q_OBJECT
 public:
  // Posted after a main file that synchronises when opened was opened.
  static constexpr int kAutoSynchronize = 32921;

  explicit CSyncCommands(CTheApp& app);

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // After a successful save under a path: the synchronisation when the file
  // asks for it, then the backups. A failed backup is reported once and
  // never fails the save.
  void AfterSave();
  // After a file was opened: posts the automatic synchronisation when the
  // file asks for it.
  void AfterOpen();

  // --- tests ----------------------------------------------------------------
  // The environment of synchronisation runs (this computer, writers).
  void SetSyncEnvironment(CSyncEnvironment environment) { m_syncEnv = std::move(environment); }
  void SetBackupEnvironment(CBackupEnvironment environment) {
    m_backupEnv = std::move(environment);
  }
  // Called with every synchronisation dialog before it runs.
  using SyncDlgHook = std::function<void(CSyncDlg&)>;
  void SetSyncDlgHook(SyncDlgHook hook) { m_syncDlgHook = std::move(hook); }

 private:
  void Synchronize(bool automatic);
  void CheckMobilePrograms();
  void MobileCopy();
  void CheckForUpdate();
  void WriteBackupsNow();

  CTheApp& m_app;
  CSyncEnvironment m_syncEnv;
  CBackupEnvironment m_backupEnv;
  SyncDlgHook m_syncDlgHook;
  bool m_inFollowUp = false;
};

}  // namespace quillock
