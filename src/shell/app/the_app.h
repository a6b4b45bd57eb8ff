#pragma once
// CTheApp: the application object. Start-up in its fixed order, the command
// line, the start-up dialog, the one open document, the application-level
// commands (New, Open, recent files, Save, the master password, Exit, help;
// a command handler the main frame asks) and the clean-up at exit.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>

#include "model/template.h"
#include "shell/app/app_options.h"
#include "shell/app/command_line.h"
#include "shell/app/recent_files.h"
#include "shell/mainwindow/command_handler.h"
#include "storage/master_key.h"

class QWidget;

namespace quillock {

class CAppDesktop;
class CAppDialogs;
class CMainDoc;
class CMainFrame;
class CShiftDropTarget;
class CStartupDlg;
class CSyncCommands;

class CTheApp : public QObject, public ICommandHandler {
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

  // The commands of the application object (New, Open, recent files, Save,
  // Save As, Change Master Password, Exit, the help pages).
  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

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

  CMainDoc* Document() const { return m_doc.get(); }
  CMainFrame* Frame() const;
  CAppOptions& Options() { return m_options; }
  const CAppOptions& Options() const { return m_options; }
  CQvelRecentFileList& RecentFiles() { return m_recent; }
  // The entry templates (loaded at start from "Templates").
  CTemplateArray& Templates() { return m_templates; }
  const CQvelCommandLineInfo& CommandLine() const { return m_cmdInfo; }
  // Synchronisation, mobile copies, update check, and what follows a save.
  CSyncCommands& SyncCommands() { return *m_syncCommands; }
  // Options, About and the support forum.
  CAppDialogs& Dialogs() { return *m_dialogs; }
  int StartupType() const { return m_startupType; }
  bool IsPortable() const { return m_portable; }
  int LanguageInUse() const { return m_languageInUse; }
  const QString& HelpFile() const { return m_helpFile; }
  // The desktop of other programs' windows and the keyboard that types into
  // them (chosen in InitInstance unless SetDesktop came first).
  CAppDesktop& Desktop() const { return *m_desktop; }
  // Whether the desktop is chosen yet (it is from the start of the run on).
  bool HasDesktop() const { return m_desktop != nullptr; }

  // The document manager's file prompt: a file dialog with the password-file
  // filter, the start folder from "Directory"/"Document". `open` selects an
  // open dialog (file must exist). Empty: cancelled.
  QString PromptFileName(QWidget* parent, const QString& title, bool open,
                         const QString& current = {});

  // --- hooks for tests and scripted runs --------------------------------------
  // Replaces the file dialog of PromptFileName.
  using FilePromptHook = std::function<QString(const QString& title, bool open)>;
  void SetFilePromptHook(FilePromptHook hook) { m_filePromptHook = std::move(hook); }
  // Called with every start-up dialog before it runs (tests set a wait
  // function or drive it).
  using StartupDlgHook = std::function<void(CStartupDlg&)>;
  void SetStartupDlgHook(StartupDlgHook hook) { m_startupHook = std::move(hook); }
  // Puts in the desktop and keyboard of this run before InitInstance (tests
  // give a simulated desktop of their own).
  void SetDesktop(std::unique_ptr<CAppDesktop> desktop);
  // The last start-up dialog's counters (for tests): failures and waits.
  int LastStartupFailures() const { return m_lastFailures; }

 signals:
  void documentChanged();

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

  CAppOptions m_options;
  CQvelRecentFileList m_recent;
  CTemplateArray m_templates;
  CQvelCommandLineInfo m_cmdInfo;
  int m_startupType = 0;
  bool m_portable = false;
  int m_languageInUse = 9;
  QString m_helpFile;
  std::unique_ptr<QTranslator> m_qtTranslator;  // Qt's own texts in the language in use

  // The unlock result waiting for the document that opens next.
  std::optional<CMasterKey> m_pendingKey;
  std::optional<CMasterKey> m_conversionKey;
  bool m_pendingReadOnly = false;

  std::unique_ptr<CMainDoc> m_doc;
  QPointer<CMainFrame> m_frame;
  std::unique_ptr<CAppDesktop> m_desktop;
  // Where SHIFT-drags of the data view drop: the text fields of m_desktop.
  std::unique_ptr<CShiftDropTarget> m_shiftDrop;
  std::unique_ptr<CSyncCommands> m_syncCommands;
  std::unique_ptr<CAppDialogs> m_dialogs;
  QTimer m_idleTimer;

  FilePromptHook m_filePromptHook;
  StartupDlgHook m_startupHook;
  int m_lastFailures = 0;
  bool m_exiting = false;
  uint64_t m_handledAutoSaveDue = 0;
};

}  // namespace quillock
