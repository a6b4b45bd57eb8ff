/*
 * Handles the synchronisation, mobile-copy and update-check commands, and what follows a save or
 * an open. Synchronize runs CSyncDlg with a copy of the environment whose saveMain sets
 * m_inFollowUp during its save. AfterSave sets the same flag while it runs the automatic
 * synchronisation and the backups, so neither starts a nested follow-up. AfterOpen posts
 * kAutoSynchronize through the frame on the event loop. CheckMobilePrograms runs after each
 * synchronisation dialog and offers to replace outdated programs beside the copies.
 */
#include "shell/sync/sync_commands.h"

#include <QTimer>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "model/main_doc.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/sync/copy_mobile_dlg.h"
#include "shell/sync/sync_dlg.h"
#include "shell/sync/sync_file_message_dlg.h"
#include "shell/sync/sync_texts.h"
#include "shell/sync/update_dlg.h"

namespace quillock {

CSyncCommands::CSyncCommands(CTheApp& app)
    : m_app(app), m_syncEnv(CSyncEnvironment::Local()), m_backupEnv(CBackupEnvironment::Local()) {}

bool CSyncCommands::Handles(int id) const {
  return id == cmd::kSynchronize || id == kAutoSynchronize || id == cmd::kMobileCopy ||
         id == cmd::kCheckUpdate;
}

bool CSyncCommands::CanExecute(int id) const {
  const CMainDoc* doc = m_app.Document();
  switch (id) {
    case cmd::kSynchronize:
    case kAutoSynchronize:
      // A mobile copy enables the command even when it cannot be saved; Synchronize then shows a
      // message instead of synchronising.
      return doc && (doc->CanSave() || doc->IsMobileCopy());
    case cmd::kMobileCopy:
      return doc && !doc->IsPlaceholder();
    default:
      return true;
  }
}

void CSyncCommands::Execute(int id) {
  switch (id) {
    case cmd::kSynchronize:
      Synchronize(false);
      break;
    case kAutoSynchronize:
      Synchronize(true);
      break;
    case cmd::kMobileCopy:
      MobileCopy();
      break;
    case cmd::kCheckUpdate:
      CheckForUpdate();
      break;
    default:
      break;
  }
}

void CSyncCommands::Synchronize(bool automatic) {
  CMainDoc* doc = m_app.Document();
  QWidget* parent = m_app.Frame();
  if (!doc) return;
  if (doc->IsMobileCopy()) {
    // Automatic runs on a mobile copy stay silent.
    if (automatic) return;
    CSyncFileMessageDlg message(*doc, LoadQString(sync_texts::kOnlyFromMainFileSync), parent);
    message.SetHelpFile(m_app.HelpFile());
    message.exec();
    if (m_app.Frame()) m_app.Frame()->UpdateTitle();
    return;
  }
  if (doc->GetSyncRecords().empty()) {
    if (!automatic) MessageBox(parent, LoadQString(sync_texts::kNoMobileCopies).trimmed());
    return;
  }
  // This check is silent, also for a manual run.
  if (!doc->CanSave()) return;
  CSyncEnvironment env = m_syncEnv;
  // The synchronisation's own save is a plain one: the backups follow once
  // at the end.
  env.saveMain = [this](CMainDoc& main) {
    // The previous value is restored rather than cleared, so a save inside AfterSave leaves the
    // flag set until AfterSave ends.
    const bool nested = m_inFollowUp;
    m_inFollowUp = true;
    const bool saved = main.Save();
    m_inFollowUp = nested;
    return saved;
  };
  {
    // The windows follow the document's own announcements.
    CSyncDlg dialog(*doc, automatic, env, parent);
    dialog.SetHelpFile(m_app.HelpFile());
    if (m_syncDlgHook) m_syncDlgHook(dialog);
    dialog.exec();
  }
  CheckMobilePrograms();
}

// A copy's folder may hold an older mobile program that cannot open the
// copy as written now: offered to be replaced.
void CSyncCommands::CheckMobilePrograms() {
  CMainDoc* doc = m_app.Document();
  if (!doc) return;
  const std::filesystem::path program = ProgramPath();
  for (const auto& record : doc->GetSyncRecords()) {
    // Only records whose m_synchronised is set are checked.
    if (!record->m_synchronised) continue;
    const std::filesystem::path copy = ToFsPath(record->GetPath().view());
    const std::optional<COutdatedProgram> outdated = FindOutdatedMobileProgram(copy, program);
    if (!outdated) continue;
    const std::u16string question =
        FormText(copy_ids::kProgramOutdated, "%s%s%s%s", FromFsPath(copy),
                 FromFsPath(outdated->path), outdated->version, OwnProgramVersion());
    if (MessageBox(m_app.Frame(), question, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Question) != QMessageBox::Yes) {
      continue;
    }
    CProgramFiles files;
    files.program = program;
    // Only the program path is set in files. A failure is reported for this copy, and the loop
    // goes on with the next one.
    if (!CopyProgramFiles(files, copy.parent_path())) {
      MessageBox(m_app.Frame(), copy_ids::kCannotCopyProgram, QMessageBox::Ok,
                 QMessageBox::Warning);
    }
  }
}

void CSyncCommands::MobileCopy() {
  CMainDoc* doc = m_app.Document();
  QWidget* parent = m_app.Frame();
  if (!doc) return;
  if (doc->GetPath().empty()) {
    MessageBox(parent, copy_ids::kNeedsSave);
    return;
  }
  if (doc->IsMobileCopy()) {
    CSyncFileMessageDlg message(*doc, LoadQString(copy_ids::kOnlyFromMainFile), parent);
    message.SetHelpFile(m_app.HelpFile());
    message.exec();
    if (m_app.Frame()) m_app.Frame()->UpdateTitle();
    return;
  }
  // Making a copy is refused when the app runs portable or when the program's own name marks it as
  // a mobile program.
  if (m_app.IsPortable() || IsMobileProgramName(ProgramPath())) {
    MessageBox(parent, copy_ids::kAlreadyMobile);
    return;
  }
  CCopyMobileDlg::Setup setup;
  setup.computerName = m_syncEnv.computerName;
  setup.program = ProgramPath();
  setup.settings = &settings::Store();
  CCopyMobileDlg dialog(*doc, setup, parent);
  dialog.exec();
  if (m_app.Frame()) m_app.Frame()->UpdateTitle();
}

void CSyncCommands::CheckForUpdate() {
  if (m_app.IsPortable()) {
    MessageBox(m_app.Frame(), update_ids::kNotFromMobile);
    return;
  }
  CUpdateDlg dialog(CUpdateSettings::Read(settings::Store()),
                    static_cast<uint32_t>(m_app.LanguageInUse()), m_app.Frame());
  dialog.exec();
}

void CSyncCommands::AfterSave() {
  CMainDoc* doc = m_app.Document();
  // Returning while m_inFollowUp is set keeps a save made by the synchronisation, or during this
  // method, from starting a second follow-up.
  if (m_inFollowUp || !doc || doc->GetPath().empty()) return;
  m_inFollowUp = true;
  if ((doc->GetSyncFlags() & kSyncWhenSaving) && !doc->IsMobileCopy() &&
      !doc->GetSyncRecords().empty()) {
    Synchronize(true);
  }
  // Backups are written whether or not a synchronisation ran.
  WriteBackupsNow();
  m_inFollowUp = false;
}

void CSyncCommands::WriteBackupsNow() {
  CMainDoc* doc = m_app.Document();
  if (!doc) return;
  std::vector<std::u16string> appTargets;
  // The application-wide targets are passed along with the document's own, and all failure reports
  // are shown in one message.
  for (const QString& target : m_app.Options().backups) appTargets.push_back(FromQString(target));
  const std::vector<std::u16string> reports = WriteBackups(*doc, appTargets, m_backupEnv);
  if (!reports.empty()) {
    MessageBox(m_app.Frame(), BackupReportMessage(reports), QMessageBox::Ok, QMessageBox::Warning);
  }
}

void CSyncCommands::AfterOpen() {
  CMainDoc* doc = m_app.Document();
  if (!doc || !(doc->GetSyncFlags() & kSyncWhenOpening) || doc->IsMobileCopy()) return;
  // A zero-delay single shot runs once the event loop resumes, after the opening code has
  // returned, and goes through the frame like a menu command.
  QTimer::singleShot(0, this, [this] {
    if (CMainFrame* frame = m_app.Frame()) frame->OnCommand(kAutoSynchronize);
  });
}

}  // namespace quillock
