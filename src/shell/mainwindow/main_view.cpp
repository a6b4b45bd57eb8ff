#include "shell/mainwindow/main_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>

#include "autofill/window_owner_check.h"
#include "framework/format.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "model/entry.h"
#include "model/entry_sort.h"
#include "model/main_doc.h"
#include "model/records/autofill_log.h"
#include "model/records/find_data.h"
#include "model/template.h"
#include "model/templates_file.h"
#include "shell/app/app_options.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/autofill/view_autofill.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/entryview/action_host.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"
#include "shell/lock/lock_controller.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/sort_dlg.h"
#include "shell/mainwindow/view_embedded_files.h"
#include "shell/mainwindow/view_find.h"
#include "shell/mainwindow/view_tools.h"
#include "shell/printing/view_printing.h"
#include "shell/quickaccess/view_quick_access.h"
#include "shell/tips/tip_pane.h"
#include "shell/tips/view_tips.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");

QString Path(const CEntry& entry) {
  return ToQString(entry.GetPath().view());
}

QStringList Headers(uint32_t id) {
  return LoadQString(id).split(QLatin1Char('\t'));
}

bool HasSyncMessage(const CEntry& entry) {
  for (const auto& object : entry.GetDataObjects()) {
    if (object->GetKind() == kKindMessage) return true;
  }
  return false;
}

}  // namespace

CMainView::CMainView(CTheApp* app, QWidget* parent) : QWidget(parent), m_app(app) {
  m_clock.start();
  m_find = std::make_unique<CViewFind>(*this);
  m_embeddedFiles = std::make_unique<CViewEmbeddedFiles>(*this);
  m_tools = std::make_unique<CViewTools>(*this);
  m_lock = std::make_unique<CLockController>(*this, *app);
  m_printing = std::make_unique<CViewPrinting>(*this);
  m_quickAccess = std::make_unique<CViewQuickAccess>(*this);
  m_parts = {m_find.get(), m_embeddedFiles.get(), m_tools.get(),
             m_lock.get(), m_printing.get(),      m_quickAccess.get()};
  m_editor = [this](CMainDoc& doc, CEntry* entry, CEntry** folder, QWidget* parent) -> CEntry* {
    // The editor hides the main window while "&Hide main window" is checked.
    QWidget* owner = parent ? parent->window() : nullptr;
    return quillock::EditEntry(&doc, *entry, kEditorEditEntry, folder, IsReadOnly(), owner)
               ? entry
               : nullptr;
  };

  m_model = new CEntryTreeModel(this);
  m_model->SetImageList(&m_images);
  m_tree = new CEntryTree;
  m_tree->SetTreeModel(m_model);
  m_tree->SetTypeAheadSearch([this](const QString& text) { return m_find->TypeAheadSearch(text); });

  m_titleLine = new CDataViewTitle;
  m_dataView = new CDataView;
  m_folderList = new CFolderList;
  m_folderList->Model()->SetImageList(&m_images);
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
  if (m_tips->Pane()) rightLayout->addWidget(m_tips->Pane());
  m_parts.push_back(m_tips.get());

  m_splitter = new QSplitter(Qt::Horizontal);
  m_splitter->addWidget(m_tree);
  m_splitter->addWidget(right);
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);
  const QList<int> sizes = settings::ReadNumberList(QStringLiteral("MainSplitter"));
  m_splitter->setSizes(sizes.size() == 2 ? sizes : QList<int>{220, 480});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_splitter);

  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &CMainView::OnCurrentChanged);
  connect(m_folderList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit stateChanged(); });
  connect(m_model, &CEntryTreeModel::renameRequested, this,
          [this](CEntry* entry, const QString& text) { ApplyRename(entry, text); });
  connect(m_tree, &CEntryTree::entryDropped, this,
          [this](CEntry* dragged, CEntry* target, bool copy) { DropEntry(dragged, target, copy); });
  connect(m_tree, &CEntryTree::dataObjectDropped, this, &CMainView::DropDataObject);
  connect(m_tree, &CEntryTree::filesDropped, this,
          [this](const QStringList& paths) { m_embeddedFiles->EmbedFiles(paths); });
  connect(m_tree, &CEntryTree::entryDoubleClicked, this,
          [this](CEntry* entry) { EditEntry(entry); });
  connect(m_tree, &CEntryTree::contextMenuRequested, this, &CMainView::OnTreeContextMenu);
  connect(m_folderList, &CFolderList::rowActivated, this, &CMainView::OnFolderRowActivated);
  connect(m_folderList, &CFolderList::contextMenuRequested, this, &CMainView::OnFolderContextMenu);
  connect(m_titleLine, &CDataViewTitle::lastItemDoubleClicked, this, [this] {
    CEntry* e = SelectedEntry();
    if (e && !e->IsFolder()) EditEntry(e);
  });
  connect(m_titleLine, &CDataViewTitle::linkClicked, this,
          [this](int32_t id) { SelectEntryById(id); });
  connect(m_titleLine, &CDataViewTitle::clicked, this, [this] { m_dataView->setFocus(); });
  connect(m_dataView, &CDataView::selectEntryRequested, this,
          [this](int32_t id) { SelectEntryById(id); });
  connect(m_dataView, &CDataView::editEntryRequested, this, [this](int32_t id) {
    if (CEntry* e = m_doc ? m_doc->FindEntryById(id) : nullptr) EditEntry(e);
  });
  connect(m_dataView, &CDataView::commandRequested, this, &CMainView::commandRequested);
}

