#pragma once
// CMainView: the tree of folders and entries on the left; on the right the
// title line and the selected entry's data or the list of the selected
// folder or special node. Holds the selection and the navigation history;
// everything with commands is a part of its own (view_part.h): tree editing,
// navigation, compact mode, find, the embedded files, printing, the tools,
// the tips, quick access, the lock and AutoFill. Its list of parts joins the
// frame's list of command handlers.
//
// The view listens to its document: whoever changes the document (a command
// here, the compact window, an import, AutoFill), the tree, the special
// nodes and the right pane follow. Commands only change the document and
// then choose what to select.
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "model/main_doc_listener.h"
#include "shell/common/tree_image_list.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/navigation_history.h"

class QSplitter;
class QStackedWidget;

namespace quillock {

namespace platform {
class Desktop;
class Keyboard;
}  // namespace platform

class CAutoFillController;
class CCompactWnd;
class CDataView;
class CDataViewTitle;
class CEntry;
class CEntryTree;
class CTemporaryFileList;
class CFolderList;
class CLockController;
class CMainDoc;
class CTemplate;
class CTheApp;
class CViewEmbeddedFiles;
class CViewFind;
class CViewAutoFill;
class CViewCompact;
class CViewContextMenus;
class CViewNavigation;
class CViewTools;
class CViewTreeEdit;
class CViewPart;
class CViewPrinting;
class CViewTips;
class CViewQuickAccess;

class CMainView : public QWidget, private IMainDocListener {
  Q_OBJECT
 public:
  explicit CMainView(CTheApp* app, QWidget* parent = nullptr);
  ~CMainView() override;

  void SetDocument(CMainDoc* doc);
  CMainDoc* Document() const { return m_doc; }

  // --- tree and selection ---------------------------------------------------
  // Refills the tree and selects the entry with that identifier (0: the root).
  void RebuildTree(int32_t selectId);
  bool SelectEntryById(int32_t id);
  bool SelectSpecial(int kind);
  // The special nodes for the document as it is now.
  std::vector<CEntryTreeModel::Special> ComputeSpecials() const;
  void UpdateSpecialNodes();
  // Shows the selection again on the right.
  void RefreshRightPane();

  CEntry* SelectedEntry() const;  // entry or folder; null for special nodes
  int SelectedKind() const;       // kNodeEntry or a special node kind; -1: none
  int32_t SelectedId() const { return m_selectedId; }

  // The document is shown read-only (or none is open): nothing may change it.
  bool IsReadOnly() const;

  // Locking, auto-lock and the tray (the view's lock commands go there).
  CLockController* Locker() const { return m_lock.get(); }
  // Locked: the tree and the right pane are emptied; unlocked: the tree is
  // built again with the entry selected before.
  void SetLocked(bool locked);

  // --- parts, for the frame and tests ----------------------------------------
  CEntryTree* Tree() const { return m_tree; }
  CEntryTreeModel* TreeModel() const { return m_model; }
  CFolderList* FolderList() const { return m_folderList; }
  CDataView* DataView() const { return m_dataView; }
  CDataViewTitle* TitleLine() const { return m_titleLine; }
  CNavigationHistory& History() { return m_history; }
  // The compact window; null in normal mode.
  CCompactWnd* CompactWindow() const;
  CTreeImageList& Images() { return m_images; }
  bool IsFolderListShown() const;
  // The parts; Parts() lists those that are command handlers.
  const std::vector<CViewPart*>& Parts() const { return m_parts; }
  CViewTreeEdit& TreeEdit() const { return *m_treeEdit; }
  CViewNavigation& Navigation() const { return *m_navigation; }
  CViewCompact& Compact() const { return *m_compact; }
  CViewFind& Find() const { return *m_find; }
  CViewEmbeddedFiles& EmbeddedFiles() const { return *m_embeddedFiles; }
  CViewPrinting& Printing() const { return *m_printing; }
  CViewTips& Tips() const { return *m_tips; }
  CViewQuickAccess& QuickAccess() const { return *m_quickAccess; }

  // The window is going: pending label edits are dropped, nothing reaches
  // the document any more.
  void ShutDown();

