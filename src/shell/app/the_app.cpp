#include "shell/app/the_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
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
#include "model/main_doc.h"
#include "model/templates_file.h"
#include "shell/app/conversion_dlg.h"
#include "shell/app/language.h"
#include "shell/app/new_file_prompt.h"
#include "shell/app/settings.h"
#include "shell/app/startup_dlg.h"
#include "shell/common/message_box.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/entryview/file_actions.h"
#include "shell/entryview/shift_drop_target.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {
namespace {

CTheApp* g_app = nullptr;

const QString kSettings = QStringLiteral("Settings");
const QString kNewFileName = QStringLiteral("?new");
constexpr int kIdleIntervalMs = 200;

std::filesystem::path FsPath(const QString& path) { return ToFsPath(FromQString(path)); }

// The file is held open by another program (a running copy of this one
// keeps a lock on the file it has open). Opening for writing is then
// refused, as a file opened with all sharing denied would be.
bool FileInUseByOthers(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  const bool inUse = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return inUse;
}

QString ExceptionText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

CTheApp::CTheApp() {
  g_app = this;
  idleTimer_.setInterval(kIdleIntervalMs);
  connect(&idleTimer_, &QTimer::timeout, this, &CTheApp::OnIdle);
}

CTheApp::~CTheApp() {
  if (qApp) qApp->removeEventFilter(this);
  idleTimer_.stop();
  if (frame_) delete frame_.data();
  doc_.reset();
  if (g_app == this) g_app = nullptr;
}

CTheApp* CTheApp::Instance() { return g_app; }

CMainFrame* CTheApp::Frame() const { return frame_; }

bool CTheApp::InitInstance(const QStringList& args) {
  // 1. Random numbers for identifiers.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // 2. The settings store (a portable copy keeps its own file).
  portable_ = settings::Open();
  // 4. "/uninstall" as the only argument removes our settings and ends.
  if (IsUninstallCommand(args)) {
    settings::RemoveAllSettings();
    return false;
  }
  // 6. Printing defaults, written once.
  if (!settings::Has(QStringLiteral("Printer"), QStringLiteral("Font"))) {
    settings::SetString(QStringLiteral("Printer"), QStringLiteral("Font"),
                        QStringLiteral("-98,0,0,0,400,0,0,0,0,3,2,1,34,Arial"));
    settings::SetString(QStringLiteral("Printer"), QStringLiteral("Margins"), QStringLiteral("10,10,10,10"));
  }
  // 8. Command line; 9. recent files; 10. options.
  cmdInfo_ = ParseCommandLine(args);
  recent_.Read();
  options_.Load();
  // Key logger protection of the password fields follows the option.
  CKeyProtection::Instance().SetOn(options_.keyProtection != 0);
  connect(&CKeyProtection::Instance(), &CKeyProtection::changed, this, [this](bool on) {
    options_.keyProtection = on ? 1 : 0;
    settings::SetInt(kSettings, QStringLiteral("KeyProtection"), options_.keyProtection);
  });
  // 11. Language for this run.
  SelectLanguage(cmdInfo_.language != -1 ? cmdInfo_.language : options_.language);
  // 12. The entry templates.
  LoadTemplates(templates_, AppSettings());
  // SHIFT-drag of the data view into other programs' text fields.
  shiftDrop_ = CShiftDropTarget::ForPlatform();
  // 17. The shell command: choose and open the first file.
  if (!ProcessShellCommand()) return false;
  // 18. The startup type.
  ActOnStartupType();
  idleTimer_.start();
  qApp->installEventFilter(this);
  return frame_ != nullptr;
}

void CTheApp::SelectLanguage(int requested) {
  const LanguageChoice choice =
      quillock::SelectLanguage(requested, ToQString(FromFsPath(ProgramDir())));
  if (choice.versionMismatch) settings::SetInt(kSettings, QStringLiteral("Language"), 9);
  languageInUse_ = choice.languageInUse;
  options_.language = languageInUse_;
  helpFile_ = choice.helpFile;
  // Qt's own texts (standard buttons, file dialogs) follow the language file.
  if (qtTranslator_) {
    QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
  }
  if (!choice.languageFile.isEmpty()) {
    qtTranslator_ = LoadQtTranslation(languageInUse_);
    if (qtTranslator_) QCoreApplication::installTranslator(qtTranslator_.get());
  }
}

bool CTheApp::ProcessShellCommand() {
  if (startupType_ == 0) startupType_ = settings::GetInt(kSettings, QStringLiteral("StartupType"), 0);
  switch (cmdInfo_.shellCommand) {
    case CQvelCommandLineInfo::FileOpen: {
      pendingReadOnly_ = cmdInfo_.readOnly != 0;
      QString chosen;
      if (!ChooseAndUnlock(cmdInfo_.fileName, true, &chosen)) return false;
      settings::SetInt(kSettings, QStringLiteral("StartupType"), startupType_);
      return OpenDocumentFile(cmdInfo_.fileName);
    }
    case CQvelCommandLineInfo::FileNew: {
      QString chosen;
      if (!ChooseAndUnlock(QString(), true, &chosen) || chosen.isEmpty()) return false;
      settings::SetInt(kSettings, QStringLiteral("StartupType"), startupType_);
      if (chosen == kNewFileName) {
        OnFileNew();
        return frame_ != nullptr;
      }
      return OpenDocumentFile(chosen);
    }
    default:
      return false;
  }
}

void CTheApp::ActOnStartupType() {
  if (!frame_) return;
  switch (startupType_) {
    case CStartupDlg::kCompact:
      frame_->show();
      QTimer::singleShot(0, frame_, [f = frame_] { if (f) f->OnCommand(cmd::kCompactMode); });
      break;
    case CStartupDlg::kMinimized:
    case CStartupDlg::kLocked:
      // Until the program can lock itself, "Locked" at least keeps the data
      // off the screen: the window starts minimised.
      frame_->show();
      QTimer::singleShot(0, frame_, [f = frame_] { if (f) f->OnCommand(cmd::kMinimize); });
      break;
    default:
      frame_->show();
      break;
  }
}

bool CTheApp::ChooseAndUnlock(const QString& fileName, bool withStartBox, QString* chosen) {
  if (chosen) chosen->clear();
  // A file of the current format without a master password opens at once.
  if (!fileName.isEmpty()) {
    try {
      auto probe = CMainDoc::ReadHeaderOnly(FsPath(fileName));
      if (probe && probe->NeedsNoPassword()) {
        pendingKey_ = CMasterKey::Make(5, u"");
        conversionKey_.reset();
        if (chosen) *chosen = fileName;
        return true;
      }
    } catch (const std::exception&) {
      // The dialog reports the problem when OK is pressed.
    }
  }
  QWidget* parent = frame_ ? static_cast<QWidget*>(frame_) : nullptr;
  CStartupDlg dlg(fileName, recent_.Files(), withStartBox, startupType_, parent);
  dlg.SetReadOnly(pendingReadOnly_);
  dlg.SetPasswordChecker([](const QString& path, bool readOnly, std::u16string_view password) {
    PasswordCheck result;
    {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly) || (!readOnly && FileInUseByOthers(path))) {
        result.status = PasswordCheck::CannotOpen;
        return result;
      }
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
    if (conversion.exec() != QDialog::Accepted) return false;
    *backup = conversion.BackupPath();
    return true;
  });
  dlg.SetOpenFilePrompt([this](QWidget* parent) {
    return PromptFileName(parent, tr("Open"), true);
  });
  if (startupHook_) startupHook_(dlg);
  const int result = dlg.exec();
  lastFailures_ = dlg.FailedAttempts();
  if (result != QDialog::Accepted) return false;
  if (chosen) *chosen = dlg.ChosenFile();
  if (dlg.ChosenFile() == kNewFileName) {
    pendingKey_.reset();
    conversionKey_.reset();
    startupType_ = 0;
    return true;
  }
  pendingKey_ = dlg.Key();
  conversionKey_ = dlg.ConversionKey();
  pendingReadOnly_ = dlg.ReadOnly();
  if (withStartBox) startupType_ = dlg.StartupTypeResult();
  return true;
}

