#include "shell/mainwindow/main_view.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>

#include "framework/format.h"
#include "framework/paths.h"
#include "model/entry.h"
#include "model/entry_sort.h"
#include "model/main_doc.h"
#include "model/find.h"
#include "model/template.h"
#include "model/templates_file.h"
#include "framework/settings.h"
#include "model/records/autofill_log.h"
#include "model/records/embedded_file.h"
#include "model/records/find_data.h"
#include "shell/app/app_options.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/find_dlg.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/entryview/action_host.h"
#include "shell/entryview/file_actions.h"
#include "model/embedded_files.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/sort_dlg.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");

QString Path(const CEntry& entry) { return ToQString(entry.GetPath().view()); }

QStringList Headers(uint32_t id) { return LoadQString(id).split(QLatin1Char('\t')); }

// A command's menu text without its key part and "&".
QString PlainCommandText(int id) {
  const cmd::Command* c = cmd::FindCommand(id);
  QString text = c ? QString::fromUtf8(c->text).section(QLatin1Char('\t'), 0, 0) : QString();
  text.remove(QLatin1Char('&'));
  return text;
}

bool HasSyncMessage(const CEntry& entry) {
  for (const auto& object : entry.GetDataObjects()) {
    if (object->GetKind() == kKindMessage) return true;
  }
  return false;
}

// The stored search of the document: the search of the last "Find All",
// else the last saved search with a text (a file written elsewhere).
const CFindData* StoredSearch(const CMainDoc* doc) {
  if (!doc) return nullptr;
  if (!doc->GetResultSearch().GetSearchText().empty()) return &doc->GetResultSearch();
  const auto& searches = doc->GetSavedSearches();
  for (auto it = searches.rbegin(); it != searches.rend(); ++it) {
    if (*it && !(*it)->GetSearchText().empty()) return it->get();
  }
  return nullptr;
}

bool MatchesSearch(const CFindData& search, const CEntry& entry) {
  return MatchesEntry(const_cast<CFindData&>(search), entry);
}

}  // namespace

CMainView::CMainView(CTheApp* app, QWidget* parent) : QWidget(parent), app_(app) {
  clock_.start();
  search_ = std::make_unique<CFindData>();
  const CFindSettings findSettings = LoadFindSettings(AppSettings());
  search_->m_options = findSettings.flags;
  for (const std::u16string& text : findSettings.recentTexts) recentSearches_ << ToQString(text);
  editor_ = [this](CMainDoc& doc, CEntry* entry, CEntry** folder, QWidget* parent) -> CEntry* {
    // The editor hides the main window while "&Hide main window" is checked.
    QWidget* owner = parent ? parent->window() : nullptr;
    return quillock::EditEntry(&doc, *entry, kEditorEditEntry, folder, ReadOnly(), owner) ? entry : nullptr;
  };

  model_ = new CEntryTreeModel(this);
  model_->SetImageList(&images_);
  tree_ = new CEntryTree;
  tree_->SetTreeModel(model_);
  tree_->SetTypeAheadSearch([this](const QString& text) { return TypeAheadSearch(text); });

  titleLine_ = new CDataViewTitle;
  dataView_ = new CDataView;
  folderList_ = new CFolderList;
  folderList_->Model()->SetImageList(&images_);
  stack_ = new QStackedWidget;
  stack_->addWidget(dataView_);
  stack_->addWidget(folderList_);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  rightLayout->addWidget(titleLine_);
  rightLayout->addWidget(stack_, 1);

  splitter_ = new QSplitter(Qt::Horizontal);
  splitter_->addWidget(tree_);
  splitter_->addWidget(right);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  const QList<int> sizes = settings::ReadNumberList(QStringLiteral("MainSplitter"));
  splitter_->setSizes(sizes.size() == 2 ? sizes : QList<int>{220, 480});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);

  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &CMainView::OnCurrentChanged);
  connect(folderList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { emit StateChanged(); });
  connect(model_, &CEntryTreeModel::RenameRequested, this,
          [this](CEntry* entry, const QString& text) { ApplyRename(entry, text); });
  connect(tree_, &CEntryTree::EntryDropped, this,
          [this](CEntry* dragged, CEntry* target, bool copy) { DropEntry(dragged, target, copy); });
  connect(tree_, &CEntryTree::DataObjectDropped, this, &CMainView::DropDataObject);
  connect(tree_, &CEntryTree::FilesDropped, this, [this](const QStringList& paths) { EmbedFiles(paths); });
  connect(tree_, &CEntryTree::EntryDoubleClicked, this, [this](CEntry* entry) { EditEntry(entry); });
  connect(tree_, &CEntryTree::ContextMenuRequested, this, &CMainView::OnTreeContextMenu);
  connect(folderList_, &CFolderList::RowActivated, this, &CMainView::OnFolderRowActivated);
  connect(folderList_, &CFolderList::ContextMenuRequested, this, &CMainView::OnFolderContextMenu);
  connect(titleLine_, &CDataViewTitle::lastItemDoubleClicked, this, [this] {
    CEntry* e = SelectedEntry();
    if (e && !e->IsFolder()) EditEntry(e);
  });
  connect(titleLine_, &CDataViewTitle::linkClicked, this, [this](int32_t id) { SelectEntryById(id); });
  connect(titleLine_, &CDataViewTitle::clicked, this, [this] { dataView_->setFocus(); });
  connect(dataView_, &CDataView::dataChanged, this, [this] {
    if (CEntry* e = SelectedEntry()) model_->EntryChanged(e);
    UpdateSpecialNodes();
    emit StateChanged();
  });
  connect(dataView_, &CDataView::selectEntryRequested, this, [this](int32_t id) { SelectEntryById(id); });
  connect(dataView_, &CDataView::editEntryRequested, this, [this](int32_t id) {
    if (CEntry* e = doc_ ? doc_->FindEntryById(id) : nullptr) EditEntry(e);
  });
  connect(dataView_, &CDataView::commandRequested, this, &CMainView::CommandRequested);
}