CMainView::~CMainView() {
  m_parts.clear();
  m_autoFill.reset();
  if (m_doc) m_doc->RemoveListener(this);
  if (m_compact) delete m_compact.data();
}

void CMainView::InstallAutoFill(platform::Desktop& desktop, platform::Keyboard& keyboard,
                                CTemporaryFileList* temporaryFiles) {
  if (m_autoFill) std::erase(m_parts, m_autoFill.get());
  m_autoFill =
      std::make_unique<CViewAutoFill>(*this, m_app->Options(), desktop, keyboard, temporaryFiles);
  m_autoFill->SetDocument(m_doc);
  m_parts.push_back(m_autoFill.get());
}

CAutoFillController* CMainView::AutoFill() const {
  return m_autoFill ? &m_autoFill->Controller() : nullptr;
}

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
    if (m_compact) m_compact->ShowEntry(nullptr, nullptr);
  } else {
    RebuildTree(m_lockedSelection);
  }
  emit stateChanged();
}

bool CMainView::IsReadOnly() const {
  return !m_doc || m_doc->IsReadOnly() || m_doc->IsPlaceholder();
}

// --- what the document tells ---------------------------------------------------

void CMainView::OnEntryInserted(CEntry& entry) {
  ++m_rebuilding;
  m_model->EntryInserted(&entry);
  ExpandAsStored(entry);
  --m_rebuilding;
  ContentsChanged(&entry);
}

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

void CMainView::OnTreeReplaced() {
  RebuildTree(m_selectedId);
  m_specialsDirty = false;
  m_paneDirty = false;
}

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

void CMainView::OnDocumentClosed(CMainDoc&) {
  m_doc = nullptr;
  RebuildTree(0);
}

void CMainView::ContentsChanged(const CEntry* changed) {
  m_specialsDirty = true;
  if (!changed || PaneShows(*changed)) m_paneDirty = true;
  if (m_paneBatch == 0) FlushPending();
}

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

void CMainView::ExpandAsStored(CEntry& entry) {
  CEntry* parent = entry.GetParent();
  if (parent && parent->IsExpanded()) m_tree->expand(m_model->IndexOf(parent));
  for (CEntry* e = &entry; e; e = e->GetNextInTree(&entry)) {
    if (e->IsFolder() && e->IsExpanded() && e->GetFirstChild()) m_tree->expand(m_model->IndexOf(e));
  }
}

// --- tree -----------------------------------------------------------------------

std::vector<CEntryTreeModel::Special> CMainView::ComputeSpecials() const {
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
      m_folderList->Model()->ShowFolder(entry, CViewFind::Matches(*m_doc, *entry->GetSearch()));
      m_folderList->ApplyColumnWidths();
      m_stack->setCurrentWidget(m_folderList);
    } else {
      ShowFolderList(entry);
    }
    if (m_compact) m_compact->ShowEntry(m_doc, entry);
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

void CMainView::RefreshRightPane() {
  ++m_rebuilding;
  ShowSelection(false);
  --m_rebuilding;
}

