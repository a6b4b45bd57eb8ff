/*
 * Runs the program: InitInstance opens settings, installs services, reads the command line, recent
 * files and options, selects the language, loads templates, picks the desktop, then shows the
 * startup dialog and opens or creates the first document. ChooseAndUnlock and OpenDocumentFile
 * share the pending key, conversion key and read-only choice: the first fills them and the second
 * consumes and clears them, calling ChooseAndUnlock itself when no key is pending. The frame is
 * created once by the first document and reused; Handles, CanExecute and Execute route the file,
 * help and recent-file commands. An idle timer drives AutoFill and automatic saving, and an
 * application-wide event filter reports user activity to the document.
 */
#include "shell/app/the_app.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>
#include <ctime>

#include "framework/paths.h"
#include "framework/settings.h"
#include "interchange/local_system.h"
#include "model/main_doc.h"
#include "model/templates_file.h"
#include "shell/app/app_desktop.h"
#include "shell/app/conversion_dlg.h"
#include "shell/app/language.h"
#include "shell/app/new_file_prompt.h"
#include "shell/app/settings.h"
#include "shell/app/shell_services.h"
#include "shell/app/startup_dlg.h"
#include "shell/autofill/autofill_controller.h"
#include "shell/common/clipboard_guard.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/key_noise.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/entryview/file_actions.h"
#include "shell/entryview/shift_drop_target.h"
#include "shell/help/help_pages.h"
#include "shell/lock/lock_controller.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/options/app_dialogs.h"
#include "shell/quickaccess/quick_access_dlg.h"
#include "shell/sync/sync_commands.h"
#include "shell/tools/tool_dialogs.h"