CMainView::~CMainView() {
  if (compact_) delete compact_.data();
}

void CMainView::ShutDown() {
  disconnect(model_, nullptr, this, nullptr);
  disconnect(tree_, nullptr, this, nullptr);
  disconnect(tree_->selectionModel(), nullptr, this, nullptr);
  doc_ = nullptr;
}

void CMainView::SavePositions() { settings::SaveNumberList(QStringLiteral("MainSplitter"), splitter_->sizes()); }

void CMainView::SetDocument(CMainDoc* doc) {
  doc_ = doc;
  history_.Clear();
  selectedId_ = 0;
  RebuildTree(0);
  tree_->setFocus();
}

bool CMainView::ReadOnly() const { return !doc_ || doc_->IsReadOnly() || doc_->IsPlaceholder(); }

// --- tree -----------------------------------------------------------------------

std::vector<CEntryTreeModel::Special> CMainView::ComputeSpecials() const {
  std::vector<CEntryTreeModel::Special> specials;
  if (!doc_ || !doc_->GetRoot()) return specials;
  bool expired = false, expiring = false, conflicts = false;
  const FileTime now = NowFileTime();
  for (const CEntry* e = doc_->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
    if (e->IsFolder()) continue;
    if (e->GetExpiryDate() != 0) {
      const int32_t days = e->DaysUntilExpiry(now);
      if (days <= 0) expired = true;
      else if (days <= 7) expiring = true;
    }
    if (!conflicts && HasSyncMessage(*e)) conflicts = true;
  }
  if (expired) specials.push_back({kNodeExpired, LoadQString(3002)});
  if (expiring) specials.push_back({kNodeExpiring, LoadQString(3003)});
  if (!doc_->GetEmbeddedFiles().empty()) specials.push_back({kNodeEmbeddedFiles, LoadQString(3001)});
  if (conflicts) specials.push_back({kNodeSyncConflicts, LoadQString(20258)});
  if (!doc_->GetAutoFillLog().empty()) specials.push_back({kNodeAutoFill, LoadQString(20260)});
  if (const CFindData* search = StoredSearch(doc_)) {
    specials.push_back({kNodeFind, ToQString(FormText(20300, "%s", search->GetSearchText().view()))});
  }
  return specials;
}

void CMainView::UpdateSpecialNodes() {
  ++rebuilding_;
  model_->SetSpecials(ComputeSpecials());
  --rebuilding_;
}

void CMainView::RestoreExpansion() {
  CEntry* root = model_->Root();
  if (!root) return;
  tree_->expand(model_->IndexOf(root));
  for (CEntry* e = root->GetFirstChild(); e; e = e->GetNextInTree()) {
    if (e->IsFolder() && e->IsExpanded() && e->GetFirstChild()) {
      // Only folders whose parents are open are visible; the others keep their state.
      tree_->expand(model_->IndexOf(e));
    }
  }
}

void CMainView::RebuildTree(int32_t selectId) {
  ++rebuilding_;
  model_->Reset(doc_ ? doc_->GetRoot() : nullptr, ComputeSpecials(), ReadOnly());
  RestoreExpansion();
  --rebuilding_;
  CEntry* select = nullptr;
  if (doc_ && doc_->GetRoot()) {
    select = selectId == 0 ? doc_->GetRoot() : doc_->FindEntryById(selectId);
    if (!select) select = doc_->GetRoot();
  }
  if (select) {
    history_.Add(CNavigationHistory::kEntry, select->GetId(), true, NowMs());
    const QModelIndex index = model_->IndexOf(select);
    ++rebuilding_;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    --rebuilding_;
  }
  ShowSelection(false);
}

bool CMainView::SelectEntryById(int32_t id) {
  if (!doc_) return false;
  CEntry* entry = id == 0 ? doc_->GetRoot() : doc_->FindEntryById(id);
  if (!entry) return false;
  const QModelIndex index = model_->IndexOf(entry);
  if (!index.isValid()) return false;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  if (tree_->currentIndex() == index && selectedId_ != entry->GetId()) ShowSelection(true);
  return true;
}

bool CMainView::SelectSpecial(int kind) {
  const QModelIndex index = model_->IndexOfSpecial(kind);
  if (!index.isValid()) return false;
  tree_->setCurrentIndex(index);
  return true;
}

CEntry* CMainView::SelectedEntry() const { return model_->EntryAt(tree_->currentIndex()); }

int CMainView::SelectedKind() const { return model_->KindAt(tree_->currentIndex()); }

void CMainView::OnCurrentChanged() {
  if (rebuilding_) return;
  ShowSelection(true);
}

