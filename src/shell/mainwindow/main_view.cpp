#include "shell/mainwindow/main_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/settings.h"
#include "model/embedded_files.h"
#include "model/entry.h"
#include "model/entry_sort.h"
#include "model/find.h"
#include "model/main_doc.h"
#include "model/records/autofill_log.h"
#include "model/records/embedded_file.h"
#include "model/records/find_data.h"
#include "model/template.h"
#include "model/templates_file.h"
#include "shell/app/app_options.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/master_password_dlg.h"
#include "shell/entryview/action_host.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"
#include "shell/entryview/file_actions.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/find_dlg.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/sort_dlg.h"
#include "shell/tools/generator_dlg.h"
#include "shell/tools/learn_dialogs.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");

QString Path(const CEntry& entry) {
  return ToQString(entry.GetPath().view());
}

QStringList Headers(uint32_t id) {
  return LoadQString(id).split(QLatin1Char('\t'));
}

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

CMainView::CMainView(CTheApp* app, QWidget* parent) : QWidget(parent), m_app(app) {
  m_clock.start();
  m_search = std::make_unique<CFindData>();
  const CFindSettings findSettings = LoadFindSettings(AppSettings());
  m_search->m_options = findSettings.flags;
  for (const std::u16string& text : findSettings.recentTexts) m_recentSearches << ToQString(text);
  m_editor = [this](CMainDoc& doc, CEntry* entry, CEntry** folder, QWidget* parent) -> CEntry* {
    // The editor hides the main window while "&Hide main window" is checked.
    QWidget* owner = parent ? parent->window() : nullptr;
    return quillock::EditEntry(&doc, *entry, kEditorEditEntry, folder, ReadOnly(), owner) ? entry
                                                                                          : nullptr;
  };

  m_model = new CEntryTreeModel(this);
  m_model->SetImageList(&m_images);
  m_tree = new CEntryTree;
  m_tree->SetTreeModel(m_model);
  m_tree->SetTypeAheadSearch([this](const QString& text) { return TypeAheadSearch(text); });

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
          [this](const QStringList& paths) { EmbedFiles(paths); });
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
  connect(m_dataView, &CDataView::dataChanged, this, [this] {
    if (CEntry* e = SelectedEntry()) m_model->EntryChanged(e);
    UpdateSpecialNodes();
    emit stateChanged();
  });
  connect(m_dataView, &CDataView::selectEntryRequested, this,
          [this](int32_t id) { SelectEntryById(id); });
  connect(m_dataView, &CDataView::editEntryRequested, this, [this](int32_t id) {
    if (CEntry* e = m_doc ? m_doc->FindEntryById(id) : nullptr) EditEntry(e);
  });
  connect(m_dataView, &CDataView::commandRequested, this, &CMainView::commandRequested);
}

CMainView::~CMainView() {
  if (m_compact) delete m_compact.data();
}

void CMainView::ShutDown() {
  disconnect(m_model, nullptr, this, nullptr);
  disconnect(m_tree, nullptr, this, nullptr);
  disconnect(m_tree->selectionModel(), nullptr, this, nullptr);
  m_doc = nullptr;
}

void CMainView::SavePositions() {
  settings::SaveNumberList(QStringLiteral("MainSplitter"), m_splitter->sizes());
}

void CMainView::SetDocument(CMainDoc* doc) {
  m_doc = doc;
  m_history.Clear();
  m_selectedId = 0;
  RebuildTree(0);
  m_tree->setFocus();
}

