/*
 * Builds the main view and keeps it in step with its document: a tree of entries and special nodes
 * on the left, and on the right a title line above a stack that shows either an entry's data or a
 * list. The constructor creates the command parts and routes signals from the tree, folder list,
 * title line and data view to them. Each document notification first updates the tree model, then
 * marks the special nodes and the right pane dirty. FlushPending applies those marks at once, or
 * when the last CPaneBatch ends. The m_rebuilding counter mutes OnCurrentChanged while the code
 * changes the model or selection itself, so ShowSelection then runs once, explicitly.
 */
#include "shell/mainwindow/main_view.h"

#include <QDateTime>
#include <QLocale>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "autofill/window_owner_check.h"
#include "framework/format.h"
#include "model/entry.h"
#include "model/find.h"
#include "model/main_doc.h"
#include "model/records/autofill_log.h"
#include "model/records/find_data.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/autofill/view_autofill.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"
#include "shell/lock/lock_controller.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/view_compact.h"
#include "shell/mainwindow/view_context_menus.h"
#include "shell/mainwindow/view_embedded_files.h"
#include "shell/mainwindow/view_find.h"
#include "shell/mainwindow/view_navigation.h"
#include "shell/mainwindow/view_tools.h"
#include "shell/mainwindow/view_tree_edit.h"
#include "shell/printing/view_printing.h"
#include "shell/quickaccess/view_quick_access.h"
#include "shell/tips/tip_pane.h"
#include "shell/tips/view_tips.h"

namespace quillock {
namespace {

// Gives the entry's path as a QString; it is the first column of every entry row in the special
// lists.
QString Path(const CEntry& entry) {
  return ToQString(entry.GetPath().view());
}

// Column headers come from one resource string split at tabs, so a text with two tabs gives three
// headers.
QStringList Headers(uint32_t id) {
  return LoadQString(id).split(QLatin1Char('\t'));
}

// True when any data object of the entry is a message. ComputeSpecials and ShowSpecialList both
// use this test, so the sync-conflicts node and its list agree.
bool HasSyncMessage(const CEntry& entry) {
  for (const auto& object : entry.GetDataObjects()) {
    if (object->GetKind() == kKindMessage) return true;
  }
  return false;
}

}  // namespace

// The clock starts first because NowMs, which stamps every history entry, reads its elapsed time.
CMainView::CMainView(CTheApp* app, QWidget* parent) : QWidget(parent), m_app(app) {
  m_clock.start();
  m_treeEdit = std::make_unique<CViewTreeEdit>(*this, *app);
  m_navigation = std::make_unique<CViewNavigation>(*this);
  m_compact = std::make_unique<CViewCompact>(*this, *app);
  m_menus = std::make_unique<CViewContextMenus>(*this);
  m_find = std::make_unique<CViewFind>(*this);
  m_embeddedFiles = std::make_unique<CViewEmbeddedFiles>(*this);
  m_tools = std::make_unique<CViewTools>(*this);
  m_lock = std::make_unique<CLockController>(*this, *app);
  m_printing = std::make_unique<CViewPrinting>(*this);
  m_quickAccess = std::make_unique<CViewQuickAccess>(*this);
  // Handlers are asked in this order. The context menu part is not in the list. Tips join after
  // its pane is placed, and AutoFill joins in InstallAutoFill.
  m_parts = {m_treeEdit.get(), m_navigation.get(),    m_compact.get(),
             m_find.get(),     m_embeddedFiles.get(), m_tools.get(),
             m_lock.get(),     m_printing.get(),      m_quickAccess.get()};

  // The view is the model's Qt parent. The tree model and the folder list model share one image
  // list.
  m_model = new CEntryTreeModel(this);
  m_model->SetImageList(&m_images);
  m_tree = new CEntryTree;
  m_tree->SetTreeModel(m_model);
  // Type-ahead in the tree asks the find part for the match.
  m_tree->SetTypeAheadSearch([this](const QString& text) { return m_find->TypeAheadSearch(text); });

  m_titleLine = new CDataViewTitle;
  m_dataView = new CDataView;
  m_folderList = new CFolderList;
  m_folderList->Model()->SetImageList(&m_images);
  // The stack holds only the data view and the folder list; IsFolderListShown tells which is
  // current.
  m_stack = new QStackedWidget;
  m_stack->addWidget(m_dataView);
  m_stack->addWidget(m_folderList);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  rightLayout->addWidget(m_titleLine);
  rightLayout->addWidget(m_stack, 1);
  m_tips = std::make_unique<CViewTips>(*this, *app);
  // The tips pane may be null; then nothing is laid out, but the tips part still handles commands.
  if (m_tips->Pane()) rightLayout->addWidget(m_tips->Pane());
  m_parts.push_back(m_tips.get());

  m_splitter = new QSplitter(Qt::Horizontal);
  m_splitter->addWidget(m_tree);
  m_splitter->addWidget(right);
  // On resize the tree keeps its width and the right side takes the change.
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  // A stored list is used only when it has exactly two sizes; a list of three, or none, gives 220
  // and 480.
  const QList<int> sizes = settings::ReadNumberList(QStringLiteral("MainSplitter"));
  m_splitter->setSizes(sizes.size() == 2 ? sizes : QList<int>{220, 480});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_splitter);