QString CTheApp::PromptFileName(QWidget* parent, const QString& title, bool open, const QString& current) {
  if (filePromptHook_) return filePromptHook_(title, open);
  const QString section = QStringLiteral("Directory");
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
  settings::SetString(section, QStringLiteral("Document"), QFileInfo(path).absolutePath());
  return path;
}

void CTheApp::CreateFrame() {
  if (frame_) return;
  frame_ = new CMainFrame(this);
}

void CTheApp::AfterDocumentReplaced() {
  CreateFrame();
  doc_->SetCommonSaveMode(options_.saveFile);
  doc_->SetModifiedListener([this](bool) {
    if (frame_) frame_->UpdateTitle();
  });
  frame_->SetDocument(doc_.get());
  frame_->RebuildRecentFilesMenu();
  emit DocumentChanged();
}

bool CTheApp::OpenDocumentFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (doc_ && !doc_->GetPath().empty() && ToQString(FromFsPath(doc_->GetPath())) == full) {
    // Already open.
    pendingKey_.reset();
    conversionKey_.reset();
    if (frame_) frame_->activateWindow();
    return true;
  }
  if (!pendingKey_) {
    QString chosen;
    if (!ChooseAndUnlock(full, false, &chosen)) return false;
  }
  if (!SaveModified()) {
    pendingKey_.reset();
    conversionKey_.reset();
    return false;
  }
  auto doc = std::make_unique<CMainDoc>();
  const CMasterKey key = *pendingKey_;
  const std::optional<CMasterKey> conversion = conversionKey_;
  const bool readOnly = pendingReadOnly_;
  pendingKey_.reset();
  conversionKey_.reset();
  pendingReadOnly_ = false;
  try {
    doc->Open(FsPath(full), key, readOnly, conversion);
  } catch (const std::exception& e) {
    // The document that was open stays open.
    MessageBox(frame_, ExceptionText(e), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  doc_ = std::move(doc);
  recent_.Add(full);
  recent_.Write();
  AfterDocumentReplaced();
  if (!doc_->GetPendingMessage().empty())
    MessageBox(frame_, doc_->GetPendingMessage(), QMessageBox::Ok, QMessageBox::Warning);
  return true;
}

bool CTheApp::NewDocument(const CMasterKey& key, bool samples) {
  if (!SaveModified()) return false;
  auto doc = std::make_unique<CMainDoc>();
  try {
    doc->OnNewDocument(key, samples);
  } catch (const std::exception& e) {
    MessageBox(frame_, ExceptionText(e), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  doc_ = std::move(doc);
  AfterDocumentReplaced();
  return true;
}

void CTheApp::OnFileNew() {
  bool samples = settings::GetInt(kSettings, QStringLiteral("NewCreateSamples"), 1) != 0;
  CMasterKey key;
  if (RunNewFileDialog(frame_, &samples, &key)) {
    settings::SetInt(kSettings, QStringLiteral("NewCreateSamples"), samples ? 1 : 0);
    NewDocument(key, samples);
  }
  key.Clear();
}

void CTheApp::OnFileOpen() {
  const QString path = PromptFileName(frame_, tr("Open"), true);
  if (path.isEmpty()) return;
  pendingKey_.reset();
  pendingReadOnly_ = false;
  OpenDocumentFile(path);
}

void CTheApp::OnOpenRecentFile(int index) {
  if (index < 0 || index >= recent_.Size()) return;
  const QString path = recent_[index];
  pendingKey_.reset();
  pendingReadOnly_ = false;
  if (!OpenDocumentFile(path) && !QFileInfo::exists(path)) {
    recent_.Remove(index);
    recent_.Write();
    if (frame_) frame_->RebuildRecentFilesMenu();
  }
}

bool CTheApp::OnFileSave() {
  if (!doc_) return false;
  if (!doc_->CanSave()) return false;
  if (doc_->GetPath().empty()) return OnFileSaveAs();
  try {
    doc_->Save();
  } catch (const std::exception& e) {
    MessageBox(frame_, ExceptionText(e), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  if (frame_) frame_->UpdateTitle();
  return true;
}

bool CTheApp::OnFileSaveAs() {
  if (!doc_ || doc_->IsPlaceholder()) return false;
  const QString current = doc_->GetPath().empty() ? QString() : ToQString(FromFsPath(doc_->GetPath()));
  const QString path = PromptFileName(frame_, tr("Save As"), false, current);
  if (path.isEmpty()) return false;
  try {
    if (!doc_->SaveAs(FsPath(path))) return false;
  } catch (const std::exception& e) {
    MessageBox(frame_, ExceptionText(e), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  recent_.Add(path);
  recent_.Write();
  if (frame_) {
    frame_->RebuildRecentFilesMenu();
    frame_->UpdateTitle();
  }
  return true;
}

bool CTheApp::SaveModified() {
  if (!doc_ || !doc_->IsModified() || !doc_->CanSave()) return true;
  const int mode = doc_->EffectiveSaveMode();
  if ((mode == CAppOptions::kSaveOnClose || mode == CAppOptions::kSaveAfterEachChange) &&
      !doc_->GetPath().empty())
    return OnFileSave();
  const QString name = frame_ ? frame_->DocumentTitle() : QString();
  const auto answer = MessageBox(frame_, LoadQStringOr(20451, "Save changes to %1?").arg(name),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Question, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return OnFileSave();
}

bool CTheApp::OnAppExit() {
  if (exiting_) return true;
  // 1. The clipboard is emptied when it holds what we put there.
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard && clipboard->ownsClipboard()) clipboard->clear();
  // 2. The main window's placement.
  if (frame_) settings::SaveWindowPlacement(frame_, QStringLiteral("MainFrame"));
  // 3. The document is saved or the user asked.
  if (!SaveModified()) return false;
  exiting_ = true;
  idleTimer_.stop();
  if (frame_) {
    frame_->PrepareToClose();
    frame_->close();
  }
  settings::Flush();
  QCoreApplication::quit();
  return true;
}

void CTheApp::OnIdle() {
  if (!doc_ || !frame_) return;
  const FileTime due = doc_->GetAutoSaveDue();
  if (due != 0 && due != handledAutoSaveDue_ && doc_->IsAutoSaveDue()) {
    // A failed save is reported once, not at every idle step.
    handledAutoSaveDue_ = due;
    frame_->OnCommand(cmd::kSave);
  }
}

bool CTheApp::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      if (doc_ && doc_->GetAutoSaveDue() != 0) doc_->ReportUserActivity();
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

std::optional<bool> CTheApp::CanExecute(int id) const {
  switch (id) {
    case cmd::kNew:
    case cmd::kOpen:
    case cmd::kExit:
      return true;
    case cmd::kSave:
      return doc_ && doc_->CanSave();
    case cmd::kSaveAs:
      return doc_ && !doc_->IsPlaceholder();
    case cmd::kContents:
    case cmd::kWhatsNew:
      return QFileInfo::exists(helpFile_);
    case cmd::kCheckUpdate:
      // The portable copy answers with a message; the check itself is not in this version.
      if (portable_) return true;
      return std::nullopt;
    default:
      if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast) return id - cmd::kRecentFirst < recent_.Size();
      return std::nullopt;
  }
}

bool CTheApp::OnCommand(int id) {
  switch (id) {
    case cmd::kNew: OnFileNew(); return true;
    case cmd::kOpen: OnFileOpen(); return true;
    case cmd::kSave: OnFileSave(); return true;
    case cmd::kSaveAs: OnFileSaveAs(); return true;
    case cmd::kExit: OnAppExit(); return true;
    case cmd::kContents:
    case cmd::kWhatsNew:
      QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile_));
      return true;
    case cmd::kCheckUpdate:
      if (!portable_) return false;
      MessageBox(frame_, 20328, QMessageBox::Ok, QMessageBox::Information);
      return true;
    default:
      if (id >= cmd::kRecentFirst && id <= cmd::kRecentLast) {
        OnOpenRecentFile(id - cmd::kRecentFirst);
        return true;
      }
      return false;
  }
}

}  // namespace quillock