void CMainView::ShowSelection(bool addHistory) {
  CEntry* entry = SelectedEntry();
  const int kind = SelectedKind();
  selectedId_ = entry ? entry->GetId() : 0;
  if (entry) {
    titleLine_->SetPath(entry);
    if (!entry->IsFolder() || (!entry->IsSearchFolder() && !entry->GetFirstChild())) {
      // An entry, or an empty folder with its message and links.
      dataView_->ShowEntry(doc_, entry, false);
      stack_->setCurrentWidget(dataView_);
      folderList_->Model()->Clear();
      if (addHistory && !entry->IsFolder()) history_.Add(CNavigationHistory::kEntry, entry->GetId(), false, NowMs());
    } else if (entry->IsSearchFolder()) {
      // A search folder lists the entries that match its search.
      std::vector<CEntry*> matches;
      for (CEntry* e = doc_->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
        if (!e->IsFolder() && MatchesSearch(*entry->GetSearch(), *e)) matches.push_back(e);
      }
      folderList_->Model()->ShowFolder(entry, matches);
      folderList_->ApplyColumnWidths();
      stack_->setCurrentWidget(folderList_);
    } else {
      ShowFolderList(entry);
    }
    if (compact_) compact_->ShowEntry(doc_, entry);
  } else if (kind > 0) {
    ShowSpecialList(kind);
    if (addHistory) history_.Add(CNavigationHistory::kSpecialNode, kind, true, NowMs());
  } else {
    titleLine_->Clear();
    dataView_->ShowEntry(doc_, nullptr, false);
    stack_->setCurrentWidget(dataView_);
    folderList_->Model()->Clear();
  }
  emit StateChanged();
}

void CMainView::RefreshRightPane() {
  ++rebuilding_;
  ShowSelection(false);
  --rebuilding_;
}

void CMainView::ShowFolderList(CEntry* folder) {
  std::vector<CEntry*> children;
  for (CEntry* c = folder->GetFirstChild(); c; c = c->GetNextSibling()) children.push_back(c);
  folderList_->Model()->ShowFolder(folder, children);
  folderList_->ApplyColumnWidths();
  stack_->setCurrentWidget(folderList_);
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
      for (CEntry* e = doc_->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
        if (e->IsFolder() || e->GetExpiryDate() == 0) continue;
        const int32_t days = e->DaysUntilExpiry(now);
        if (kind == kNodeExpired && days <= 0)
          rows.push_back({e, 0, {Path(*e), ToQString(FormCount(20110, -days))}});
        else if (kind == kNodeExpiring && days >= 1 && days <= 7)
          rows.push_back({e, 0, {Path(*e), ToQString(FormCount(20111, days))}});
      }
      break;
    case kNodeEmbeddedFiles:
      headers = Headers(20184);
      label = LoadQString(20183);
      for (const auto& file : doc_->GetEmbeddedFiles()) {
        rows.push_back({nullptr, file->GetId(),
                        {ToQString(file->GetFile().GetFileName().view()),
                         ToQString(FormText(u"%1", "%u", file->GetFile().GetSize()))}});
      }
      break;
    case kNodeSyncConflicts:
      headers = Headers(20295);
      label = LoadQString(20258);
      for (CEntry* e = doc_->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
        if (!e->IsFolder() && HasSyncMessage(*e)) rows.push_back({e, 0, {Path(*e)}});
      }
      break;
    case kNodeAutoFill:
      headers = Headers(20296);
      label = LoadQString(20260);
      for (const auto& record : doc_->GetAutoFillLog()) {
        CEntry* e = doc_->FindEntryById(record->m_entryId);
        const QDateTime time = QDateTime::fromSecsSinceEpoch(FileTimeToUnixSeconds(record->m_time));
        rows.push_back({e, 0,
                        {e ? Path(*e) : QString(), ToQString(record->GetSettingName().view()),
                         QLocale().toString(time, QLocale::ShortFormat)}});
      }
      break;
    case kNodeFind:
      headers = Headers(20295);
      if (const CFindData* search = StoredSearch(doc_)) {
        label = ToQString(FormText(20300, "%s", search->GetSearchText().view()));
        for (CEntry* e = doc_->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
          if (!e->IsFolder() && MatchesSearch(*search, *e)) rows.push_back({e, 0, {Path(*e)}});
        }
      }
      break;
    default:
      break;
  }
  titleLine_->SetSpecial(model_->data(model_->IndexOfSpecial(kind), Qt::DecorationRole).value<QIcon>(), label);
  folderList_->Model()->ShowRows(headers, std::move(rows), kind);
  folderList_->ApplyColumnWidths();
  stack_->setCurrentWidget(folderList_);
}

bool CMainView::IsFolderListShown() const { return stack_->currentWidget() == folderList_; }

void CMainView::OnFolderRowActivated(int row) {
  CFolderListModel* list = folderList_->Model();
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    emit CommandRequested(cmd::kOpenEmbedded);
    return;
  }
  if (CEntry* e = list->EntryAt(row)) SelectEntryById(e->GetId());
}

void CMainView::OnFolderContextMenu(int row, int column, const QPoint& pos) {
  CFolderListModel* list = folderList_->Model();
  auto* frame = qobject_cast<CMainFrame*>(window());
  QMenu menu(this);
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    if (frame) {
      menu.addAction(frame->Action(cmd::kEmbedFile));
      QAction* open = menu.addAction(frame->Action(cmd::kOpenEmbedded)->text());
      open->setEnabled(frame->Action(cmd::kOpenEmbedded)->isEnabled());
      connect(open, &QAction::triggered, this, [this] { emit CommandRequested(cmd::kOpenEmbedded); });
      menu.setDefaultAction(open);
      menu.addAction(frame->Action(cmd::kExtractFile));
      menu.addAction(frame->Action(cmd::kDeleteEmbedded));
    }
    menu.exec(pos);
    return;
  }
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
    if (CEntry* entry = doc_ ? doc_->FindEntryById(id) : nullptr) EditEntry(entry);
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
    if (clicked >= 0 && visiblePositions[i] == clicked) order.insert(order.begin(), i);
    else order.push_back(i);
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
      CEntry* entry = doc_ ? doc_->FindEntryById(id) : nullptr;
      CDataObject* object = entry ? entry->FindDataObject(objectId) : nullptr;
      if (!object) return;
      CActionHost host(this);
      host.SetSelectEntry([this](int32_t entryId) { SelectEntryById(entryId); });
      const int32_t result = object->DoDefaultAction(host);
      if (result & 1) {
        entry->Touch();
        doc_->SetModifiedFlag();
        RefreshRightPane();
      }
    });
  }
  menu.exec(pos);
}