  // Tree navigation reaches ShowSelection through OnCurrentChanged, which does nothing while
  // m_rebuilding is raised.
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &CMainView::OnCurrentChanged);
  // Selecting rows in the folder list only lets the frame re-evaluate commands; the right pane is
  // not redrawn.
  connect(m_folderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit stateChanged(); });
  // These lambdas call the tree-editing part directly. It is a member and lives as long as the
  // view.
  CViewTreeEdit* edit = m_treeEdit.get();
  connect(m_model, &CEntryTreeModel::renameRequested, this,
          [edit](CEntry* entry, const QString& text) { edit->ApplyRename(entry, text); });
  connect(m_tree, &CEntryTree::entryDropped, this,
          [edit](CEntry* dragged, CEntry* target, bool copy) {
            edit->DropEntry(dragged, target, copy);
          });
  connect(m_tree, &CEntryTree::dataObjectDropped, this,
          [edit](int32_t sourceId, int32_t objectId, CEntry* target, bool copy) {
            edit->DropDataObject(sourceId, objectId, target, copy);
          });
  connect(m_tree, &CEntryTree::filesDropped, this,
          [this](const QStringList& paths) { m_embeddedFiles->EmbedFiles(paths); });
  connect(m_tree, &CEntryTree::entryDoubleClicked, this,
          [edit](CEntry* entry) { edit->EditEntry(entry); });
  connect(
      m_tree, &CEntryTree::contextMenuRequested, this,
      [this](const QModelIndex& index, const QPoint& pos) { m_menus->ShowTreeMenu(index, pos); });
  connect(m_folderList, &CFolderList::rowActivated, this, &CMainView::OnFolderRowActivated);
  connect(m_folderList, &CFolderList::contextMenuRequested, this,
          [this](int row, int column, const QPoint& pos) {
            m_menus->ShowFolderListMenu(row, column, pos);
          });
  // A double click on the last item of the path edits the selection only when it is an entry, not
  // a folder.
  connect(m_titleLine, &CDataViewTitle::lastItemDoubleClicked, this, [this] {
    CEntry* e = SelectedEntry();
    if (e && !e->IsFolder()) m_treeEdit->EditEntry(e);
  });
  connect(m_titleLine, &CDataViewTitle::linkClicked, this,
          [this](int32_t id) { SelectEntryById(id); });
  connect(m_titleLine, &CDataViewTitle::clicked, this, [this] { m_dataView->setFocus(); });
  connect(m_dataView, &CDataView::selectEntryRequested, this,
          [this](int32_t id) { SelectEntryById(id); });
  // Ignored without a document or when no entry has the identifier.
  connect(m_dataView, &CDataView::editEntryRequested, this, [this](int32_t id) {
    if (CEntry* e = m_doc ? m_doc->FindEntryById(id) : nullptr) m_treeEdit->EditEntry(e);
  });
  // Forwards one signal to another, so links in the data view run commands through the frame.
  connect(m_dataView, &CDataView::commandRequested, this, &CMainView::commandRequested);
}