void CMainView::ShowFolderList(CEntry* folder) {
  std::vector<CEntry*> children;
  for (CEntry* c = folder->GetFirstChild(); c; c = c->GetNextSibling()) children.push_back(c);
  m_folderList->Model()->ShowFolder(folder, children);
  m_folderList->ApplyColumnWidths();
  m_stack->setCurrentWidget(m_folderList);
}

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
        CEntry* e = m_doc->FindEntryById(record->m_entryId);
        const QDateTime time = QDateTime::fromSecsSinceEpoch(FileTimeToUnixSeconds(record->m_time));
        // A refused fill names its reason beside the setting.
        const SecureString reason = record->GetSecondText();
        const SecureString setting = record->GetSettingName();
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
      if (const CFindData* search = CViewFind::StoredSearch(m_doc)) {
        label = CViewFind::ResultTitle(*search);
        for (CEntry* e : CViewFind::Matches(*m_doc, *search)) rows.push_back({e, 0, {Path(*e)}});
      }
      break;
    default:
      break;
  }
  m_titleLine->SetSpecial(
      m_model->data(m_model->IndexOfSpecial(kind), Qt::DecorationRole).value<QIcon>(), label);
  m_folderList->Model()->ShowRows(headers, std::move(rows), kind);
  m_folderList->ApplyColumnWidths();
  m_stack->setCurrentWidget(m_folderList);
}

bool CMainView::IsFolderListShown() const {
  return m_stack->currentWidget() == m_folderList;
}

void CMainView::OnFolderRowActivated(int row) {
  CFolderListModel* list = m_folderList->Model();
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    emit commandRequested(cmd::kOpenEmbedded);
    return;
  }
  if (CEntry* e = list->EntryAt(row)) SelectEntryById(e->GetId());
}

void CMainView::OnFolderContextMenu(int row, int column, const QPoint& pos) {
  CFolderListModel* list = m_folderList->Model();
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    m_embeddedFiles->ShowContextMenu(pos);
    return;
  }
  QMenu menu(this);
  CEntry* e = list->EntryAt(row);
  if (!e) return;
  const int32_t id = e->GetId();
  if (e->IsFolder()) {
    QAction* go = menu.addAction(LoadQString(20315));
    menu.setDefaultAction(go);
    connect(go, &QAction::triggered, this, [this, id] { SelectEntryById(id); });
    menu.exec(pos);
    return;
  }
  QAction* go = menu.addAction(LoadQString(20114));
  menu.setDefaultAction(go);
  connect(go, &QAction::triggered, this, [this, id] { SelectEntryById(id); });
  QAction* edit = menu.addAction(LoadQString(20115));
  connect(edit, &QAction::triggered, this, [this, id] {
    if (CEntry* entry = m_doc ? m_doc->FindEntryById(id) : nullptr) EditEntry(entry);
  });
  menu.addSeparator();
  // One item per data object with a default command, the clicked column's
  // object first; objects shown as columns always, the others while the menu
  // is short.
  const auto& objects = e->GetDataObjects();
  std::vector<int> visiblePositions(objects.size(), -1);
  int visible = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsVisible() && visible < CFolderListModel::kMaxObjectColumns)
      visiblePositions[i] = visible++;
  }
  std::vector<size_t> order;
  const int clicked = CFolderListModel::ObjectPosition(column);
  for (size_t i = 0; i < objects.size() && i < 16; ++i) {
    if (clicked >= 0 && visiblePositions[i] == clicked)
      order.insert(order.begin(), i);
    else
      order.push_back(i);
  }
  for (size_t i : order) {
    const std::u16string text = objects[i]->GetDefaultCommandText();
    if (text.empty()) continue;
    if (visiblePositions[i] < 0 && menu.actions().size() >= 20) continue;
    QString itemText = ToQString(text);
    itemText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int32_t objectId = objects[i]->GetId();
    QAction* a = menu.addAction(itemText);
    connect(a, &QAction::triggered, this, [this, id, objectId] {
      CEntry* entry = m_doc ? m_doc->FindEntryById(id) : nullptr;
      CDataObject* object = entry ? entry->FindDataObject(objectId) : nullptr;
      if (!object) return;
      CActionHost host(this);
      host.SetSelectEntry([this](int32_t entryId) { SelectEntryById(entryId); });
      const int32_t result = object->DoDefaultAction(host);
      if (result & 1) {
        entry->Touch();
        m_doc->DataObjectsChanged(*entry);
      }
    });
  }
  menu.exec(pos);
}