void CMainView::OnTreeContextMenu(const QModelIndex& index, const QPoint& pos) {
  CEntry* e = model_->EntryAt(index);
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

bool CMainView::IsAvailable(int id) {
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
    case cmd::kEnableAutoNew:
    case cmd::kMinimize:
    case cmd::kSamplePassword:
    case cmd::kSamplePinCard:
    case cmd::kSampleBanking:
    case cmd::kSampleLicense:
    case cmd::kDefineTemplate:
    case cmd::kMasterPassword:
    case cmd::kEmbedFile:
    case cmd::kOpenEmbedded:
    case cmd::kExtractFile:
    case cmd::kDeleteEmbedded:
    case cmd::kFind:
    case cmd::kFindNext:
    case cmd::kFindPrevious:
    case cmd::kEditSearch:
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
    const QModelIndex current = folderList_->currentIndex();
    CEntry* row = current.isValid() ? folderList_->Model()->EntryAt(current.row()) : nullptr;
    if (row && !row->IsFolder() && folderList_->selectionModel()->isRowSelected(current.row(), {})) return row;
  }
  return nullptr;
}

bool CMainView::CanExecute(int id) const {
  if (!IsAvailable(id) || !doc_) return false;
  CEntry* e = SelectedEntry();
  const bool ro = ReadOnly();
  switch (id) {
    case cmd::kEmptyEntry:
    case cmd::kSamplePassword:
    case cmd::kSamplePinCard:
    case cmd::kSampleBanking:
    case cmd::kSampleLicense:
      return !ro && doc_->GetRoot();
    case cmd::kFolder:
      return !ro && (!e || (e->IsFolder() && !e->IsSearchFolder())) && SelectedKind() <= kNodeEntry;
    case cmd::kEditEntry:
      return EditTarget() != nullptr;
    case cmd::kDefineTemplate:
      return e && !e->IsFolder();
    case cmd::kEditSearch:
      return !ro && e && e->IsSearchFolder();
    case cmd::kMasterPassword:
    case cmd::kEmbedFile:
      return !ro;
    case cmd::kOpenEmbedded:
    case cmd::kExtractFile:
      return !ChosenEmbeddedFiles().empty();
    case cmd::kDeleteEmbedded:
      return !ro && !ChosenEmbeddedFiles().empty();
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
      return history_.CanGoBack();
    case cmd::kForward:
      return history_.CanGoForward();
    default:
      if (id >= cmd::kTemplateFirst && id <= cmd::kTemplateLast)
        return !ro && doc_->GetRoot() && static_cast<size_t>(id - cmd::kTemplateFirst) < app_->Templates().size();
      return true;
  }
}

bool CMainView::IsChecked(int id) const {
  const CAppOptions& o = app_->Options();
  switch (id) {
    case cmd::kAlwaysOnTop: return o.alwaysOnTop != 0;
    case cmd::kEnableAutoFill: return o.autoFill != 0;
    case cmd::kEnableAutoNew: return o.autoNew != 0;
    case cmd::kCompactMode: return compact_ != nullptr;
    default: return false;
  }
}