// Clears the part list, then destroys AutoFill, stops listening and destroys the compact part,
// before the other members go in reverse declaration order.
CMainView::~CMainView() {
  m_parts.clear();
  m_autoFill.reset();
  if (m_doc) m_doc->RemoveListener(this);
  m_compact.reset();
}

void CMainView::InstallAutoFill(platform::Desktop& desktop, platform::Keyboard& keyboard,
                                CTemporaryFileList* temporaryFiles) {
  // A second install replaces the first. Its pointer leaves m_parts before it is destroyed, so the
  // list holds no dangling handler.
  if (m_autoFill) std::erase(m_parts, m_autoFill.get());
  m_autoFill =
      std::make_unique<CViewAutoFill>(*this, m_app->Options(), desktop, keyboard, temporaryFiles);
  // It starts with the current document; SetDocument passes later ones on.
  m_autoFill->SetDocument(m_doc);
  m_parts.push_back(m_autoFill.get());
}

CCompactWnd* CMainView::CompactWindow() const {
  return m_compact->Window();
}

CAutoFillController* CMainView::AutoFill() const {
  // Null until InstallAutoFill has run.
  return m_autoFill ? &m_autoFill->Controller() : nullptr;
}

// Detaches AutoFill and stops listening. Cuts the model, tree and selection signals, so renames,
// drops and selection changes no longer act. The folder list, title line and data view stay
// connected.
void CMainView::ShutDown() {
  if (m_autoFill) m_autoFill->SetDocument(nullptr);
  disconnect(m_model, nullptr, this, nullptr);
  disconnect(m_tree, nullptr, this, nullptr);
  disconnect(m_tree->selectionModel(), nullptr, this, nullptr);
  if (m_doc) m_doc->RemoveListener(this);
  m_doc = nullptr;
}

void CMainView::SavePositions() {
  settings::SaveNumberList(QStringLiteral("MainSplitter"), m_splitter->sizes());
}

// Switches listening to the new document and clears the history. With the selection reset to 0,
// RebuildTree selects the root. The lock controller hears of the change last, after the tree is
// built.
void CMainView::SetDocument(CMainDoc* doc) {
  if (m_doc) m_doc->RemoveListener(this);
  m_doc = doc;
  if (m_doc) m_doc->AddListener(this);
  if (m_autoFill) m_autoFill->SetDocument(doc);
  m_history.Clear();
  m_selectedId = 0;
  RebuildTree(0);
  m_tree->setFocus();
  m_lock->DocumentChanged();
}

// Locking remembers the selected identifier and empties the tree with the counter raised, so the
// emptied selection triggers no ShowSelection. Unlocking rebuilds with that identifier; if the
// entry is gone, RebuildTree selects the root.
void CMainView::SetLocked(bool locked) {
  if (locked) {
    m_lockedSelection = m_selectedId;
    ++m_rebuilding;
    m_model->Reset(nullptr, {}, true);
    --m_rebuilding;
    m_titleLine->Clear();
    m_dataView->ShowEntry(nullptr, nullptr, false);
    m_stack->setCurrentWidget(m_dataView);
    m_folderList->Model()->Clear();
    if (CCompactWnd* compact = CompactWindow()) compact->ShowEntry(nullptr, nullptr);
  } else {
    RebuildTree(m_lockedSelection);
  }
  emit stateChanged();
}

// Read-only when there is no document, when it is read-only, or when it is a placeholder.
bool CMainView::IsReadOnly() const {
  return !m_doc || m_doc->IsReadOnly() || m_doc->IsPlaceholder();
}

// --- what the document tells ---------------------------------------------------

