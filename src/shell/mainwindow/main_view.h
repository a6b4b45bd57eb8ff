#pragma once
// CMainView: the tree of folders and entries on the left; on the right the
// title line and the selected entry's data or the list of the selected
// folder or special node. Holds the tree operations, the navigation history
// and the compact window, and routes the commands; find and the embedded
// files are parts of their own (view_part.h).
//
// The view listens to its document: whoever changes the document (a command
// here, the compact window, an import, AutoFill), the tree, the special
// nodes and the right pane follow. Commands only change the document and
// then choose what to select.
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/main_doc_listener.h"
#include "shell/common/tree_image_list.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/navigation_history.h"

class QSplitter;
class QStackedWidget;

namespace quillock {

class CDataView;
class CDataViewTitle;
class CEntry;
class CEntryTree;
class CFolderList;
class CLockController;
class CMainDoc;
class CTemplate;
class CTheApp;
class CViewEmbeddedFiles;
class CViewFind;
class CViewPart;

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

  // --- commands -------------------------------------------------------------
  // Whether the command exists in this version (others are shown disabled).
  bool IsAvailable(int id) const;
  bool CanExecute(int id) const;
  bool IsChecked(int id) const;
  // Runs a command of the view; false when it is not the view's.
  bool Execute(int id);

  // --- operations (also called by tests) --------------------------------------
  // Inserts a new entry through the editor: empty, or shaped by a template.
  // Returns the entry or null.
  CEntry* InsertNewEntry(const CTemplate* shape = nullptr);
  CEntry* NewFolder(bool startEditing = true);
  bool DeleteSelected(bool ask = true);
  bool MoveSelected(bool up);
  void StartRename();
  // Ends a rename: trimmed; empty names are refused.
  bool ApplyRename(CEntry* entry, const QString& text);
  void CollapseTree();
  void ExpandTree();
  bool DropEntry(CEntry* dragged, CEntry* target, bool copy);
  bool DropDataObject(int32_t sourceEntryId, int32_t objectId, CEntry* target, bool copy);
  bool GoBack();
  bool GoForward();
  // Opens the editor for an entry (not a folder). True when stored.
  bool EditEntry(CEntry* entry);
  void SortSelected();
  // Define Template: a new template shaped like the selected entry.
  bool DefineTemplate();
  void ToggleCompactMode();
  void ToggleAlwaysOnTop();

  // Locking, auto-lock and the tray (the view's lock commands go there).
  CLockController* Locker() const { return m_lock.get(); }
  // Locked: the tree and the right pane are emptied; unlocked: the tree is
  // built again with the entry selected before.
  void SetLocked(bool locked);

  // The editor used for Edit Entry and new entries: returns the entry as
  // stored, null for Cancel. `folder` comes in as the folder the entry lives
  // in (or goes to) and may be changed by the editor. Tests and the dialogs
  // library replace it.
  using EntryEditor =
      std::function<CEntry*(CMainDoc& doc, CEntry* entry, CEntry** folder, QWidget* parent)>;
  void SetEntryEditor(EntryEditor editor) { m_editor = std::move(editor); }

  // --- parts, for the frame and tests ----------------------------------------
  CEntryTree* Tree() const { return m_tree; }
  CEntryTreeModel* TreeModel() const { return m_model; }
  CFolderList* FolderList() const { return m_folderList; }
  CDataView* DataView() const { return m_dataView; }
  CDataViewTitle* TitleLine() const { return m_titleLine; }
  CNavigationHistory& History() { return m_history; }
  CCompactWnd* CompactWindow() const { return m_compact; }
  CTreeImageList& Images() { return m_images; }
  bool IsFolderListShown() const;
  // The parts.
  CViewFind& Find() const { return *m_find; }
  CViewEmbeddedFiles& EmbeddedFiles() const { return *m_embeddedFiles; }

  // The window is going: pending label edits are dropped, nothing reaches
  // the document any more.
  void ShutDown();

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
  void ShowRecord(const CNavigationHistory::Record& record);
  void OnFolderRowActivated(int row);
  void OnFolderContextMenu(int row, int column, const QPoint& pos);
  void OnTreeContextMenu(const QModelIndex& index, const QPoint& pos);
  int64_t NowMs() const { return m_clock.elapsed(); }
  CEntry* EditTarget() const;
  void RestoreExpansion();
  void AfterEntryEdited(CEntry* before, CEntry* stored);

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
  QPointer<CCompactWnd> m_compact;
  CNavigationHistory m_history;
  QElapsedTimer m_clock;
  int m_rebuilding = 0;
  int m_paneBatch = 0;
  bool m_paneDirty = false;
  bool m_specialsDirty = false;
  int32_t m_selectedId = 0;
  EntryEditor m_editor;
  std::unique_ptr<CViewFind> m_find;
  std::unique_ptr<CViewEmbeddedFiles> m_embeddedFiles;
  std::unique_ptr<CLockController> m_lock;
  int32_t m_lockedSelection = 0;
  std::vector<CViewPart*> m_parts;  // asked in turn for their commands
  // The part a command belongs to, null for the view's own.
  CViewPart* PartOf(int id) const;
};

}  // namespace quillock