bool CMainView::Execute(int id) {
  if (!IsAvailable(id)) return false;
  if (!CanExecute(id) && id != cmd::kMinimize) return true;
  switch (id) {
    case cmd::kEmptyEntry: InsertNewEntry(); break;
    case cmd::kSamplePassword:
    case cmd::kSamplePinCard:
    case cmd::kSampleBanking:
    case cmd::kSampleLicense: {
      // The sample kinds 1 to 4 are the four default templates.
      const int kind = id == cmd::kSamplePassword ? 1 : id == cmd::kSamplePinCard ? 2 : id == cmd::kSampleBanking ? 3 : 4;
      const std::unique_ptr<CTemplate> shape = CTemplate::CreateDefault(kind);
      InsertNewEntry(shape.get());
      break;
    }
    case cmd::kFolder: NewFolder(); break;
    case cmd::kEditEntry:
      if (CEntry* e = EditTarget()) EditEntry(e);
      break;
    case cmd::kDelete: DeleteSelected(); break;
    case cmd::kMoveUp: MoveSelected(true); break;
    case cmd::kMoveDown: MoveSelected(false); break;
    case cmd::kSort: SortSelected(); break;
    case cmd::kDefineTemplate: DefineTemplate(); break;
    case cmd::kMasterPassword:
      if (RunChangeMasterPassword(window(), *doc_)) RebuildTree(selectedId_);
      break;
    case cmd::kEmbedFile: EmbedFiles({}); break;
    case cmd::kOpenEmbedded:
      for (CEmbeddedFile* file : ChosenEmbeddedFiles()) OpenStoredFile(window(), file->GetFile());
      break;
    case cmd::kExtractFile:
      for (CEmbeddedFile* file : ChosenEmbeddedFiles()) ExtractStoredFile(window(), file->GetFile());
      break;
    case cmd::kDeleteEmbedded: DeleteChosenEmbeddedFiles(); break;
    case cmd::kFind: OpenFindDialog(); break;
    case cmd::kEditSearch: EditSearchOptions(); break;
    case cmd::kFindNext: FindNext(false); break;
    case cmd::kFindPrevious: FindNext(true); break;
    case cmd::kRename: StartRename(); break;
    case cmd::kAlwaysOnTop: ToggleAlwaysOnTop(); break;
    case cmd::kCompactMode: ToggleCompactMode(); break;
    case cmd::kBack: GoBack(); break;
    case cmd::kForward: GoForward(); break;
    case cmd::kCollapseTree: CollapseTree(); break;
    case cmd::kExpandTree: ExpandTree(); break;
    case cmd::kEnableAutoFill:
      app_->Options().autoFill = app_->Options().autoFill ? 0 : 1;
      settings::SetInt(kSettings, QStringLiteral("AutoFill"), app_->Options().autoFill);
      break;
    case cmd::kEnableAutoNew:
      app_->Options().autoNew = app_->Options().autoNew ? 0 : 1;
      settings::SetInt(kSettings, QStringLiteral("AutoNew"), app_->Options().autoNew);
      break;
    case cmd::kMinimize:
      if (compact_) compact_->showMinimized();
      else window()->showMinimized();
      break;
    default:
      if (id >= cmd::kTemplateFirst && id <= cmd::kTemplateLast) {
        InsertNewEntry(&app_->Templates()[static_cast<size_t>(id - cmd::kTemplateFirst)]);
        break;
      }
      return false;
  }
  emit StateChanged();
  return true;
}

// --- insert, delete, rename, move -------------------------------------------------------

CEntry* CMainView::InsertNewEntry(const CTemplate* shape) {
  if (ReadOnly() || !doc_->GetRoot()) return nullptr;
  CEntry* selected = SelectedEntry();
  // The target folder: the selected folder, else the selected item's parent, else the root.
  CEntry* target = doc_->GetRoot();
  bool afterSelected = false;
  if (selected) {
    if (selected->IsFolder() && !selected->IsSearchFolder()) {
      target = selected;
    } else if (selected->GetParent()) {
      target = selected->GetParent();
      afterSelected = !selected->IsFolder();
    }
  }
  const uint32_t counter = doc_->GetEntryCounter();
  std::unique_ptr<CEntry> entry = doc_->CreateEntry(false);
  if (shape) {
    shape->ApplyTo(*entry);
    entry->UpdateExpiryDate();
  }
  CEntry* folder = target;
  CEntry* stored = editor_(*doc_, entry.get(), &folder, this);
  if (!stored) {
    entry.reset();
    doc_->SetEntryCounter(counter);
    return nullptr;
  }
  // After the selected entry, unless the editor chose another folder.
  if (folder && folder != target) {
    target = folder;
    afterSelected = false;
    target->SetExpanded(true);
  }
  CEntry* inserted = afterSelected ? doc_->InsertEntry(selected, std::move(entry), false)
                                   : doc_->InsertEntry(target, std::move(entry), true);
  model_->EntryInserted(inserted);
  UpdateSpecialNodes();
  SelectEntryById(inserted->GetId());
  return inserted;
}

CEntry* CMainView::NewFolder(bool startEditing) {
  if (ReadOnly() || !doc_->GetRoot()) return nullptr;
  CEntry* selected = SelectedEntry();
  if (selected && (!selected->IsFolder() || selected->IsSearchFolder())) return nullptr;
  CEntry* target = selected ? selected : doc_->GetRoot();
  CEntry* folder = doc_->InsertEntry(target, doc_->CreateEntry(20027u, true), true);
  model_->EntryInserted(folder);
  tree_->expand(model_->IndexOf(target));
  SelectEntryById(folder->GetId());
  if (startEditing) StartRename();
  return folder;
}

bool CMainView::DeleteSelected(bool ask) {
  CEntry* e = SelectedEntry();
  if (ReadOnly() || !e || e->IsRoot()) return false;
  if (ask) {
    const std::u16string path = e->GetPath().ToU16String();
    const std::u16string text = FormText(e->IsFolder() ? 20182 : 20019, "%s", path);
    if (MessageBox(this, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No) !=
        QMessageBox::Yes)
      return false;
  }
  // The selection moves to a neighbour before the item goes.
  CEntry* next = e->GetNextSibling() ? e->GetNextSibling() : e->GetPrevSibling();
  if (!next) next = e->GetParent();
  tree_->setCurrentIndex(model_->IndexOf(next));
  ++rebuilding_;
  const bool removing = model_->BeginRemoveEntry(e);
  doc_->DeleteEntry(e);
  if (removing) model_->EndRemoveEntry();
  --rebuilding_;
  UpdateSpecialNodes();
  RefreshRightPane();
  return true;
}

bool CMainView::MoveSelected(bool up) {
  CEntry* e = SelectedEntry();
  if (ReadOnly() || !e || e->IsRoot()) return false;
  if (!(up ? doc_->MoveUp(e) : doc_->MoveDown(e))) return false;
  RebuildTree(e->GetId());
  return true;
}

void CMainView::StartRename() {
  CEntry* e = SelectedEntry();
  if (ReadOnly() || !e || e->IsRoot()) return;
  tree_->StartEditing(tree_->currentIndex());
}