void CMainView::OnEntryInserted(CEntry& entry) {
  // The counter covers the model update and the expansion, so any move of the tree's current item
  // runs no ShowSelection. The pane is refreshed only when it shows something of the new entry.
  ++m_rebuilding;
  m_model->EntryInserted(&entry);
  ExpandAsStored(entry);
  --m_rebuilding;
  ContentsChanged(&entry);
}

// A null change marks the pane dirty whatever it shows.
void CMainView::OnEntryRemoved(CEntry&, CEntry& entry, int) {
  // The tree moves its current item off a removed one by itself.
  ++m_rebuilding;
  m_model->EntryRemoved(&entry);
  --m_rebuilding;
  ContentsChanged(nullptr);
}

void CMainView::OnEntryMoved(CEntry& entry, CEntry&, int) {
  ++m_rebuilding;
  m_model->EntryMoved(&entry);
  ExpandAsStored(entry);
  --m_rebuilding;
  ContentsChanged(nullptr);
}

// Replacing an entry updates the model without raising the counter, then always marks the pane
// dirty.
void CMainView::OnEntryReplaced(CEntry& old, CEntry& now) {
  m_model->EntryReplaced(&old, &now);
  ContentsChanged(nullptr);
}

void CMainView::OnEntryRenamed(CEntry& entry) {
  m_model->EntryChanged(&entry);
  ContentsChanged(&entry);
}

void CMainView::OnDataObjectsChanged(CEntry& entry) {
  entry.SetImageIndex(-1);  // the symbol may have changed
  m_model->EntryChanged(&entry);
  ContentsChanged(&entry);
}

// RebuildTree already redraws the special nodes and the pane, so the pending marks are dropped
// rather than flushed again.
void CMainView::OnTreeReplaced() {
  RebuildTree(m_selectedId);
  m_specialsDirty = false;
  m_paneDirty = false;
}

// Only these four document parts affect the view; others are ignored. A selected kind above
// kNodeEntry means a special node, whose list may have changed.
void CMainView::OnPartChanged(CDocPart part) {
  switch (part) {
    case CDocPart::EmbeddedFiles:
    case CDocPart::SearchResult:
    case CDocPart::SavedSearches:
    case CDocPart::AutoFillLog:
      // Their special nodes come and go; their lists show under them.
      m_specialsDirty = true;
      if (SelectedKind() > kNodeEntry) m_paneDirty = true;
      if (m_paneBatch == 0) FlushPending();
      break;
    default:
      break;
  }
}

// The closed document is dropped without RemoveListener, and the tree and pane are emptied.
void CMainView::OnDocumentClosed(CMainDoc&) {
  m_doc = nullptr;
  RebuildTree(0);
}

// Inside a batch (m_paneBatch 1) only the marks are set; the CPaneBatch destructor flushes when
// the count returns to 0.
void CMainView::ContentsChanged(const CEntry* changed) {
  m_specialsDirty = true;
  if (!changed || PaneShows(*changed)) m_paneDirty = true;
  if (m_paneBatch == 0) FlushPending();
}

// Emits stateChanged exactly once either way, because ShowSelection ends with that signal.
void CMainView::FlushPending() {
  if (m_specialsDirty) {
    m_specialsDirty = false;
    const QModelIndex before = m_tree->currentIndex();
    UpdateSpecialNodes();
    // A special node on show may have gone.
    if (m_tree->currentIndex() != before) m_paneDirty = true;
  }
  if (m_paneDirty)
    RefreshRightPane();  // clears the flag
  else
    emit stateChanged();
}

// Errs toward yes: a special list, the shown entry or one of its ancestors, a search folder's
// matches, a folder's direct child, or any entry at all when the shown one holds a reference.
bool CMainView::PaneShows(const CEntry& entry) const {
  if (SelectedKind() > kNodeEntry) return true;  // the lists of the special nodes
  const CEntry* shown = SelectedEntry();
  if (!shown) return false;
  if (shown == &entry || entry.IsAncestorOf(shown)) return true;  // its data, its path
  if (shown->IsFolder())  // its list of children, or of matches
    return shown->IsSearchFolder() || entry.GetParent() == shown;
  // References show data of other entries.
  for (const auto& object : shown->GetDataObjects()) {
    if (object->GetKind() == kKindReference) return true;
  }
  return false;
}