void CMainView::OnTreeContextMenu(const QModelIndex& index, const QPoint& pos) {
  CEntry* e = m_model->EntryAt(index);
  auto* frame = qobject_cast<CMainFrame*>(window());
  if (!e || !frame) return;  // special nodes have no menu
  frame->UpdateCommandStates();
  QMenu menu(this);
  if (!e->IsFolder()) {
    menu.addAction(frame->Action(cmd::kEditEntry));
  } else if (e->IsSearchFolder()) {
    menu.addAction(frame->Action(cmd::kEditSearch));
  } else {
    QMenu* sub = menu.addMenu(LoadQString(20165));
    frame->FillNewMenu(sub);
  }
  if (!e->IsRoot()) menu.addAction(frame->Action(cmd::kRename));
  if (e->GetPrevSibling()) menu.addAction(frame->Action(cmd::kMoveUp));
  if (e->GetNextSibling()) menu.addAction(frame->Action(cmd::kMoveDown));
  if (e->IsFolder() && e->GetFirstChild()) menu.addAction(frame->Action(cmd::kSort));
  menu.addSeparator();
  menu.addAction(frame->Action(cmd::kDelete));
  menu.addSeparator();
  menu.addAction(frame->Action(cmd::kCollapseTree));
  menu.addAction(frame->Action(cmd::kExpandTree));
  menu.exec(pos);
}

// --- commands ---------------------------------------------------------------------

CViewPart* CMainView::PartOf(int id) const {
  for (CViewPart* part : m_parts) {
    if (part->Handles(id)) return part;
  }
  return nullptr;
}

bool CMainView::IsAvailable(int id) const {
  if (PartOf(id)) return true;
  switch (id) {
    case cmd::kEmptyEntry:
    case cmd::kFolder:
    case cmd::kEditEntry:
    case cmd::kDelete:
    case cmd::kMoveUp:
    case cmd::kMoveDown:
    case cmd::kSort:
    case cmd::kRename:
    case cmd::kAlwaysOnTop:
    case cmd::kCompactMode:
    case cmd::kBack:
    case cmd::kForward:
    case cmd::kCollapseTree:
    case cmd::kExpandTree:
    case cmd::kEnableAutoFill:
    case cmd::kResetAutoFill:
    case cmd::kEnableAutoNew:
    case cmd::kMinimize:
    case cmd::kSamplePassword:
    case cmd::kSamplePinCard:
    case cmd::kSampleBanking:
    case cmd::kSampleLicense:
    case cmd::kDefineTemplate:
    case cmd::kMasterPassword:
      return true;
    default:
      return id >= cmd::kTemplateFirst && id <= cmd::kTemplateLast;
  }
}

CEntry* CMainView::EditTarget() const {
  CEntry* e = SelectedEntry();
  if (e && !e->IsFolder()) return e;
  // In a folder, Edit Entry acts on the entry selected in the folder list.
  if (IsFolderListShown()) {
    const QModelIndex current = m_folderList->currentIndex();
    CEntry* row = current.isValid() ? m_folderList->Model()->EntryAt(current.row()) : nullptr;
    if (row && !row->IsFolder() && m_folderList->selectionModel()->isRowSelected(current.row(), {}))
      return row;
  }
  return nullptr;
}

