#pragma once
// CMainView: the tree of folders and entries on the left; on the right the
// title line and the selected entry's data or the list of the selected
// folder or special node. Holds the tree operations, the navigation history
// and the compact window.
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/common/tree_image_list.h"
#include "shell/mainwindow/compact_wnd.h"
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
class CAutoFillEditorHooks;
class CEntry;
class CEntryTree;
class CTemporaryFileList;
class CFolderList;
class CDataView;
class CDataViewTitle;
class CEmbeddedFile;
class CFindData;
class CMainDoc;
class CTemplate;
class CTheApp;

class CMainView : public QWidget {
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

  // --- commands -------------------------------------------------------------
  // Whether the command exists in this version (others are shown disabled).
  static bool IsAvailable(int id);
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
  // Embedded files: the files chosen in the list of the "Embedded Files"
  // node; embedding files (a file dialog when none are given); deleting the
  // chosen ones.
  std::vector<CEmbeddedFile*> ChosenEmbeddedFiles() const;
  bool EmbedFiles(const QStringList& paths);
  bool DeleteChosenEmbeddedFiles();
  bool TypeAheadSearch(const QString& text);
  // Find: the dialog; Find Next / Find Previous with the working search
  // (the dialog when it has no text yet). True when an entry was selected.
  void OpenFindDialog();
  bool FindNext(bool previous);
  // Marks the data object of the search's last match in the data view.
  void ShowSearchMatch();
  // "Edit search options..." of a search folder; a changed text renames it.
  bool EditSearchOptions();
  CFindData& WorkingSearch() { return *m_search; }
  void ToggleCompactMode();
  void ToggleAlwaysOnTop();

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

  // The window is going: pending label edits are dropped, nothing reaches
  // the document any more.
  void ShutDown();

  // AutoFill over the application's desktop: the monitor with its dialogs
  // (a collaborator of the view) and the AutoFill page of the entry editor.
  void InstallAutoFill(platform::Desktop& desktop, platform::Keyboard& keyboard,
                       CTemporaryFileList* temporaryFiles);
  CAutoFillController* AutoFill() const { return m_autoFill.get(); }

  // Saves the splitter position to the position file.
  void SavePositions();

 signals:
  // Selection, document or history changed: the frame updates title and commands.
  void stateChanged();
  // The view asks the frame to run a command (links, context menus).
  void commandRequested(int id);

 private:
  void OnCurrentChanged();
  void ShowSelection(bool addHistory);
  void ShowFolderList(CEntry* folder);
  void ShowSpecialList(int kind);
  void ShowRecord(const CNavigationHistory::Record& record);
  void OnFolderRowActivated(int row);
  void OnFolderContextMenu(int row, int column, const QPoint& pos);
  void OnTreeContextMenu(const QModelIndex& index, const QPoint& pos);
  bool ReadOnly() const;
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
  int32_t m_selectedId = 0;
  EntryEditor m_editor;
  std::unique_ptr<CFindData> m_search;  // plain texts, no key object
  QStringList m_recentSearches;
  bool RunFindOutcome(int outcome);
  std::unique_ptr<CAutoFillController> m_autoFill;
  std::unique_ptr<CAutoFillEditorHooks> m_autoFillHooks;
};

}  // namespace quillock