// The parent is opened first so the placed node becomes visible. Then every folder met by
// GetNextInTree(&entry) that is marked open and has a child is opened too.
void CMainView::ExpandAsStored(CEntry& entry) {
  CEntry* parent = entry.GetParent();
  if (parent && parent->IsExpanded()) m_tree->expand(m_model->IndexOf(parent));
  for (CEntry* e = &entry; e; e = e->GetNextInTree(&entry)) {
    if (e->IsFolder() && e->IsExpanded() && e->GetFirstChild()) m_tree->expand(m_model->IndexOf(e));
  }
}

// --- tree -----------------------------------------------------------------------

std::vector<CEntryTreeModel::Special> CMainView::ComputeSpecials() const {
  // Nodes are pushed in this order, each only when the document has something for it. Expiry
  // counts entries, not folders, below the root. Days 0 or fewer count as expired and 1 to 7 as
  // expiring, so 3 days is expiring and 0 is expired.
  std::vector<CEntryTreeModel::Special> specials;
  if (!m_doc || !m_doc->GetRoot()) return specials;
  bool expired = false, expiring = false, conflicts = false;
  const FileTime now = NowFileTime();
  for (const CEntry* e = m_doc->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
    if (e->IsFolder()) continue;
    if (e->GetExpiryDate() != 0) {
      const int32_t days = e->DaysUntilExpiry(now);
      if (days <= 0)
        expired = true;
      else if (days <= 7)
        expiring = true;
    }
    // One conflicting entry is enough, so the test stops once one is found.
    if (!conflicts && HasSyncMessage(*e)) conflicts = true;
  }
  if (expired) specials.push_back({kNodeExpired, LoadQString(3002)});
  if (expiring) specials.push_back({kNodeExpiring, LoadQString(3003)});
  if (!m_doc->GetEmbeddedFiles().empty())
    specials.push_back({kNodeEmbeddedFiles, LoadQString(3001)});
  if (conflicts) specials.push_back({kNodeSyncConflicts, LoadQString(20258)});
  if (!m_doc->GetAutoFillLog().empty()) specials.push_back({kNodeAutoFill, LoadQString(20260)});
  if (const CFindData* search = CViewFind::StoredSearch(m_doc))
    specials.push_back({kNodeFind, CViewFind::ResultTitle(*search)});
  return specials;
}

void CMainView::UpdateSpecialNodes() {
  ++m_rebuilding;
  m_model->SetSpecials(ComputeSpecials());
  --m_rebuilding;
}

// The root is always opened. Every folder marked open with a child is expanded; one under a closed
// parent stays hidden but keeps its state.
void CMainView::RestoreExpansion() {
  CEntry* root = m_model->Root();
  if (!root) return;
  m_tree->expand(m_model->IndexOf(root));
  for (CEntry* e = root->GetFirstChild(); e; e = e->GetNextInTree()) {
    if (e->IsFolder() && e->IsExpanded() && e->GetFirstChild()) {
      // Only folders whose parents are open are visible; the others keep their state.
      m_tree->expand(m_model->IndexOf(e));
    }
  }
}

// An identifier of 0 or an unknown one selects the root; with no document nothing is selected. The
// selection is set under the counter, so ShowSelection runs here once, without adding history a
// second time.
void CMainView::RebuildTree(int32_t selectId) {
  ++m_rebuilding;
  m_model->Reset(m_doc ? m_doc->GetRoot() : nullptr, ComputeSpecials(), IsReadOnly());
  RestoreExpansion();
  --m_rebuilding;
  CEntry* select = nullptr;
  if (m_doc && m_doc->GetRoot()) {
    select = selectId == 0 ? m_doc->GetRoot() : m_doc->FindEntryById(selectId);
    if (!select) select = m_doc->GetRoot();
  }
  if (select) {
    m_history.Add(CNavigationHistory::kEntry, select->GetId(), true, NowMs());
    const QModelIndex index = m_model->IndexOf(select);
    ++m_rebuilding;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    --m_rebuilding;
  }
  ShowSelection(false);
}