bool CMainView::ApplyRename(CEntry* entry, const QString& text) {
  if (!doc_ || !entry || entry->IsRoot() || ReadOnly()) return false;
  const QString name = text.trimmed();
  if (name.isEmpty()) {
    MessageBox(this, 20022, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  if (ToQString(entry->GetName().view()) == name) return false;
  entry->SetName(FromQString(name));
  entry->Touch();
  doc_->SetModifiedFlag();
  model_->EntryChanged(entry);
  if (entry->GetId() == selectedId_) RefreshRightPane();
  return true;
}

// --- editor ---------------------------------------------------------------------------

bool CMainView::EditEntry(CEntry* entry) {
  if (!doc_ || !entry || entry->IsFolder()) return false;
  const int32_t id = entry->GetId();
  CEntry* parentBefore = entry->GetParent();
  CEntry* folder = parentBefore;
  CEntry* stored = editor_(*doc_, entry, &folder, this);
  if (!stored) return false;
  if (stored != entry) model_->EntryReplaced(entry, stored);
  if (folder && folder != parentBefore && folder->IsFolder() && !ReadOnly()) {
    // The entry moves to the end of the folder chosen in the editor.
    if (std::unique_ptr<CEntry> node = doc_->UnlinkEntry(stored)) {
      folder->SetExpanded(true);
      doc_->InsertEntry(folder, std::move(node), true);
    }
    RebuildTree(id);
  } else if (stored->GetParent() != parentBefore) {
    RebuildTree(id);
  } else {
    stored->SetImageIndex(-1);
    model_->EntryChanged(stored);
    UpdateSpecialNodes();
    RefreshRightPane();
  }
  return true;
}

// --- collapse, expand -------------------------------------------------------------------

void CMainView::CollapseTree() {
  CEntry* root = model_->Root();
  if (!root) return;
  CEntry* before = SelectedEntry();
  bool anyChildOpen = false;
  for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c->GetFirstChild() && tree_->isExpanded(model_->IndexOf(c))) anyChildOpen = true;
  }
  if (anyChildOpen) {
    for (CEntry* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->GetFirstChild()) tree_->collapse(model_->IndexOf(c));
    }
  } else {
    for (CEntry* e = root; e; e = e->GetNextInTree()) {
      if (e->IsFolder()) e->SetExpanded(false);
    }
    tree_->collapseAll();
  }
  // A selection inside a closed folder moves to the nearest visible folder.
  if (before) {
    CEntry* visible = before;
    for (CEntry* p = before->GetParent(); p; p = p->GetParent()) {
      if (!tree_->isExpanded(model_->IndexOf(p))) visible = p;
    }
    if (visible != before) SelectEntryById(visible->GetId());
  }
}

void CMainView::ExpandTree() {
  CEntry* root = model_->Root();
  if (!root) return;
  const QModelIndex rootIndex = model_->IndexOf(root);
  if (!tree_->isExpanded(rootIndex)) {
    tree_->expand(rootIndex);
    return;
  }
  for (CEntry* e = root; e; e = e->GetNextInTree()) {
    if (e->IsFolder() && e->GetFirstChild()) e->SetExpanded(true);
  }
  tree_->expandAll();
}

// --- drag and drop ------------------------------------------------------------------------

bool CMainView::DropEntry(CEntry* dragged, CEntry* target, bool copy) {
  if (!doc_ || ReadOnly() || !dragged || !target || dragged->IsRoot()) return false;
  if (target->IsSearchFolder() || !target->IsFolder() || target == dragged || dragged->IsAncestorOf(target))
    return false;
  std::unique_ptr<CEntry> node;
  if (copy) {
    node = doc_->DuplicateSubtree(dragged);
    for (CEntry* e = node.get(); e; e = e->GetNextInTree(node.get())) {
      e->SetCreated(0);
      e->SetModified(0);
    }
  } else {
    node = doc_->UnlinkEntry(dragged);
  }
  if (!node) return false;
  target->SetExpanded(true);
  CEntry* placed = doc_->InsertEntry(target, std::move(node), true);
  doc_->SetModifiedFlag();
  RebuildTree(placed->GetId());
  return true;
}

bool CMainView::DropDataObject(int32_t sourceEntryId, int32_t objectId, CEntry* target, bool copy) {
  if (!doc_ || ReadOnly() || !target || target->IsFolder() || target->IsRoot()) return false;
  CEntry* source = doc_->FindEntryById(sourceEntryId);
  CDataObject* object = source ? source->FindDataObject(objectId) : nullptr;
  if (!object || source == target) return false;
  if (copy ? !object->CanCopyToEntry() : !object->CanMoveToEntry()) return false;
  const std::u16string label = object->GetLabel().ToU16String();
  const std::u16string name = target->GetName(true).ToU16String();
  const std::u16string question = FormText(copy ? 20201 : 20202, "%s%s", label, name);
  if (MessageBox(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No) !=
      QMessageBox::Yes)
    return false;
  std::unique_ptr<CDataObject> duplicate = object->Clone();
  duplicate->SetId(0);
  duplicate->SetKeyObject(&doc_->GetKeyObject());
  target->AddDataObject(std::move(duplicate));
  target->Touch();
  if (!copy) {
    auto& objects = source->GetDataObjects();
    int32_t position = -1;
    source->FindDataObject(objectId, &position);
    if (position >= 0) objects.erase(objects.begin() + position);
    source->Touch();
  }
  doc_->SetModifiedFlag();
  UpdateSpecialNodes();
  RefreshRightPane();
  return true;
}