  // AutoFill over the application's desktop: the monitor with its dialogs
  // (a collaborator of the view) and the AutoFill page of the entry editor.
  void InstallAutoFill(platform::Desktop& desktop, platform::Keyboard& keyboard,
                       CTemporaryFileList* temporaryFiles);
  CAutoFillController* AutoFill() const;

  // Saves the splitter position to the position file.
  void SavePositions();

  // While one lives, the updates the document's changes call for wait for
  // its end: a command that changes several things and selects afterwards
  // shows the right pane once.
  class CPaneBatch {
   public:
    explicit CPaneBatch(CMainView& view) : m_view(view) { ++m_view.m_paneBatch; }
    ~CPaneBatch() {
      if (--m_view.m_paneBatch == 0) m_view.FlushPending();
    }
    CPaneBatch(const CPaneBatch&) = delete;
    CPaneBatch& operator=(const CPaneBatch&) = delete;

   private:
    CMainView& m_view;
  };

 signals:
  // Selection, document or history changed: the frame updates title and commands.
  void stateChanged();
  // The view asks the frame to run a command (links, context menus).
  void commandRequested(int id);

 private:
  // IMainDocListener
  void OnEntryInserted(CEntry& entry) override;
  void OnEntryRemoved(CEntry& parent, CEntry& entry, int row) override;
  void OnEntryMoved(CEntry& entry, CEntry& oldParent, int row) override;
  void OnEntryReplaced(CEntry& old, CEntry& now) override;
  void OnEntryRenamed(CEntry& entry) override;
  void OnDataObjectsChanged(CEntry& entry) override;
  void OnTreeReplaced() override;
  void OnPartChanged(CDocPart part) override;
  void OnDocumentClosed(CMainDoc& doc) override;
  // After a change: the special nodes again, and the right pane when it may
  // show `changed` (null: whatever it shows); now or at the batch's end.
  void ContentsChanged(const CEntry* changed);
  void FlushPending();
  // Whether the right pane may show something of `entry`.
  bool PaneShows(const CEntry& entry) const;
  // Opens the folders of a placed subtree that were open, and its parent
  // when that is marked open.
  void ExpandAsStored(CEntry& entry);

  void OnCurrentChanged();
  void ShowSelection(bool addHistory);
  void ShowFolderList(CEntry* folder);
  void ShowSpecialList(int kind);
  void OnFolderRowActivated(int row);
  int64_t NowMs() const { return m_clock.elapsed(); }
  void RestoreExpansion();

  CTheApp* m_app = nullptr;
  CMainDoc* m_doc = nullptr;
  CTreeImageList m_images;
  CEntryTreeModel* m_model = nullptr;
  CEntryTree* m_tree = nullptr;
  QSplitter* m_splitter = nullptr;
  CDataViewTitle* m_titleLine = nullptr;
  QStackedWidget* m_stack = nullptr;
  CDataView* m_dataView = nullptr;
  CFolderList* m_folderList = nullptr;
  CNavigationHistory m_history;
  QElapsedTimer m_clock;
  int m_rebuilding = 0;
  int m_paneBatch = 0;
  bool m_paneDirty = false;
  bool m_specialsDirty = false;
  int32_t m_selectedId = 0;
  std::unique_ptr<CViewTreeEdit> m_treeEdit;
  std::unique_ptr<CViewNavigation> m_navigation;
  std::unique_ptr<CViewCompact> m_compact;
  std::unique_ptr<CViewContextMenus> m_menus;
  std::unique_ptr<CViewFind> m_find;
  std::unique_ptr<CViewEmbeddedFiles> m_embeddedFiles;
  std::unique_ptr<CViewPrinting> m_printing;
  std::unique_ptr<CViewTips> m_tips;
  std::unique_ptr<CViewQuickAccess> m_quickAccess;
  std::unique_ptr<CViewTools> m_tools;
  std::unique_ptr<CLockController> m_lock;
  int32_t m_lockedSelection = 0;
  std::unique_ptr<CViewAutoFill> m_autoFill;
  std::vector<CViewPart*> m_parts;  // the command handlers among the parts
};

}  // namespace quillock