bool CMainView::CanExecute(int id) const {
  if (!IsAvailable(id) || !m_doc) return false;
  if (!m_lock->Allows(id)) return false;
  if (const CViewPart* part = PartOf(id)) return part->CanExecute(id);
  CEntry* e = SelectedEntry();
  const bool ro = IsReadOnly();
  switch (id) {
    case cmd::kEmptyEntry:
    case cmd::kSamplePassword:
    case cmd::kSamplePinCard:
    case cmd::kSampleBanking:
    case cmd::kSampleLicense:
      return !ro && m_doc->GetRoot();
    case cmd::kFolder:
      return !ro && (!e || (e->IsFolder() && !e->IsSearchFolder())) && SelectedKind() <= kNodeEntry;
    case cmd::kEditEntry:
      return EditTarget() != nullptr;
    case cmd::kDefineTemplate:
      return e && !e->IsFolder();
    case cmd::kMasterPassword:
      return !ro;
    case cmd::kDelete:
    case cmd::kRename:
      return !ro && e && !e->IsRoot();
    case cmd::kMoveUp:
      return !ro && e && !e->IsRoot() && e->GetPrevSibling();
    case cmd::kMoveDown:
      return !ro && e && !e->IsRoot() && e->GetNextSibling();
    case cmd::kSort:
      return !ro && e && e->IsFolder() && !e->IsSearchFolder() && e->GetFirstChild();
    case cmd::kBack:
      return m_history.CanGoBack();
    case cmd::kForward:
      return m_history.CanGoForward();
    default:
      if (id >= cmd::kTemplateFirst && id <= cmd::kTemplateLast)
        return !ro && m_doc->GetRoot() &&
               static_cast<size_t>(id - cmd::kTemplateFirst) < m_app->Templates().size();
      return true;
  }
}

bool CMainView::IsChecked(int id) const {
  if (const CViewPart* part = PartOf(id)) return part->IsChecked(id);
  const CAppOptions& o = m_app->Options();
  switch (id) {
    case cmd::kAlwaysOnTop:
      return o.alwaysOnTop != 0;
    case cmd::kCompactMode:
      return m_compact != nullptr;
    default:
      return false;
  }
}

bool CMainView::Execute(int id) {
  if (!IsAvailable(id)) return false;
  if (!CanExecute(id) && id != cmd::kMinimize) return true;
  if (CViewPart* part = PartOf(id)) {
    part->Execute(id);
    emit stateChanged();
    return true;
  }
  switch (id) {
    case cmd::kEmptyEntry:
      InsertNewEntry();
      break;
    case cmd::kSamplePassword:
    case cmd::kSamplePinCard:
    case cmd::kSampleBanking:
    case cmd::kSampleLicense: {
      // The sample kinds 1 to 4 are the four default templates.
      const int kind = id == cmd::kSamplePassword  ? 1
                       : id == cmd::kSamplePinCard ? 2
                       : id == cmd::kSampleBanking ? 3
                                                   : 4;
      const std::unique_ptr<CTemplate> shape = CTemplate::CreateDefault(kind);
      InsertNewEntry(shape.get());
      break;
    }
    case cmd::kFolder:
      NewFolder();
      break;
    case cmd::kEditEntry:
      if (CEntry* e = EditTarget()) EditEntry(e);
      break;
    case cmd::kDelete:
      DeleteSelected();
      break;
    case cmd::kMoveUp:
      MoveSelected(true);
      break;
    case cmd::kMoveDown:
      MoveSelected(false);
      break;
    case cmd::kSort:
      SortSelected();
      break;
    case cmd::kDefineTemplate:
      DefineTemplate();
      break;
    case cmd::kMasterPassword:
      RunChangeMasterPassword(window(), *m_doc);
      break;
    case cmd::kRename:
      StartRename();
      break;
    case cmd::kAlwaysOnTop:
      ToggleAlwaysOnTop();
      break;
    case cmd::kCompactMode:
      ToggleCompactMode();
      break;
    case cmd::kBack:
      GoBack();
      break;
    case cmd::kForward:
      GoForward();
      break;
    case cmd::kCollapseTree:
      CollapseTree();
      break;
    case cmd::kExpandTree:
      ExpandTree();
      break;
    case cmd::kMinimize:
      if (m_compact)
        m_compact->showMinimized();
      else
        window()->showMinimized();
      break;
    default:
      if (id >= cmd::kTemplateFirst && id <= cmd::kTemplateLast) {
        InsertNewEntry(&m_app->Templates()[static_cast<size_t>(id - cmd::kTemplateFirst)]);
        break;
      }
      return false;
  }
  emit stateChanged();
  return true;
}

// --- insert, delete, rename, move -------------------------------------------------------

