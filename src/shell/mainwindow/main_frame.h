#pragma once
// CMainFrame: the main window: menus, toolbar, status bar and title around
// the main view. Every command goes to the one handler of it on the list of
// command handlers (command_handler.h): the application's and the view's
// parts.
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <vector>

#include "model/main_doc_listener.h"

class QAction;
class QMenu;
class QToolBar;

namespace quillock {

class ICommandHandler;
class CInterchangeCommands;
class CMainDoc;
class CMainView;
class CTheApp;

// The title follows the document's modified flag, which it listens to.
class CMainFrame : public QMainWindow, private IMainDocListener {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 250;
  static constexpr int kMinHeight = 200;

  explicit CMainFrame(CTheApp* app, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CMainView* View() const { return m_view; }
  CInterchangeCommands* Interchange() const { return m_interchange; }
  void SetDocument(CMainDoc* doc);

  // The action of a command (every command of the table has one).
  QAction* Action(int id) const { return m_actions.value(id); }
  // Runs a command (menus, keys, toolbar, posted commands) when the lock
  // allows it and its handler says it can run now.
  void OnCommand(int id);
  // Every handler of commands, asked in turn: import and export, the
  // application, synchronisation, the small dialogs, then the view's parts.
  std::vector<ICommandHandler*> CommandHandlers() const;
  // The handler of a command; null when nothing carries it out.
  ICommandHandler* HandlerOf(int id) const;
  // Re-evaluates enabled and checked states of every command.
  void UpdateCommandStates();
  void UpdateTitle();
  // The document's title: its file name, "Untitled" for a new file.
  QString DocumentTitle() const;
  void RebuildRecentFilesMenu();
  // Fills a "New" menu (templates, "&Empty entry...", "&Folder").
  void FillNewMenu(QMenu* menu);
  // Puts the quick access items into a menu before `before` (null: at the
  // end); the menu owns them.
  void AddQuickAccessItems(QMenu* menu, QAction* before = nullptr);
  // Makes the template commands 9000 + n and the toolbar buttons of the
  // first 8 templates again (after start and after the Options dialog).
  void RebuildTemplateCommands();
  void ApplyAlwaysOnTop();
  // Commands present in the menus that this version cannot run yet.
  QList<int> UnavailableCommands() const;
  // True for a command of the table that nothing carries out yet: it stays
  // enabled and tells the user so when chosen.
  bool IsUnbuilt(int id) const;

  QList<QAction*> CompactToolbarActions() const;
  QList<QAction*> CompactKeyActions() const;

  // Exit has decided: the next close is not asked about again.
  void PrepareToClose() { m_closing = true; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // IMainDocListener
  void OnModifiedChanged(bool modified) override;
  void OnDocumentClosed(CMainDoc& doc) override;

  void CreateActions();
  void CreateMenus();
  void CreateToolBar();

  CTheApp* m_app;
  CMainView* m_view = nullptr;
  CInterchangeCommands* m_interchange = nullptr;
  CMainDoc* m_doc = nullptr;
  QHash<int, QAction*> m_actions;
  QList<QAction*> m_recentActions;
  QList<QAction*> m_templateActions;
  QAction* m_templateButtonsEnd = nullptr;
  QMenu* m_fileMenu = nullptr;
  QAction* m_recentSeparator = nullptr;
  QAction* m_recentPlaceholder = nullptr;
  QMenu* m_quickAccessMenu = nullptr;
  QMenu* m_extrasMenu = nullptr;
  QToolBar* m_toolbar = nullptr;
  bool m_closing = false;
};

}  // namespace quillock