// --- navigation ----------------------------------------------------------------------------

void CMainView::ShowRecord(const CNavigationHistory::Record& record) {
  history_.SetNavigating(true);
  if (record.kind == CNavigationHistory::kEntry) SelectEntryById(record.value);
  else SelectSpecial(record.value);
  history_.SetNavigating(false);
}

bool CMainView::GoBack() {
  auto record = history_.Back();
  if (!record) return false;
  ShowRecord(*record);
  emit StateChanged();
  return true;
}

bool CMainView::GoForward() {
  auto record = history_.Forward();
  if (!record) return false;
  ShowRecord(*record);
  emit StateChanged();
  return true;
}

// --- sort -----------------------------------------------------------------------------------

void CMainView::SortSelected() {
  CEntry* folder = SelectedEntry();
  if (ReadOnly() || !folder || !folder->IsFolder() || folder->IsSearchFolder()) return;
  const int placement = settings::GetInt(kSettings, QStringLiteral("SubFolderPos"), 0);
  const bool recursive = settings::GetInt(kSettings, QStringLiteral("SortSubFolders"), 0) != 0;
  const QString name = folder->IsRoot() ? LoadQString(20051) : ToQString(folder->GetName().view());
  CSortDlg dlg(name, folder->HasFolderChildren(), placement, recursive, this);
  if (dlg.exec() != QDialog::Accepted) return;
  doc_->SortFolder(folder, dlg.Placement(), dlg.Recursive());
  settings::SetInt(kSettings, QStringLiteral("SubFolderPos"), dlg.Placement());
  settings::SetInt(kSettings, QStringLiteral("SortSubFolders"), dlg.Recursive() ? 1 : 0);
  doc_->SetModifiedFlag();
  RebuildTree(folder->GetId());
}

std::vector<CEmbeddedFile*> CMainView::ChosenEmbeddedFiles() const {
  std::vector<CEmbeddedFile*> files;
  if (!doc_ || SelectedKind() != kNodeEmbeddedFiles || !IsFolderListShown()) return files;
  for (const QModelIndex& index : folderList_->selectionModel()->selectedRows()) {
    const CFolderListModel::Row* row = folderList_->Model()->RowAt(index.row());
    if (!row) continue;
    for (const auto& file : doc_->GetEmbeddedFiles()) {
      if (file->GetId() == row->otherId) files.push_back(file.get());
    }
  }
  return files;
}

bool CMainView::EmbedFiles(const QStringList& given) {
  if (!doc_ || ReadOnly()) return false;
  QStringList paths = given;
  if (paths.isEmpty()) {
    const QString path = QFileDialog::getOpenFileName(window(), PlainCommandText(cmd::kEmbedFile), QString(),
                                                      QtFileFilter(ToQString(ExtractFileFilter())));
    if (path.isEmpty()) return false;
    paths << path;
  }
  bool any = false;
  for (const QString& path : paths) {
    if (EmbedFile(*doc_, ToFsPath(FromQString(path)))) {
      any = true;
    } else {
      MessageBox(this, 20084, QMessageBox::Ok, QMessageBox::Warning);
    }
  }
  if (!any) return false;
  UpdateSpecialNodes();
  if (SelectedKind() == kNodeEmbeddedFiles) RefreshRightPane();
  return true;
}

bool CMainView::DeleteChosenEmbeddedFiles() {
  const std::vector<CEmbeddedFile*> files = ChosenEmbeddedFiles();
  if (files.empty() || ReadOnly()) return false;
  if (MessageBox(this, 20008, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No) !=
      QMessageBox::Yes)
    return false;
  std::vector<int32_t> ids;
  for (CEmbeddedFile* file : files) ids.push_back(file->GetId());
  for (int32_t id : ids) DeleteEmbeddedFile(*doc_, id);
  const bool nodeGoes = doc_->GetEmbeddedFiles().empty();
  if (nodeGoes) SelectEntryById(0);
  UpdateSpecialNodes();
  RefreshRightPane();
  return true;
}