CEntry* CMainView::InsertNewEntry(const CTemplate* shape) {
  if (IsReadOnly() || !m_doc->GetRoot()) return nullptr;
  CEntry* selected = SelectedEntry();
  // The target folder: the selected folder, else the selected item's parent, else the root.
  CEntry* target = m_doc->GetRoot();
  bool afterSelected = false;
  if (selected) {
    if (selected->IsFolder() && !selected->IsSearchFolder()) {
      target = selected;
    } else if (selected->GetParent()) {
      target = selected->GetParent();
      afterSelected = !selected->IsFolder();
    }
  }
  const uint32_t counter = m_doc->GetEntryCounter();
  std::unique_ptr<CEntry> entry = m_doc->CreateEntry(false);
  if (shape) m_doc->ApplyTemplate(*entry, *shape);
  CEntry* folder = target;
  CEntry* stored = m_editor(*m_doc, entry.get(), &folder, this);
  if (!stored) {
    entry.reset();
    m_doc->SetEntryCounter(counter);
    return nullptr;
  }
  CPaneBatch batch(*this);
  // After the selected entry, unless the editor chose another folder.
  if (folder && folder != target) {
    target = folder;
    afterSelected = false;
    target->SetExpanded(true);
  }
  CEntry* inserted = afterSelected ? m_doc->InsertEntry(selected, std::move(entry), false)
                                   : m_doc->InsertEntry(target, std::move(entry), true);
  SelectEntryById(inserted->GetId());
  return inserted;
}

CEntry* CMainView::NewFolder(bool startEditing) {
  if (IsReadOnly() || !m_doc->GetRoot()) return nullptr;
  CEntry* selected = SelectedEntry();
  if (selected && (!selected->IsFolder() || selected->IsSearchFolder())) return nullptr;
  CEntry* target = selected ? selected : m_doc->GetRoot();
  CEntry* folder = nullptr;
  {
    CPaneBatch batch(*this);
    folder = m_doc->InsertEntry(target, m_doc->CreateEntry(20027u, true), true);
    m_tree->expand(m_model->IndexOf(target));
    SelectEntryById(folder->GetId());
  }
  if (startEditing) StartRename();
  return folder;
}

bool CMainView::DeleteSelected(bool ask) {
  CEntry* e = SelectedEntry();
  if (IsReadOnly() || !e || e->IsRoot()) return false;
  if (ask) {
    const std::u16string path = e->GetPath().ToU16String();
    const std::u16string text = FormText(e->IsFolder() ? 20182 : 20019, "%s", path);
    if (MessageBox(this, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                   QMessageBox::No) != QMessageBox::Yes)
      return false;
  }
  // The selection moves to a neighbour before the item goes.
  CEntry* next = e->GetNextSibling() ? e->GetNextSibling() : e->GetPrevSibling();
  if (!next) next = e->GetParent();
  m_tree->setCurrentIndex(m_model->IndexOf(next));
  m_doc->DeleteEntry(e);
  return true;
}

bool CMainView::MoveSelected(bool up) {
  CEntry* e = SelectedEntry();
  if (IsReadOnly() || !e || e->IsRoot()) return false;
  return up ? m_doc->MoveUp(e) : m_doc->MoveDown(e);
}

void CMainView::StartRename() {
  CEntry* e = SelectedEntry();
  if (IsReadOnly() || !e || e->IsRoot()) return;
  m_tree->StartEditing(m_tree->currentIndex());
}

