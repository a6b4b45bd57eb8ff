#pragma once
// CTheApp: the application object. Start-up in its fixed order, the command
// line, the start-up dialog, the one open document, the application-level
// commands (New, Open, recent files, Save, Exit, help) and the clean-up at
// exit.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>

#include "shell/app/app_options.h"
#include "shell/app/command_line.h"
#include "shell/app/recent_files.h"
#include "model/template.h"
#include "storage/master_key.h"

class QWidget;

namespace quillock {

class CMainDoc;
class CMainFrame;
class CShiftDropTarget;
class CStartupDlg;

class CTheApp : public QObject {
  Q_OBJECT
 public:
  CTheApp();
  ~CTheApp() override;

  // The one application object (null before construction or after destruction).
  static CTheApp* Instance();

  // Start-up. `args` are the arguments after the program name. Returns
  // false to end the process without a window.
  bool InitInstance(const QStringList& args);
  // End of the process: temporary files deleted.
  void ExitInstance();

  // Commands handled here (New, Open, recent files, Save, Save As, Exit,
  // help, update, about). Returns false for a command that is not ours.
  bool OnCommand(int id);
  // Whether one of our commands is available now; nothing for other commands.
  std::optional<bool> CanExecute(int id) const;

  // Choose-and-unlock: the start-up dialog (with the Start box when
  // `withStartBox`). True when a file and its verified key, or "?new", were
  // chosen; *chosen receives the name.
  bool ChooseAndUnlock(const QString& fileName, bool withStartBox, QString* chosen);

  // Opens a password file; without a pending key the start-up dialog (without
  // the Start box) asks for the password. True when it is open.
  bool OpenDocumentFile(const QString& path);
  // File/New: the New File dialog, then a new document.
  void OnFileNew();
  void OnFileOpen();
  void OnOpenRecentFile(int index);
  // Saves to the document's path (Save As when it has none).
  bool OnFileSave();
  bool OnFileSaveAs();
  // Exit: clipboard, placement, close the frame. True when the program ends.
  bool OnAppExit();
  // Asks about (or, per save mode, saves) a modified document before it is
  // closed. False when the user cancelled or the save failed.
  bool SaveModified();

  // The idle step: the delayed automatic save when due.
  void OnIdle();

  CMainDoc* Document() const { return doc_.get(); }
  CMainFrame* Frame() const;
  CAppOptions& Options() { return options_; }
  const CAppOptions& Options() const { return options_; }
  CQvelRecentFileList& RecentFiles() { return recent_; }
  // The entry templates (loaded at start from "Templates").
  CTemplateArray& Templates() { return templates_; }
  const CQvelCommandLineInfo& CommandLine() const { return cmdInfo_; }
  int StartupType() const { return startupType_; }
  bool IsPortable() const { return portable_; }
  int LanguageInUse() const { return languageInUse_; }
  const QString& HelpFile() const { return helpFile_; }

  // The document manager's file prompt: a file dialog with the password-file
  // filter, the start folder from "Directory"/"Document". `open` selects an
  // open dialog (file must exist). Empty: cancelled.
  QString PromptFileName(QWidget* parent, const QString& title, bool open, const QString& current = {});

  // --- hooks for tests and scripted runs --------------------------------------
  // Replaces the file dialog of PromptFileName.
  using FilePromptHook = std::function<QString(const QString& title, bool open)>;
  void SetFilePromptHook(FilePromptHook hook) { filePromptHook_ = std::move(hook); }
  // Called with every start-up dialog before it runs (tests set a wait
  // function or drive it).
  using StartupDlgHook = std::function<void(CStartupDlg&)>;
  void SetStartupDlgHook(StartupDlgHook hook) { startupHook_ = std::move(hook); }
  // The last start-up dialog's counters (for tests): failures and waits.
  int LastStartupFailures() const { return lastFailures_; }

 signals:
  void DocumentChanged();

 protected:
  // Key and mouse input anywhere in the program counts as user activity: a
  // pending automatic save waits a little longer.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectLanguage(int requested);
  bool ProcessShellCommand();
  void ActOnStartupType();
  void CreateFrame();
  bool NewDocument(const CMasterKey& key, bool samples);
  void DocumentOpened(const QString& path);
  void AfterDocumentReplaced();
  void CleanUpTemporaryFiles();

  CAppOptions options_;
  CQvelRecentFileList recent_;
  CTemplateArray templates_;
  CQvelCommandLineInfo cmdInfo_;
  int startupType_ = 0;
  bool portable_ = false;
  int languageInUse_ = 9;
  QString helpFile_;
  std::unique_ptr<QTranslator> qtTranslator_;  // Qt's own texts in the language in use

  // The unlock result waiting for the document that opens next.
  std::optional<CMasterKey> pendingKey_;
  std::optional<CMasterKey> conversionKey_;
  bool pendingReadOnly_ = false;

  std::unique_ptr<CMainDoc> doc_;
  QPointer<CMainFrame> frame_;
  // Where SHIFT-drags of the data view drop (none without X11).
  std::unique_ptr<CShiftDropTarget> shiftDrop_;
  QTimer idleTimer_;

  FilePromptHook filePromptHook_;
  StartupDlgHook startupHook_;
  int lastFailures_ = 0;
  bool exiting_ = false;
  uint64_t handledAutoSaveDue_ = 0;
};

}  // namespace quillock