bool CMainView::DefineTemplate() {
  CEntry* entry = SelectedEntry();
  if (!entry || entry->IsFolder()) return false;
  CTemplateArray& templates = app_->Templates();
  if (!templates.CanAdd()) {
    MessageBox(this, TooManyTemplatesMessage(), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  auto shape = std::make_unique<CTemplate>();
  shape->FromEntry(*entry);
  shape->m_name = entry->GetName().ToU16String();
  if (!templates.Add(std::move(shape))) return false;
  SaveTemplates(templates, AppSettings());
  if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->RebuildTemplateCommands();
  return true;
}

// --- type-ahead ------------------------------------------------------------------------------

bool CMainView::TypeAheadSearch(const QString& text) {
  if (!doc_ || !doc_->GetRoot() || text.isEmpty()) return false;
  // The find operation with "&Entries" only, forward from the selection.
  CFindData search;
  search.SetSearchText(FromQString(text));
  search.m_options = CFindData::kEntries;
  search.m_direction = CFindData::kDown;
  CEntry* found = FindNextEntry(search, doc_->GetRoot(), SelectedEntry());
  if (!found) return false;
  SelectEntryById(found->GetId());
  return true;
}

void CMainView::OpenFindDialog() {
  if (!doc_) return;
  const bool storeList = settings::GetInt(kSettings, QStringLiteral("StoreSearchList"), 0) != 0;
  CFindDlg dlg(*search_, recentSearches_, storeList, window());
  const int outcome = dlg.exec();
  if (outcome == CFindDlg::kCancelled) return;
  recentSearches_ = dlg.RecentTexts();
  settings::SetInt(kSettings, QStringLiteral("StoreSearchList"), dlg.StoreList() ? 1 : 0);
  CFindSettings findSettings;
  findSettings.flags = search_->m_options;
  for (const QString& t : recentSearches_) findSettings.recentTexts.push_back(FromQString(t));
  SaveFindSettings(AppSettings(), findSettings, dlg.StoreList());
  RunFindOutcome(outcome);
}

bool CMainView::RunFindOutcome(int outcome) {
  switch (outcome) {
    case CFindDlg::kFindNext: {
      // A further match inside the entry on show comes first.
      CEntry* selected = SelectedEntry();
      if (selected && dataView_->Entry() == selected && FindNextInEntry(*search_, *selected)) {
        ShowSearchMatch();
        return true;
      }
      CEntry* found = FindNextEntry(*search_, doc_->GetRoot(), selected);
      if (!found) {
        MessageBox(this, NothingFoundMessage(), QMessageBox::Ok, QMessageBox::Information);
        return false;
      }
      SelectEntryById(found->GetId());
      ShowSearchMatch();
      return true;
    }
    case CFindDlg::kFindAll: {
      const std::vector<CEntry*> found = FindAll(*doc_, *search_);
      UpdateSpecialNodes();
      if (found.empty()) {
        MessageBox(this, NothingFoundMessage(), QMessageBox::Ok, QMessageBox::Information);
        return false;
      }
      SelectSpecial(kNodeFind);
      RefreshRightPane();
      return true;
    }
    case CFindDlg::kStoreSearch: {
      if (ReadOnly()) return false;
      CEntry* folder = StoreSearch(*doc_, *search_);
      if (!folder) return false;
      RebuildTree(folder->GetId());
      return true;
    }
    default:
      return false;
  }
}

bool CMainView::EditSearchOptions() {
  CEntry* folder = SelectedEntry();
  if (ReadOnly() || !folder || !folder->IsSearchFolder()) return false;
  CFindData copy;
  copy.CopyFrom(*folder->GetSearch());
  const std::u16string before = copy.GetSearchText().ToU16String();
  CFindDlg dlg(copy, recentSearches_, settings::GetInt(kSettings, QStringLiteral("StoreSearchList"), 0) != 0,
               window());
  if (dlg.exec() == CFindDlg::kCancelled) return false;
  folder->GetSearch()->CopyFrom(copy);
  const std::u16string after = copy.GetSearchText().ToU16String();
  if (after != before) folder->SetName(FormText(20300, "%s", after));
  folder->Touch();
  doc_->SetModifiedFlag();
  model_->EntryChanged(folder);
  RefreshRightPane();
  return true;
}

void CMainView::ShowSearchMatch() {
  const CEntry* entry = dataView_->Entry();
  const CDataObject* object = nullptr;
  if (entry && search_->m_lastEntry == entry && search_->m_lastStart < 0) {
    const CDataObjects& objects = entry->GetDataObjects();
    const auto index = static_cast<size_t>(std::max(search_->m_lastObject, 0));
    if (index < objects.size()) object = objects[index].get();
  }
  dataView_->HighlightObject(object);
}

bool CMainView::FindNext(bool previous) {
  if (!doc_ || !doc_->GetRoot()) return false;
  if (search_->GetSearchText().empty()) {
    OpenFindDialog();
    return false;
  }
  search_->m_direction = previous ? CFindData::kUp : CFindData::kDown;
  return RunFindOutcome(CFindDlg::kFindNext);
}

// --- compact mode, always on top --------------------------------------------------------------

void CMainView::ToggleCompactMode() {
  auto* frame = qobject_cast<CMainFrame*>(window());
  if (compact_) {
    compact_->CloseWindow();
    delete compact_.data();
    if (frame) frame->show();
    emit StateChanged();
    return;
  }
  if (!frame) return;
  compact_ = new CCompactWnd(frame->CompactToolbarActions(), frame->CompactKeyActions());
  if (!compact_) {
    MessageBox(this, LoadQStringOr(20449, "Cannot create compact window."), QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  compact_->SetAlwaysOnTop(app_->Options().alwaysOnTop != 0);
  connect(compact_, &CCompactWnd::CloseRequested, this, [this, frame] {
    if (app_->Options().closeType == CAppOptions::kCloseMinimize) compact_->showMinimized();
    else frame->close();
  });
  connect(compact_, &CCompactWnd::SelectEntryRequested, this, [this](int32_t id) { SelectEntryById(id); });
  connect(compact_, &CCompactWnd::DataChanged, this, [this] {
    UpdateSpecialNodes();
    RefreshRightPane();
  });
  CEntry* e = SelectedEntry();
  compact_->ShowEntry(doc_, e ? e : (doc_ ? doc_->GetRoot() : nullptr));
  compact_->show();
  frame->hide();
}

void CMainView::ToggleAlwaysOnTop() {
  CAppOptions& o = app_->Options();
  o.alwaysOnTop = o.alwaysOnTop ? 0 : 1;
  // Only this value is written: the record's language is the one in use,
  // which may come from the command line and must not become the setting.
  settings::SetInt(kSettings, QStringLiteral("AlwaysOnTop"), o.alwaysOnTop);
  if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->ApplyAlwaysOnTop();
  if (compact_) compact_->SetAlwaysOnTop(o.alwaysOnTop != 0);
}

}  // namespace quillock