namespace quillock {
namespace {

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
CTheApp* g_app = nullptr;

const QString kSettings = QStringLiteral("Settings");
// The chosen-file value with which the startup dialog reports "New File".
const QString kNewFileName = QStringLiteral("?new");
constexpr int kIdleIntervalMs = 200;

std::filesystem::path FsPath(const QString& path) {
  return ToFsPath(FromQString(path));
}

}  // namespace

CTheApp::CTheApp()
    : m_syncCommands(std::make_unique<CSyncCommands>(*this)),
      m_dialogs(std::make_unique<CAppDialogs>(*this)) {
  g_app = this;
  m_idleTimer.setInterval(kIdleIntervalMs);
  connect(&m_idleTimer, &QTimer::timeout, this, &CTheApp::OnIdle);
}

// The frame is deleted before the document it listens to, and the key noise keyboard is detached
// only if it still points at this desktop's keyboard, before that desktop is freed.
CTheApp::~CTheApp() {
  if (qApp) qApp->removeEventFilter(this);
  m_idleTimer.stop();
  if (m_frame) delete m_frame.data();
  m_doc.reset();
  m_shiftDrop.reset();
  if (m_desktop && CKeyNoiseField::Keyboard() == &m_desktop->Keyboard())
    CKeyNoiseField::SetKeyboard(nullptr);
  m_desktop.reset();
  if (g_app == this) g_app = nullptr;
}

CTheApp* CTheApp::Instance() {
  return g_app;
}

void CTheApp::SetDesktop(std::unique_ptr<CAppDesktop> desktop) {
  m_desktop = std::move(desktop);
}

CMainFrame* CTheApp::Frame() const {
  return m_frame;
}

// False ends the program: after "/uninstall", when the shell command fails, or when no frame
// exists.
bool CTheApp::InitInstance(const QStringList& args) {
  // 1. Random numbers for identifiers.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // 2. The settings store (a portable copy keeps its own file).
  m_portable = settings::Open();
  InstallShellServices();
  // 4. "/uninstall" as the only argument removes our settings and ends.
  if (IsUninstallCommand(args)) {
    // Its result is ignored; the program ends either way.
    settings::RemoveAllSettings();
    return false;
  }
  // 6. Printing defaults, written once.
  if (!settings::Has(QStringLiteral("Printer"), QStringLiteral("Font"))) {
    settings::SetString(QStringLiteral("Printer"), QStringLiteral("Font"),
                        QStringLiteral("-98,0,0,0,400,0,0,0,0,3,2,1,34,Arial"));
    settings::SetString(QStringLiteral("Printer"), QStringLiteral("Margins"),
                        QStringLiteral("10,10,10,10"));
  }
  // 8. Command line; 9. recent files; 10. options.
  m_cmdInfo = ParseCommandLine(args);
  m_recent.Read();
  m_options.Load();
  // Key logger protection of the password fields follows the option.
  CKeyProtection::Instance().SetOn(m_options.keyProtection != 0);
  connect(&CKeyProtection::Instance(), &CKeyProtection::changed, this, [this](bool on) {
    m_options.keyProtection = on ? 1 : 0;
    settings::SetInt(kSettings, QStringLiteral("KeyProtection"), m_options.keyProtection);
  });
  // The clipboard is emptied "AutoEmptyTime" seconds after a copy.
  CClipboardGuard::Instance().SetAutoEmptyProvider(
      [this]() -> std::optional<std::chrono::milliseconds> {
        // The option is read at each call, so later changes apply to the next copy: an
        // AutoEmptyTime of 20 empties after 20 seconds, 0 or an unticked option never.
        if (!m_options.autoEmptyClip || m_options.autoEmptyTime <= 0) return std::nullopt;
        return std::chrono::seconds(m_options.autoEmptyTime);
      });
  // 11. Language for this run.
  SelectLanguage(m_cmdInfo.language != -1 ? m_cmdInfo.language : m_options.language);
  // 12. The entry templates.
  LoadTemplates(m_templates, settings::Store());
  // The password tools behind the fields' buttons and the TAN actions.
  InstallToolDialogs();
  InstallQuickAccessDialogs();
  // The desktop of other programs, chosen here once; SHIFT-drag of the data
  // view drops into its text fields.
  if (!m_desktop) m_desktop = CAppDesktop::ForPlatform();
  m_shiftDrop = std::make_unique<CShiftDropTarget>(m_desktop->Desktop());
  // Decoy keystrokes of the password fields go into the real keyboard input
  // only; on a simulated desktop nobody could log keys.
  if (m_desktop->GetKind() == CAppDesktop::Kind::X11)
    CKeyNoiseField::SetKeyboard(&m_desktop->Keyboard());
  // 17. The shell command: choose and open the first file.
  if (!ProcessShellCommand()) return false;
  // 18. The startup type.
  ActOnStartupType();
  m_idleTimer.start();
  qApp->installEventFilter(this);
  // Startup succeeds only when a document created the frame.
  return m_frame != nullptr;
}

void CTheApp::SelectLanguage(int requested) {
  const LanguageChoice choice =
      quillock::SelectLanguage(requested, ToQString(FromFsPath(ProgramDir())));
  if (choice.versionMismatch) settings::SetInt(kSettings, QStringLiteral("Language"), 9);
  m_languageInUse = choice.languageInUse;
  m_options.language = m_languageInUse;
  m_helpFile = choice.helpFile;
  SetHelpIndex(m_helpFile);
  // Dates and numbers in dialogs follow the language in use.
  QLocale::setDefault(LocaleOf(m_languageInUse));
  // Qt's own texts (standard buttons, file dialogs) follow the language file.
  if (m_qtTranslator) {
    QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_qtTranslator.reset();
  }
  if (!choice.languageFile.isEmpty()) {
    m_qtTranslator = LoadQtTranslation(m_languageInUse);
    if (m_qtTranslator) QCoreApplication::installTranslator(m_qtTranslator.get());
  }
}

bool CTheApp::ProcessShellCommand() {
  // Zero reads the stored type; a value already set is kept.
  if (m_startupType == 0)
    m_startupType = settings::GetInt(kSettings, QStringLiteral("StartupType"), 0);
  switch (m_cmdInfo.shellCommand) {
    case CQvelCommandLineInfo::FileOpen: {
      // The command line's read-only flag reaches the dialog through m_pendingReadOnly.
      m_pendingReadOnly = m_cmdInfo.readOnly != 0;
      QString chosen;
      if (!ChooseAndUnlock(m_cmdInfo.fileName, true, &chosen)) return false;
      // The start type is stored only after the dialog was confirmed.
      settings::SetInt(kSettings, QStringLiteral("StartupType"), m_startupType);
      // Opens the command-line file; ChooseAndUnlock has left its key pending, so no second dialog
      // appears.
      return OpenDocumentFile(m_cmdInfo.fileName);
    }
    case CQvelCommandLineInfo::FileNew: {
      QString chosen;
      // An empty choice counts as failure, like a cancelled dialog.
      if (!ChooseAndUnlock(QString(), true, &chosen) || chosen.isEmpty()) return false;
      settings::SetInt(kSettings, QStringLiteral("StartupType"), m_startupType);
      if (chosen == kNewFileName) {
        OnFileNew();
        return m_frame != nullptr;
      }
      return OpenDocumentFile(chosen);
    }
    default:
      return false;
  }
}

void CTheApp::ActOnStartupType() {
  if (!m_frame) return;
  switch (m_startupType) {
    case CStartupDlg::kCompact:
      m_frame->show();
      // Shown first; the command runs from the event loop, and with the frame as the timer's
      // context it is dropped if the frame is gone by then.
      QTimer::singleShot(0, m_frame, [f = m_frame] {
        if (f) f->OnCommand(cmd::kCompactMode);
      });
      break;
    case CStartupDlg::kMinimized:
      m_frame->show();
      QTimer::singleShot(0, m_frame, [f = m_frame] {
        if (f) f->OnCommand(cmd::kMinimize);
      });
      break;
    case CStartupDlg::kLocked:
      // Locked before the window shows anything; a file without a master
      // password cannot be locked and shows normally.
      m_frame->OnCommand(cmd::kLock);
      if (!m_frame->View()->Locker()->IsLocked()) m_frame->show();
      break;
    default:
      m_frame->show();
      break;
  }
}

bool CTheApp::ChooseAndUnlock(const QString& fileName, bool withStartBox, QString* chosen) {
  // Cleared first so every failure returns an empty choice.
  if (chosen) chosen->clear();
  // A file of the current format without a master password opens at once.
  if (!fileName.isEmpty()) {
    try {
      auto probe = CMainDoc::ReadHeaderOnly(FsPath(fileName));
      // Such a file needs no dialog: an empty-password key is left pending and the file counts as
      // chosen.
      if (probe && probe->NeedsNoPassword()) {
        m_pendingKey = CMasterKey::Make(5, u"");
        m_conversionKey.reset();
        if (chosen) *chosen = fileName;
        return true;
      }
    } catch (const std::exception&) {
      // The dialog reports the problem when OK is pressed.
    }
  }
  QWidget* parent = m_frame ? static_cast<QWidget*>(m_frame) : nullptr;
  CStartupDlg dlg(fileName, m_recent.Files(), withStartBox, m_startupType, parent);
  dlg.SetReadOnly(m_pendingReadOnly);
  // Checks in order: unreadable gives CannotOpen; used by others, only for a writable open, gives
  // InUse; a header that cannot be read gives LoadError with its text; then the password, where
  // only the WrongPassword kind is a wrong password and every other error is LoadError.
  dlg.SetPasswordChecker([](const QString& path, bool readOnly, std::u16string_view password) {
    PasswordCheck result;
    // Nothing is opened here that could block (a FIFO): reading the header
    // below refuses what is not a regular file.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0) {
      result.status = PasswordCheck::CannotOpen;
      return result;
    }
    if (!readOnly && FileInUseByOthers(FsPath(path))) {
      result.status = PasswordCheck::InUse;
      return result;
    }
    std::unique_ptr<CMainDoc> probe;
    try {
      probe = CMainDoc::ReadHeaderOnly(FsPath(path));
    } catch (const std::exception& e) {
      result.status = PasswordCheck::LoadError;
      result.message = ExceptionText(e);
      return result;
    }
    try {
      std::optional<CMasterKey> conversion;
      result.key = probe->VerifyPassword(password, &conversion);
      result.conversionKey = conversion;
      result.status = PasswordCheck::Correct;
      // The document reports through WasConverted whether its format is older and needs
      // conversion.
      result.needsConversion = probe->WasConverted();
      result.cipherType = probe->GetKeyObject().GetType();
    } catch (const CDocumentException& e) {
      if (e.GetKind() == CDocumentException::Kind::WrongPassword) {
        result.status = PasswordCheck::WrongPassword;
      } else {
        result.status = PasswordCheck::LoadError;
        result.message = ExceptionText(e);
      }
    } catch (const std::exception& e) {
      result.status = PasswordCheck::LoadError;
      result.message = ExceptionText(e);
    }
    return result;
  });
  dlg.SetConversionPrompt([](QWidget* parent, const QString& path, QString* backup) {
    CConversionDlg conversion(path, parent);
    // Cancel returns false; an empty backup path means no backup.
    if (conversion.exec() != QDialog::Accepted) return false;
    *backup = conversion.BackupPath();
    return true;
  });
  dlg.SetOpenFilePrompt(
      [this](QWidget* parent) { return PromptFileName(parent, LoadQString(21989), true); });
  // Runs on the ready dialog just before exec.
  if (m_startupHook) m_startupHook(dlg);
  const int result = dlg.exec();
  // Recorded even when the dialog was cancelled.
  m_lastFailures = dlg.FailedAttempts();
  if (result != QDialog::Accepted) return false;
  if (chosen) *chosen = dlg.ChosenFile();
  // New File: no key is pending and the start type goes back to 0, which ProcessShellCommand then
  // stores.
  if (dlg.ChosenFile() == kNewFileName) {
    m_pendingKey.reset();
    m_conversionKey.reset();
    m_startupType = 0;
    return true;
  }
  m_pendingKey = dlg.Key();
  m_conversionKey = dlg.ConversionKey();
  m_pendingReadOnly = dlg.ReadOnly();
  // The start type changes only for the startup form of the dialog.
  if (withStartBox) m_startupType = dlg.StartupTypeResult();
  return true;
}