bool CMainView::ApplyRename(CEntry* entry, const QString& text) {
  if (!m_doc || !entry || entry->IsRoot() || IsReadOnly()) return false;
  const QString name = text.trimmed();
  if (name.isEmpty()) {
    MessageBox(this, 20022, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  if (ToQString(entry->GetName().view()) == name) return false;
  m_doc->RenameEntry(*entry, FromQString(name));
  return true;
}

// --- editor ---------------------------------------------------------------------------

bool CMainView::EditEntry(CEntry* entry) {
  if (!m_doc || !entry || entry->IsFolder()) return false;
  const int32_t id = entry->GetId();
  CEntry* parentBefore = entry->GetParent();
  CEntry* folder = parentBefore;
  // The editor stores through the document, which tells this view.
  CEntry* stored = m_editor(*m_doc, entry, &folder, this);
  if (!stored) return false;
  CPaneBatch batch(*this);
  if (folder && folder != parentBefore && folder->IsFolder() && !IsReadOnly()) {
    // The entry moves to the end of the folder chosen in the editor.
    folder->SetExpanded(true);
    m_doc->MoveEntry(stored, folder, true);
  }
  if (stored->GetParent() != parentBefore) SelectEntryById(id);
  return true;
}

// --- collapse, expand -------------------------------------------------------------------

void CMainView::CollapseTree() {
  CEntry* root = m_model->Root();
  if (!root) return;
  CEntry* before = SelectedEntry();
  bool anyChildOpen = false;
  for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c->GetFirstChild() && m_tree->isExpanded(m_model->IndexOf(c))) anyChildOpen = true;
  }
  if (anyChildOpen) {
    for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->GetFirstChild()) m_tree->collapse(m_model->IndexOf(c));
    }
  } else {
    for (CEntry* e = root; e; e = e->GetNextInTree()) {
      if (e->IsFolder()) e->SetExpanded(false);
    }
    m_tree->collapseAll();
  }
  // A selection inside a closed folder moves to the nearest visible folder.
  if (before) {
    CEntry* visible = before;
    for (CEntry* p = before->GetParent(); p; p = p->GetParent()) {
      if (!m_tree->isExpanded(m_model->IndexOf(p))) visible = p;
    }
    if (visible != before) SelectEntryById(visible->GetId());
  }
}

void CMainView::ExpandTree() {
  CEntry* root = m_model->Root();
  if (!root) return;
  const QModelIndex rootIndex = m_model->IndexOf(root);
  if (!m_tree->isExpanded(rootIndex)) {
    m_tree->expand(rootIndex);
    return;
  }
  for (CEntry* e = root; e; e = e->GetNextInTree()) {
    if (e->IsFolder() && e->GetFirstChild()) e->SetExpanded(true);
  }
  m_tree->expandAll();
}

// --- drag and drop ------------------------------------------------------------------------

bool CMainView::DropEntry(CEntry* dragged, CEntry* target, bool copy) {
  if (!m_doc || IsReadOnly() || !dragged || !target || dragged->IsRoot()) return false;
  if (target->IsSearchFolder() || !target->IsFolder() || target == dragged ||
      dragged->IsAncestorOf(target))
    return false;
  CPaneBatch batch(*this);
  CEntry* placed = dragged;
  if (copy) {
    std::unique_ptr<CEntry> node = m_doc->DuplicateSubtree(dragged);
    for (CEntry* e = node.get(); e; e = e->GetNextInTree(node.get())) {
      e->SetCreated(0);
      e->SetModified(0);
    }
    target->SetExpanded(true);
    placed = m_doc->InsertEntry(target, std::move(node), true);
  } else {
    target->SetExpanded(true);
    if (!m_doc->MoveEntry(dragged, target, true)) return false;
  }
  SelectEntryById(placed->GetId());
  return true;
}

bool CMainView::DropDataObject(int32_t sourceEntryId, int32_t objectId, CEntry* target, bool copy) {
  if (!m_doc || IsReadOnly() || !target || target->IsFolder() || target->IsRoot()) return false;
  CEntry* source = m_doc->FindEntryById(sourceEntryId);
  CDataObject* object = source ? source->FindDataObject(objectId) : nullptr;
  if (!object || source == target) return false;
  if (copy ? !object->CanCopyToEntry() : !object->CanMoveToEntry()) return false;
  const std::u16string label = object->GetLabel().ToU16String();
  const std::u16string name = target->GetName(true).ToU16String();
  const std::u16string question = FormText(copy ? 20201 : 20202, "%s%s", label, name);
  if (MessageBox(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) != QMessageBox::Yes)
    return false;
  CPaneBatch batch(*this);
  std::unique_ptr<CDataObject> duplicate = object->Clone();
  duplicate->SetId(0);
  duplicate->SetKeyObject(&m_doc->GetKeyObject());
  target->AddDataObject(std::move(duplicate));
  target->Touch();
  m_doc->DataObjectsChanged(*target);
  if (!copy) {
    auto& objects = source->GetDataObjects();
    int32_t position = -1;
    source->FindDataObject(objectId, &position);
    if (position >= 0) objects.erase(objects.begin() + position);
    source->Touch();
    m_doc->DataObjectsChanged(*source);
  }
  return true;
}

// --- navigation ----------------------------------------------------------------------------