// Returns false without a document, for an unknown identifier, or when the model has no index for
// the entry. Setting the index normally reaches ShowSelection through currentChanged, which
// updates m_selectedId. The explicit call runs only when that did not happen, for example while
// the counter is raised.
bool CMainView::SelectEntryById(int32_t id) {
  if (!m_doc) return false;
  CEntry* entry = id == 0 ? m_doc->GetRoot() : m_doc->FindEntryById(id);
  if (!entry) return false;
  const QModelIndex index = m_model->IndexOf(entry);
  if (!index.isValid()) return false;
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index);
  if (m_tree->currentIndex() == index && m_selectedId != entry->GetId()) ShowSelection(true);
  return true;
}

// Shows nothing itself; the currentChanged signal draws the list. Returns false when that node is
// absent.
bool CMainView::SelectSpecial(int kind) {
  const QModelIndex index = m_model->IndexOfSpecial(kind);
  if (!index.isValid()) return false;
  m_tree->setCurrentIndex(index);
  return true;
}

CEntry* CMainView::SelectedEntry() const {
  return m_model->EntryAt(m_tree->currentIndex());
}

int CMainView::SelectedKind() const {
  return m_model->KindAt(m_tree->currentIndex());
}

void CMainView::OnCurrentChanged() {
  if (m_rebuilding) return;
  ShowSelection(true);
}

// An entry, or a non-search folder with no children, shows in the data view. A search folder lists
// its matches, and other folders list their children. Only entries, not folders, add history here;
// special nodes add theirs as kSpecialNode. With nothing selected, the pane is cleared.
void CMainView::ShowSelection(bool addHistory) {
  m_paneDirty = false;
  CEntry* entry = SelectedEntry();
  const int kind = SelectedKind();
  m_selectedId = entry ? entry->GetId() : 0;
  if (entry) {
    m_titleLine->SetPath(entry);
    if (!entry->IsFolder() || (!entry->IsSearchFolder() && !entry->GetFirstChild())) {
      // An entry, or an empty folder with its message and links.
      m_dataView->ShowEntry(m_doc, entry, false);
      m_stack->setCurrentWidget(m_dataView);
      m_folderList->Model()->Clear();
      if (addHistory && !entry->IsFolder())
        m_history.Add(CNavigationHistory::kEntry, entry->GetId(), false, NowMs());
    } else if (entry->IsSearchFolder()) {
      // A search folder lists the entries that match its search.
      m_folderList->Model()->ShowFolder(entry, FindAll(*entry->GetSearch(), m_doc->GetRoot()));
      m_folderList->ApplyColumnWidths();
      m_stack->setCurrentWidget(m_folderList);
    } else {
      ShowFolderList(entry);
    }
    if (CCompactWnd* compact = CompactWindow()) compact->ShowEntry(m_doc, entry);
  } else if (kind > 0) {
    ShowSpecialList(kind);
    if (addHistory) m_history.Add(CNavigationHistory::kSpecialNode, kind, true, NowMs());
  } else {
    m_titleLine->Clear();
    m_dataView->ShowEntry(m_doc, nullptr, false);
    m_stack->setCurrentWidget(m_dataView);
    m_folderList->Model()->Clear();
  }
  emit stateChanged();
}

// Redraws without adding history and under the counter, so widget changes do not redraw it again.
void CMainView::RefreshRightPane() {
  ++m_rebuilding;
  ShowSelection(false);
  --m_rebuilding;
}

// Lists direct children only, in sibling order.
void CMainView::ShowFolderList(CEntry* folder) {
  std::vector<CEntry*> children;
  for (CEntry* c = folder->GetFirstChild(); c; c = c->GetNextSibling()) children.push_back(c);
  m_folderList->Model()->ShowFolder(folder, children);
  m_folderList->ApplyColumnWidths();
  m_stack->setCurrentWidget(m_folderList);
}