QString CTheApp::PromptFileName(QWidget* parent, const QString& title, bool open,
                                const QString& current) {
  // A set hook replaces the file dialog entirely.
  if (m_filePromptHook) return m_filePromptHook(title, open);
  const QString section = QStringLiteral("Directory");
  // Start folder: the stored Directory/Document when it still exists, else the documents folder,
  // else home.
  QString folder = settings::GetString(section, QStringLiteral("Document"));
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
  QFileDialog dialog(parent, title, folder, QtFileFilter(LoadQString(20354)));
  if (!current.isEmpty()) dialog.selectFile(QFileInfo(current).fileName());
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("kvault"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().first();
  // The folder of the chosen file becomes the next start folder.
  settings::SetString(section, QStringLiteral("Document"), QFileInfo(path).absolutePath());
  return path;
}

void CTheApp::CreateFrame() {
  // Created only once; later documents are handed to the same frame.
  if (m_frame) return;
  m_frame = new CMainFrame(this);
  // Screen saver, session lock, suspend, idle time and device removal come
  // from the desktop; a headless platform has none of them.
  const QString platform = QGuiApplication::platformName();
  // Offscreen and minimal platforms get no desktop lock sources.
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
    m_frame->View()->Locker()->AddDesktopSources(m_desktop ? m_desktop->IdleTime() : nullptr);
  // AutoFill fills other programs' windows on the desktop of this run;
  // SubScript files go where opened copies of embedded files go.
  if (m_desktop)
    m_frame->View()->InstallAutoFill(m_desktop->Desktop(), m_desktop->Keyboard(),
                                     &OpenedFileCopies());
}

void CTheApp::AfterDocumentReplaced() {
  CreateFrame();
  // Order matters: the frame must exist before the document is handed to it, and the recent menu
  // is rebuilt before documentChanged goes out.
  m_doc->SetCommonSaveMode(m_options.saveFile);
  // The frame and its views listen to the document from here on.
  m_frame->SetDocument(m_doc.get());
  m_frame->RebuildRecentFilesMenu();
  emit documentChanged();
}

bool CTheApp::OpenDocumentFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  // Paths are compared absolute; for the open file any pending key is dropped and the window is
  // activated.
  if (m_doc && !m_doc->GetPath().empty() && ToQString(FromFsPath(m_doc->GetPath())) == full) {
    // Already open.
    m_pendingKey.reset();
    m_conversionKey.reset();
    if (m_frame) m_frame->activateWindow();
    return true;
  }
  // No pending key: the open dialog, without start box, asks for the password.
  if (!m_pendingKey) {
    QString chosen;
    if (!ChooseAndUnlock(full, false, &chosen)) return false;
  }
  // Asked after unlocking; Cancel drops the pending key so it cannot open something later.
  if (!SaveModified()) {
    m_pendingKey.reset();
    m_conversionKey.reset();
    return false;
  }
  auto doc = std::make_unique<CMainDoc>();
  // Copied and cleared before opening, so a failed open leaves no key or read-only choice for the
  // next call.
  const CMasterKey key = *m_pendingKey;
  const std::optional<CMasterKey> conversion = m_conversionKey;
  const bool readOnly = m_pendingReadOnly;
  m_pendingKey.reset();
  m_conversionKey.reset();
  m_pendingReadOnly = false;
  // On failure the document that was open stays open.
  if (!RunShowingErrors(m_frame, [&] { doc->Open(FsPath(full), key, readOnly, conversion); }))
    return false;
  m_doc = std::move(doc);
  // The recent list changes only after a successful open.
  m_recent.Add(full);
  m_recent.Write();
  AfterDocumentReplaced();
  if (!m_doc->GetPendingMessage().empty())
    MessageBox(m_frame, m_doc->GetPendingMessage(), QMessageBox::Ok, QMessageBox::Warning);
  m_syncCommands->AfterOpen();
  return true;
}