bool CMainView::ReadOnly() const {
  return !m_doc || m_doc->IsReadOnly() || m_doc->IsPlaceholder();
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
  if (const CFindData* search = StoredSearch(m_doc)) {
    specials.push_back(
        {kNodeFind, ToQString(FormText(20300, "%s", search->GetSearchText().view()))});
  }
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
  m_model->Reset(m_doc ? m_doc->GetRoot() : nullptr, ComputeSpecials(), ReadOnly());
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
      std::vector<CEntry*> matches;
      for (CEntry* e = m_doc->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
        if (!e->IsFolder() && MatchesSearch(*entry->GetSearch(), *e)) matches.push_back(e);
      }
      m_folderList->Model()->ShowFolder(entry, matches);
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
      headers = Headers(20184);
      label = LoadQString(20183);
      for (const auto& file : m_doc->GetEmbeddedFiles()) {
        rows.push_back({nullptr,
                        file->GetId(),
                        {ToQString(file->GetFile().GetFileName().view()),
                         ToQString(FormText(u"%1", "%u", file->GetFile().GetSize()))}});
      }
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
        rows.push_back({e,
                        0,
                        {e ? Path(*e) : QString(), ToQString(record->GetSettingName().view()),
                         QLocale().toString(time, QLocale::ShortFormat)}});
      }
      break;
    case kNodeFind:
      headers = Headers(20295);
      if (const CFindData* search = StoredSearch(m_doc)) {
        label = ToQString(FormText(20300, "%s", search->GetSearchText().view()));
        for (CEntry* e = m_doc->GetRoot()->GetFirstChild(); e; e = e->GetNextInTree()) {
          if (!e->IsFolder() && MatchesSearch(*search, *e)) rows.push_back({e, 0, {Path(*e)}});
        }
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
  auto* frame = qobject_cast<CMainFrame*>(window());
  QMenu menu(this);
  if (list->SpecialKind() == kNodeEmbeddedFiles) {
    if (frame) {
      menu.addAction(frame->Action(cmd::kEmbedFile));
      QAction* open = menu.addAction(frame->Action(cmd::kOpenEmbedded)->text());
      open->setEnabled(frame->Action(cmd::kOpenEmbedded)->isEnabled());
      connect(open, &QAction::triggered, this,
              [this] { emit commandRequested(cmd::kOpenEmbedded); });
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
        m_doc->SetModifiedFlag();
        RefreshRightPane();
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
    case cmd::kPasswordGenerator:
    case cmd::kLearnPasswords:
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
  CEntry* e = SelectedEntry();
  const bool ro = ReadOnly();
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
  const CAppOptions& o = m_app->Options();
  switch (id) {
    case cmd::kAlwaysOnTop:
      return o.alwaysOnTop != 0;
    case cmd::kEnableAutoFill:
      return o.autoFill != 0;
    case cmd::kEnableAutoNew:
      return o.autoNew != 0;
    case cmd::kCompactMode:
      return m_compact != nullptr;
    default:
      return false;
  }
}

bool CMainView::Execute(int id) {
  if (!IsAvailable(id)) return false;
  if (!CanExecute(id) && id != cmd::kMinimize) return true;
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
      if (RunChangeMasterPassword(window(), *m_doc)) RebuildTree(m_selectedId);
      break;
    case cmd::kEmbedFile:
      EmbedFiles({});
      break;
    case cmd::kOpenEmbedded:
      for (CEmbeddedFile* file : ChosenEmbeddedFiles()) OpenStoredFile(window(), file->GetFile());
      break;
    case cmd::kExtractFile:
      for (CEmbeddedFile* file : ChosenEmbeddedFiles())
        ExtractStoredFile(window(), file->GetFile());
      break;
    case cmd::kDeleteEmbedded:
      DeleteChosenEmbeddedFiles();
      break;
    case cmd::kFind:
      OpenFindDialog();
      break;
    case cmd::kEditSearch:
      EditSearchOptions();
      break;
    case cmd::kFindNext:
      FindNext(false);
      break;
    case cmd::kFindPrevious:
      FindNext(true);
      break;
    case cmd::kRename:
      StartRename();
      break;
    case cmd::kPasswordGenerator:
      RunGeneratorFromMenu(window());
      break;
    case cmd::kLearnPasswords:
      RunLearnMode(*m_doc, window());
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
    case cmd::kEnableAutoFill:
      m_app->Options().autoFill = m_app->Options().autoFill ? 0 : 1;
      settings::SetInt(kSettings, QStringLiteral("AutoFill"), m_app->Options().autoFill);
      break;
    case cmd::kEnableAutoNew:
      m_app->Options().autoNew = m_app->Options().autoNew ? 0 : 1;
      settings::SetInt(kSettings, QStringLiteral("AutoNew"), m_app->Options().autoNew);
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
  if (ReadOnly() || !m_doc->GetRoot()) return nullptr;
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
  if (shape) {
    shape->ApplyTo(*entry);
    entry->UpdateExpiryDate();
  }
  CEntry* folder = target;
  CEntry* stored = m_editor(*m_doc, entry.get(), &folder, this);
  if (!stored) {
    entry.reset();
    m_doc->SetEntryCounter(counter);
    return nullptr;
  }
  // After the selected entry, unless the editor chose another folder.
  if (folder && folder != target) {
    target = folder;
    afterSelected = false;
    target->SetExpanded(true);
  }
  CEntry* inserted = afterSelected ? m_doc->InsertEntry(selected, std::move(entry), false)
                                   : m_doc->InsertEntry(target, std::move(entry), true);
  m_model->EntryInserted(inserted);
  UpdateSpecialNodes();
  SelectEntryById(inserted->GetId());
  return inserted;
}

CEntry* CMainView::NewFolder(bool startEditing) {
  if (ReadOnly() || !m_doc->GetRoot()) return nullptr;
  CEntry* selected = SelectedEntry();
  if (selected && (!selected->IsFolder() || selected->IsSearchFolder())) return nullptr;
  CEntry* target = selected ? selected : m_doc->GetRoot();
  CEntry* folder = m_doc->InsertEntry(target, m_doc->CreateEntry(20027u, true), true);
  m_model->EntryInserted(folder);
  m_tree->expand(m_model->IndexOf(target));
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
    if (MessageBox(this, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                   QMessageBox::No) != QMessageBox::Yes)
      return false;
  }
  // The selection moves to a neighbour before the item goes.
  CEntry* next = e->GetNextSibling() ? e->GetNextSibling() : e->GetPrevSibling();
  if (!next) next = e->GetParent();
  m_tree->setCurrentIndex(m_model->IndexOf(next));
  ++m_rebuilding;
  const bool removing = m_model->BeginRemoveEntry(e);
  m_doc->DeleteEntry(e);
  if (removing) m_model->EndRemoveEntry();
  --m_rebuilding;
  UpdateSpecialNodes();
  RefreshRightPane();
  return true;
}

bool CMainView::MoveSelected(bool up) {
  CEntry* e = SelectedEntry();
  if (ReadOnly() || !e || e->IsRoot()) return false;
  if (!(up ? m_doc->MoveUp(e) : m_doc->MoveDown(e))) return false;
  RebuildTree(e->GetId());
  return true;
}

void CMainView::StartRename() {
  CEntry* e = SelectedEntry();
  if (ReadOnly() || !e || e->IsRoot()) return;
  m_tree->StartEditing(m_tree->currentIndex());
}

bool CMainView::ApplyRename(CEntry* entry, const QString& text) {
  if (!m_doc || !entry || entry->IsRoot() || ReadOnly()) return false;
  const QString name = text.trimmed();
  if (name.isEmpty()) {
    MessageBox(this, 20022, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  if (ToQString(entry->GetName().view()) == name) return false;
  entry->SetName(FromQString(name));
  entry->Touch();
  m_doc->SetModifiedFlag();
  m_model->EntryChanged(entry);
  if (entry->GetId() == m_selectedId) RefreshRightPane();
  return true;
}

// --- editor ---------------------------------------------------------------------------

bool CMainView::EditEntry(CEntry* entry) {
  if (!m_doc || !entry || entry->IsFolder()) return false;
  const int32_t id = entry->GetId();
  CEntry* parentBefore = entry->GetParent();
  CEntry* folder = parentBefore;
  CEntry* stored = m_editor(*m_doc, entry, &folder, this);
  if (!stored) return false;
  if (stored != entry) m_model->EntryReplaced(entry, stored);
  if (folder && folder != parentBefore && folder->IsFolder() && !ReadOnly()) {
    // The entry moves to the end of the folder chosen in the editor.
    if (std::unique_ptr<CEntry> node = m_doc->UnlinkEntry(stored)) {
      folder->SetExpanded(true);
      m_doc->InsertEntry(folder, std::move(node), true);
    }
    RebuildTree(id);
  } else if (stored->GetParent() != parentBefore) {
    RebuildTree(id);
  } else {
    stored->SetImageIndex(-1);
    m_model->EntryChanged(stored);
    UpdateSpecialNodes();
    RefreshRightPane();
  }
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
  if (!m_doc || ReadOnly() || !dragged || !target || dragged->IsRoot()) return false;
  if (target->IsSearchFolder() || !target->IsFolder() || target == dragged ||
      dragged->IsAncestorOf(target))
    return false;
  std::unique_ptr<CEntry> node;
  if (copy) {
    node = m_doc->DuplicateSubtree(dragged);
    for (CEntry* e = node.get(); e; e = e->GetNextInTree(node.get())) {
      e->SetCreated(0);
      e->SetModified(0);
    }
  } else {
    node = m_doc->UnlinkEntry(dragged);
  }
  if (!node) return false;
  target->SetExpanded(true);
  CEntry* placed = m_doc->InsertEntry(target, std::move(node), true);
  m_doc->SetModifiedFlag();
  RebuildTree(placed->GetId());
  return true;
}

bool CMainView::DropDataObject(int32_t sourceEntryId, int32_t objectId, CEntry* target, bool copy) {
  if (!m_doc || ReadOnly() || !target || target->IsFolder() || target->IsRoot()) return false;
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
  std::unique_ptr<CDataObject> duplicate = object->Clone();
  duplicate->SetId(0);
  duplicate->SetKeyObject(&m_doc->GetKeyObject());
  target->AddDataObject(std::move(duplicate));
  target->Touch();
  if (!copy) {
    auto& objects = source->GetDataObjects();
    int32_t position = -1;
    source->FindDataObject(objectId, &position);
    if (position >= 0) objects.erase(objects.begin() + position);
    source->Touch();
  }
  m_doc->SetModifiedFlag();
  UpdateSpecialNodes();
  RefreshRightPane();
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
  if (ReadOnly() || !folder || !folder->IsFolder() || folder->IsSearchFolder()) return;
  const int placement = settings::GetInt(kSettings, QStringLiteral("SubFolderPos"), 0);
  const bool recursive = settings::GetInt(kSettings, QStringLiteral("SortSubFolders"), 0) != 0;
  const QString name = folder->IsRoot() ? LoadQString(20051) : ToQString(folder->GetName().view());
  CSortDlg dlg(name, folder->HasFolderChildren(), placement, recursive, this);
  if (dlg.exec() != QDialog::Accepted) return;
  m_doc->SortFolder(folder, dlg.Placement(), dlg.Recursive());
  settings::SetInt(kSettings, QStringLiteral("SubFolderPos"), dlg.Placement());
  settings::SetInt(kSettings, QStringLiteral("SortSubFolders"), dlg.Recursive() ? 1 : 0);
  m_doc->SetModifiedFlag();
  RebuildTree(folder->GetId());
}

std::vector<CEmbeddedFile*> CMainView::ChosenEmbeddedFiles() const {
  std::vector<CEmbeddedFile*> files;
  if (!m_doc || SelectedKind() != kNodeEmbeddedFiles || !IsFolderListShown()) return files;
  for (const QModelIndex& index : m_folderList->selectionModel()->selectedRows()) {
    const CFolderListModel::Row* row = m_folderList->Model()->RowAt(index.row());
    if (!row) continue;
    for (const auto& file : m_doc->GetEmbeddedFiles()) {
      if (file->GetId() == row->otherId) files.push_back(file.get());
    }
  }
  return files;
}

bool CMainView::EmbedFiles(const QStringList& given) {
  if (!m_doc || ReadOnly()) return false;
  QStringList paths = given;
  if (paths.isEmpty()) {
    const QString path =
        QFileDialog::getOpenFileName(window(), PlainCommandText(cmd::kEmbedFile), QString(),
                                     QtFileFilter(ToQString(ExtractFileFilter())));
    if (path.isEmpty()) return false;
    paths << path;
  }
  bool any = false;
  for (const QString& path : paths) {
    if (EmbedFile(*m_doc, ToFsPath(FromQString(path)))) {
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
  if (MessageBox(this, 20008, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) != QMessageBox::Yes)
    return false;
  std::vector<int32_t> ids;
  for (CEmbeddedFile* file : files) ids.push_back(file->GetId());
  for (int32_t id : ids) DeleteEmbeddedFile(*m_doc, id);
  const bool nodeGoes = m_doc->GetEmbeddedFiles().empty();
  if (nodeGoes) SelectEntryById(0);
  UpdateSpecialNodes();
  RefreshRightPane();
  return true;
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
  SaveTemplates(templates, AppSettings());
  if (auto* frame = qobject_cast<CMainFrame*>(window())) frame->RebuildTemplateCommands();
  return true;
}

// --- type-ahead ------------------------------------------------------------------------------

bool CMainView::TypeAheadSearch(const QString& text) {
  if (!m_doc || !m_doc->GetRoot() || text.isEmpty()) return false;
  // The find operation with "&Entries" only, forward from the selection.
  CFindData search;
  search.SetSearchText(FromQString(text));
  search.m_options = CFindData::kEntries;
  search.m_direction = CFindData::kDown;
  CEntry* found = FindNextEntry(search, m_doc->GetRoot(), SelectedEntry());
  if (!found) return false;
  SelectEntryById(found->GetId());
  return true;
}

void CMainView::OpenFindDialog() {
  if (!m_doc) return;
  const bool storeList = settings::GetInt(kSettings, QStringLiteral("StoreSearchList"), 0) != 0;
  CFindDlg dlg(*m_search, m_recentSearches, storeList, window());
  const int outcome = dlg.exec();
  if (outcome == CFindDlg::kCancelled) return;
  m_recentSearches = dlg.RecentTexts();
  settings::SetInt(kSettings, QStringLiteral("StoreSearchList"), dlg.StoreList() ? 1 : 0);
  CFindSettings findSettings;
  findSettings.flags = m_search->m_options;
  for (const QString& t : m_recentSearches) findSettings.recentTexts.push_back(FromQString(t));
  SaveFindSettings(AppSettings(), findSettings, dlg.StoreList());
  RunFindOutcome(outcome);
}

bool CMainView::RunFindOutcome(int outcome) {
  switch (outcome) {
    case CFindDlg::kFindNext: {
      // A further match inside the entry on show comes first.
      CEntry* selected = SelectedEntry();
      if (selected && m_dataView->Entry() == selected && FindNextInEntry(*m_search, *selected)) {
        ShowSearchMatch();
        return true;
      }
      CEntry* found = FindNextEntry(*m_search, m_doc->GetRoot(), selected);
      if (!found) {
        MessageBox(this, NothingFoundMessage(), QMessageBox::Ok, QMessageBox::Information);
        return false;
      }
      SelectEntryById(found->GetId());
      ShowSearchMatch();
      return true;
    }
    case CFindDlg::kFindAll: {
      const std::vector<CEntry*> found = FindAll(*m_doc, *m_search);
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
      CEntry* folder = StoreSearch(*m_doc, *m_search);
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
  CFindDlg dlg(copy, m_recentSearches,
               settings::GetInt(kSettings, QStringLiteral("StoreSearchList"), 0) != 0, window());
  if (dlg.exec() == CFindDlg::kCancelled) return false;
  folder->GetSearch()->CopyFrom(copy);
  const std::u16string after = copy.GetSearchText().ToU16String();
  if (after != before) folder->SetName(FormText(20300, "%s", after));
  folder->Touch();
  m_doc->SetModifiedFlag();
  m_model->EntryChanged(folder);
  RefreshRightPane();
  return true;
}

void CMainView::ShowSearchMatch() {
  const CEntry* entry = m_dataView->Entry();
  const CDataObject* object = nullptr;
  if (entry && m_search->m_lastEntry == entry && m_search->m_lastStart < 0) {
    const CDataObjects& objects = entry->GetDataObjects();
    const auto index = static_cast<size_t>(std::max(m_search->m_lastObject, 0));
    if (index < objects.size()) object = objects[index].get();
  }
  m_dataView->HighlightObject(object);
}

bool CMainView::FindNext(bool previous) {
  if (!m_doc || !m_doc->GetRoot()) return false;
  if (m_search->GetSearchText().empty()) {
    OpenFindDialog();
    return false;
  }
  m_search->m_direction = previous ? CFindData::kUp : CFindData::kDown;
  return RunFindOutcome(CFindDlg::kFindNext);
}

// --- compact mode, always on top --------------------------------------------------------------

void CMainView::ToggleCompactMode() {
  auto* frame = qobject_cast<CMainFrame*>(window());
  if (m_compact) {
    m_compact->CloseWindow();
    delete m_compact.data();
    if (frame) frame->show();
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
  connect(m_compact, &CCompactWnd::dataChanged, this, [this] {
    UpdateSpecialNodes();
    RefreshRightPane();
  });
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