void CMainView::ShowRecord(const CNavigationHistory::Record& record) {
  m_history.SetNavigating(true);
  if (record.kind == CNavigationHistory::kEntry)
    SelectEntryById(record.value);
  else
    SelectSpecial(record.value);
  m_history.SetNavigating(false);
}

bool CMainView::GoBack() {
  auto record = m_history.Back();
  if (!record) return false;
  ShowRecord(*record);
  emit stateChanged();
  return true;
}

bool CMainView::GoForward() {
  auto record = m_history.Forward();
  if (!record) return false;
  ShowRecord(*record);
  emit stateChanged();
  return true;
}

// --- sort -----------------------------------------------------------------------------------

void CMainView::SortSelected() {
  CEntry* folder = SelectedEntry();
  if (IsReadOnly() || !folder || !folder->IsFolder() || folder->IsSearchFolder()) return;
  const int placement = settings::GetInt(kSettings, QStringLiteral("SubFolderPos"), 0);
  const bool recursive = settings::GetInt(kSettings, QStringLiteral("SortSubFolders"), 0) != 0;
  const QString name = folder->IsRoot() ? LoadQString(20051) : ToQString(folder->GetName().view());
  CSortDlg dlg(name, folder->HasFolderChildren(), placement, recursive, this);
  if (dlg.exec() != QDialog::Accepted) return;
  settings::SetInt(kSettings, QStringLiteral("SubFolderPos"), dlg.Placement());
  settings::SetInt(kSettings, QStringLiteral("SortSubFolders"), dlg.Recursive() ? 1 : 0);
  m_doc->SortFolder(folder, dlg.Placement(), dlg.Recursive());
}

bool CMainView::DefineTemplate() {
  CEntry* entry = SelectedEntry();
  if (!entry || entry->IsFolder()) return false;
  CTemplateArray& templates = m_app->Templates();
  if (!templates.CanAdd()) {
    MessageBox(this, TooManyTemplatesMessage(), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  auto shape = std::make_unique<CTemplate>();
  shape->FromEntry(*entry);
  shape->m_name = entry->GetName().ToU16String();
  if (!templates.Add(std::move(shape))) return false;
  SaveTemplates(templates, settings::Store());
  if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->RebuildTemplateCommands();
  return true;
}

// --- compact mode, always on top --------------------------------------------------------------

void CMainView::ToggleCompactMode() {
  auto* frame = qobject_cast<CMainFrame*>(window());
  if (m_compact) {
    m_compact->CloseWindow();
    delete m_compact.data();
    if (frame) {
      // Back as a normal window, also after a minimised start.
      frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
      frame->show();
      frame->raise();
      frame->activateWindow();
    }
    emit stateChanged();
    return;
  }
  if (!frame) return;
  m_compact = new CCompactWnd(frame->CompactToolbarActions(), frame->CompactKeyActions());
  if (!m_compact) {
    MessageBox(this, LoadQStringOr(20449, "Cannot create compact window."), QMessageBox::Ok,
               QMessageBox::Warning);
    return;
  }
  m_compact->SetAlwaysOnTop(m_app->Options().alwaysOnTop != 0);
  connect(m_compact, &CCompactWnd::closeRequested, this, [this, frame] {
    if (m_app->Options().closeType == CAppOptions::kCloseMinimize)
      m_compact->showMinimized();
    else
      frame->close();
  });
  connect(m_compact, &CCompactWnd::selectEntryRequested, this,
          [this](int32_t id) { SelectEntryById(id); });
  CEntry* e = SelectedEntry();
  m_compact->ShowEntry(m_doc, e ? e : (m_doc ? m_doc->GetRoot() : nullptr));
  m_compact->show();
  frame->hide();
}

void CMainView::ToggleAlwaysOnTop() {
  CAppOptions& o = m_app->Options();
  o.alwaysOnTop = o.alwaysOnTop ? 0 : 1;
  // Only this value is written: the record's language is the one in use,
  // which may come from the command line and must not become the setting.
  settings::SetInt(kSettings, QStringLiteral("AlwaysOnTop"), o.alwaysOnTop);
  if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->ApplyAlwaysOnTop();
  if (m_compact) m_compact->SetAlwaysOnTop(o.alwaysOnTop != 0);
}

}  // namespace quillock