bool CTheApp::NewDocument(const CMasterKey& key, bool samples) {
  if (!SaveModified()) return false;
  auto doc = std::make_unique<CMainDoc>();
  if (!RunShowingErrors(m_frame, [&] { doc->OnNewDocument(key, samples); })) return false;
  m_doc = std::move(doc);
  AfterDocumentReplaced();
  return true;
}

void CTheApp::OnFileNew() {
  // New files get samples unless the stored choice says otherwise.
  bool samples = settings::GetInt(kSettings, QStringLiteral("NewCreateSamples"), 1) != 0;
  CMasterKey key;
  if (RunNewFileDialog(m_frame, &samples, &key)) {
    settings::SetInt(kSettings, QStringLiteral("NewCreateSamples"), samples ? 1 : 0);
    NewDocument(key, samples);
  }
  // Cleared whether the dialog was confirmed or cancelled.
  key.Clear();
}

void CTheApp::OnFileOpen() {
  const QString path = PromptFileName(m_frame, LoadQString(21989), true);
  if (path.isEmpty()) return;
  // A key from an earlier choice must not unlock this file, so OpenDocumentFile asks again.
  m_pendingKey.reset();
  m_pendingReadOnly = false;
  OpenDocumentFile(path);
}

void CTheApp::OnOpenRecentFile(int index) {
  if (index < 0 || index >= m_recent.Size()) return;
  const QString path = m_recent[index];
  m_pendingKey.reset();
  m_pendingReadOnly = false;
  // The entry is removed only when the open failed and the file is gone; a wrong password or
  // Cancel keeps it.
  if (!OpenDocumentFile(path) && !QFileInfo::exists(path)) {
    m_recent.Remove(index);
    m_recent.Write();
    if (m_frame) m_frame->RebuildRecentFilesMenu();
  }
}