// Builds headers, rows and a label for the special node, then shows them in the folder list. The
// title line takes the node's icon from the tree model.
void CMainView::ShowSpecialList(int kind) {
  std::vector<CFolderListModel::Row> rows;
  QStringList headers;
  const FileTime now = NowFileTime();
  QString label;
  switch (kind) {
    case kNodeExpired:
    case kNodeExpiring:
      headers = Headers(kind == kNodeExpired ? 20112 : 20113);
      label = LoadQString(kind == kNodeExpired ? 20108 : 20109);
      for (CEntry* e = m_doc->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
        if (e->IsFolder() || e->GetExpiryDate() == 0) continue;
        const int32_t days = e->DaysUntilExpiry(now);
        // Expired rows show -days, so 3 days past gives 3 and expiry today gives 0. Expiring rows
        // use the same 1-to-7 window as ComputeSpecials.
        if (kind == kNodeExpired && days <= 0)
          rows.push_back({e, 0, {Path(*e), ToQString(FormCount(20110, -days))}});
        else if (kind == kNodeExpiring && days >= 1 && days <= 7)
          rows.push_back({e, 0, {Path(*e), ToQString(FormCount(20111, days))}});
      }
      break;
    case kNodeEmbeddedFiles:
      m_embeddedFiles->FillList(headers, label, rows);
      break;
    case kNodeSyncConflicts:
      headers = Headers(20295);
      label = LoadQString(20258);
      for (CEntry* e = m_doc->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
        if (!e->IsFolder() && HasSyncMessage(*e)) rows.push_back({e, 0, {Path(*e)}});
      }
      break;
    case kNodeAutoFill:
      headers = Headers(20296);
      label = LoadQString(20260);
      for (const auto& record : m_doc->GetAutoFillLog()) {
        // The logged entry may be gone; its row then has an empty path and no entry.
        CEntry* e = m_doc->FindEntryById(record->m_entryId);
        const QDateTime time = QDateTime::fromSecsSinceEpoch(FileTimeToUnixSeconds(record->m_time));
        // A refused fill names its reason beside the setting.
        const SecureString reason = record->GetSecondText();
        const SecureString setting = record->GetSettingName();
        // With no reason the setting name stands alone; otherwise both go into the formatted text.
        const QString settingText =
            reason.empty()
                ? ToQString(setting.view())
                : ToQString(FormText(kIdLogNotFilled, "%s%s", setting.view(), reason.view()));
        rows.push_back({e,
                        0,
                        {e ? Path(*e) : QString(), settingText,
                         QLocale().toString(time, QLocale::ShortFormat)}});
      }
      break;
    case kNodeFind:
      headers = Headers(20295);
      if (CFindData* search = CViewFind::StoredSearch(m_doc)) {
        label = CViewFind::ResultTitle(*search);
        for (CEntry* e : FindAll(*search, m_doc->GetRoot())) rows.push_back({e, 0, {Path(*e)}});
      }
      break;
    default:
      break;
  }
  m_titleLine->SetSpecial(
      m_model->data(m_model->IndexOfSpecial(kind), Qt::DecorationRole).value<QIcon>(), label);
  // The model keeps the kind, so OnFolderRowActivated can tell the embedded files list from the
  // others.
  m_folderList->Model()->ShowRows(headers, std::move(rows), kind);
  m_folderList->ApplyColumnWidths();
  m_stack->setCurrentWidget(m_folderList);
}

bool CMainView::IsFolderListShown() const {
  return m_stack->currentWidget() == m_folderList;
}

// In the embedded files list, activating a row runs the open command instead of selecting. Other
// rows select their entry; a row without one does nothing.
void CMainView::OnFolderRowActivated(int row) {
  CFolderListModel* list = m_folderList->Model();
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    emit commandRequested(cmd::kOpenEmbedded);
    return;
  }
  if (CEntry* e = list->EntryAt(row)) SelectEntryById(e->GetId());
}

}  // namespace quillock