bool CTheApp::OnFileSave() {
  if (!m_doc) return false;
  if (!m_doc->CanSave()) return false;
  // A document without a path is saved through Save As.
  if (m_doc->GetPath().empty()) return OnFileSaveAs();
  if (!RunShowingErrors(m_frame, [&] { m_doc->Save(); })) return false;
  m_syncCommands->AfterSave();
  return true;
}

bool CTheApp::OnFileSaveAs() {
  if (!m_doc || m_doc->IsPlaceholder()) return false;
  const QString current =
      m_doc->GetPath().empty() ? QString() : ToQString(FromFsPath(m_doc->GetPath()));
  const QString path = PromptFileName(m_frame, LoadQString(21990), false, current);
  if (path.isEmpty()) return false;
  bool saved = false;
  // Both an exception and a false result from SaveAs count as failure.
  if (!RunShowingErrors(m_frame, [&] { saved = m_doc->SaveAs(FsPath(path)); }) || !saved)
    return false;
  m_recent.Add(path);
  m_recent.Write();
  m_syncCommands->AfterSave();
  if (m_frame) m_frame->RebuildRecentFilesMenu();
  return true;
}

bool CTheApp::SaveModified() {
  // True means the caller may go on: nothing to save, or the document cannot be saved.
  if (!m_doc || !m_doc->IsModified() || !m_doc->CanSave()) return true;
  const int mode = m_doc->EffectiveSaveMode();
  // Automatic save modes save without asking when the file has a path; otherwise the user chooses,
  // Yes by default, and Cancel stops the caller.
  if ((mode == CAppOptions::kSaveOnClose || mode == CAppOptions::kSaveAfterEachChange) &&
      !m_doc->GetPath().empty())
    return OnFileSave();
  const QString name = m_frame ? m_frame->DocumentTitle() : QString();
  const auto answer = MessageBox(m_frame, LoadQStringOr(20451, "Save changes to %1?").arg(name),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Question, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return OnFileSave();
}

bool CTheApp::OnAppExit() {
  // A second call after exit has begun returns at once.
  if (m_exiting) return true;
  // 1. The clipboard is emptied when it holds what we put there.
  CClipboardGuard::Instance().EmptyAtExit();
  // 2. The main window's placement.
  if (m_frame) settings::SaveWindowPlacement(m_frame, QStringLiteral("MainFrame"));
  // 3. The document is saved or the user asked.
  if (!SaveModified()) return false;
  m_exiting = true;
  m_idleTimer.stop();
  if (m_frame) {
    m_frame->PrepareToClose();
    m_frame->close();
  }
  settings::Flush();
  QCoreApplication::quit();
  return true;
}

void CTheApp::OnIdle() {
  if (!m_doc || !m_frame) return;
  // One step of the AutoFill monitor (it scans at most once a second).
  if (CAutoFillController* autoFill = m_frame->View()->AutoFill()) autoFill->OnIdle();
  const FileTime due = m_doc->GetAutoSaveDue();
  // A due time of 0 means no automatic save is scheduled; remembering the handled time keeps one
  // deadline from triggering a second save.
  if (due != 0 && due != m_handledAutoSaveDue && m_doc->IsAutoSaveDue()) {
    // A failed save is reported once, not at every idle step.
    m_handledAutoSaveDue = due;
    m_frame->OnCommand(cmd::kSave);
  }
}

bool CTheApp::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      // Only key presses, mouse presses and wheel turns count, and only while an automatic save is
      // scheduled; the event is never consumed.
      if (m_doc && m_doc->GetAutoSaveDue() != 0) m_doc->ReportUserActivity();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void CTheApp::CleanUpTemporaryFiles() {
  // Decrypted copies of embedded files opened for viewing; a copy still open
  // in another program and not deletable stays on disk.
  OpenedFileCopies().CleanTemporaryFiles(true);
}

void CTheApp::ExitInstance() {
  CleanUpTemporaryFiles();
  settings::Flush();
}

// The fixed file and help commands plus the whole recent-file range.
bool CTheApp::Handles(int id) const {
  switch (id) {
    case cmd::kNew:
    case cmd::kOpen:
    case cmd::kSave:
    case cmd::kSaveAs:
    case cmd::kMasterPassword:
    case cmd::kExit:
    case cmd::kContents:
    case cmd::kWhatsNew:
      return true;
    default:
      return id >= cmd::kRecentFirst && id <= cmd::kRecentLast;
  }
}

bool CTheApp::CanExecute(int id) const {
  switch (id) {
    case cmd::kSave:
      return m_doc && m_doc->CanSave();
    case cmd::kSaveAs:
      return m_doc && !m_doc->IsPlaceholder();
    case cmd::kMasterPassword:
      return m_doc && !m_doc->IsReadOnly() && !m_doc->IsPlaceholder();
    default:
      if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast)
        return id - cmd::kRecentFirst < m_recent.Size();
      return true;  // missing help pages or browser are reported when chosen
  }
}

void CTheApp::Execute(int id) {
  switch (id) {
    case cmd::kNew:
      OnFileNew();
      break;
    case cmd::kOpen:
      OnFileOpen();
      break;
    case cmd::kSave:
      OnFileSave();
      break;
    case cmd::kSaveAs:
      OnFileSaveAs();
      break;
    case cmd::kMasterPassword:
      RunChangeMasterPassword(m_frame, *m_doc);
      break;
    case cmd::kExit:
      OnAppExit();
      break;
    case cmd::kContents:
      OpenHelpTopic(m_frame, help::kContents);
      break;
    case cmd::kWhatsNew:
      OpenHelpTopic(m_frame, help::kWhatsNew);
      break;
    default:
      // The id's offset from kRecentFirst is the list index; OnOpenRecentFile ignores indexes
      // outside the list.
      if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast)
        OnOpenRecentFile(id - cmd::kRecentFirst);
      break;
  }
}

}  // namespace quillock
