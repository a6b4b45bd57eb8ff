/*
 * Runs the main view's find commands: the find dialog, find next and previous, editing a search
 * folder's options, and type-ahead selection, plus helpers for stored searches. One CFindData in
 * m_search keeps the text, options, direction and last match across calls. It and the recent texts
 * are loaded from settings on construction and saved after every dialog that is not cancelled.
 * RunFindOutcome acts on the dialog's result: the next match in the shown entry or another entry,
 * all matches under the find node, or a new search folder.
 */
#include "shell/mainwindow/view_find.h"

#include <algorithm>

#include "framework/format.h"
#include "framework/settings.h"
#include "model/entry.h"
#include "model/find.h"
#include "model/main_doc.h"
#include "model/records/find_data.h"
#include "shell/app/settings.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/data_view.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree_model.h"
#include "shell/mainwindow/find_dlg.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {
namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kStoreSearchList = QStringLiteral("StoreSearchList");

}  // namespace

CViewFind::CViewFind(CMainView& view) : CViewPart(view), m_search(std::make_unique<CFindData>()) {
  const CFindSettings findSettings = LoadFindSettings(settings::Store());
  m_search->m_options = findSettings.flags;
  for (const std::u16string& text : findSettings.recentTexts) m_recentSearches << ToQString(text);
}

CViewFind::~CViewFind() = default;

bool CViewFind::Handles(int id) const {
  switch (id) {
    case cmd::kFind:
    case cmd::kFindNext:
    case cmd::kFindPrevious:
    case cmd::kEditSearch:
      return true;
    default:
      return false;
  }
}

bool CViewFind::CanExecute(int id) const {
  if (!HasDocument()) return false;
  // Every command but Edit Search needs only a document; Edit Search also needs write access and a
  // selected search folder.
  if (id != cmd::kEditSearch) return true;
  const CEntry* e = m_view.SelectedEntry();
  return !m_view.IsReadOnly() && e && e->IsSearchFolder();
}

void CViewFind::Execute(int id) {
  switch (id) {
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
    default:
      break;
  }
}

bool CViewFind::StoresSearchList() const {
  return settings::GetInt(kSettings, kStoreSearchList, 0) != 0;
}

CFindData* CViewFind::StoredSearch(CMainDoc* doc) {
  if (!doc) return nullptr;
  // The result search wins when it has text; otherwise the newest saved search with text, scanning
  // from the end.
  if (!doc->GetResultSearch().GetSearchText().empty()) return &doc->GetResultSearch();
  const auto& searches = doc->GetSavedSearches();
  for (auto it = searches.rbegin(); it != searches.rend(); ++it) {
    if (*it && !(*it)->GetSearchText().empty()) return it->get();
  }
  return nullptr;
}

QString CViewFind::ResultTitle(const CFindData& search) {
  return ToQString(FormText(20300, "%s", search.GetSearchText().view()));
}

bool CViewFind::TypeAheadSearch(const QString& text) {
  CMainDoc* doc = m_view.Document();
  // Example: typing "ab" builds a throwaway search on entries only; m_search and its direction
  // stay untouched.
  if (!doc || !doc->GetRoot() || text.isEmpty()) return false;
  // The find operation with "&Entries" only, forward from the selection.
  CFindData search;
  search.SetSearchText(FromQString(text));
  search.m_options = CFindData::kEntries;
  search.m_direction = CFindData::kDown;
  CEntry* found = FindNextEntry(search, doc->GetRoot(), m_view.SelectedEntry());
  if (!found) return false;
  m_view.SelectEntryById(found->GetId());
  return true;
}

void CViewFind::OpenFindDialog() {
  if (!m_view.Document()) return;
  CFindDlg dlg(*m_search, m_recentSearches, StoresSearchList(), m_view.window());
  const int outcome = dlg.exec();
  // Cancelling leaves recent texts and settings as they were.
  if (outcome == CFindDlg::kCancelled) return;
  m_recentSearches = dlg.RecentTexts();
  settings::SetInt(kSettings, kStoreSearchList, dlg.StoreList() ? 1 : 0);
  CFindSettings findSettings;
  findSettings.flags = m_search->m_options;
  for (const QString& t : m_recentSearches) findSettings.recentTexts.push_back(FromQString(t));
  SaveFindSettings(settings::Store(), findSettings, dlg.StoreList());
  // Settings are saved before the search runs, so the new options stay even when nothing is found.
  RunFindOutcome(outcome);
}

bool CViewFind::RunFindOutcome(int outcome) {
  CMainDoc* doc = m_view.Document();
  switch (outcome) {
    case CFindDlg::kFindNext: {
      // A further match inside the entry on show comes first.
      CEntry* selected = m_view.SelectedEntry();
      // Matching inside the entry is tried only when the data view shows the selected entry.
      if (selected && m_view.DataView()->Entry() == selected &&
          FindNextInEntry(*m_search, *selected)) {
        ShowSearchMatch();
        return true;
      }
      // With no further match in the shown entry, the search moves on to other entries from the
      // selected one.
      CEntry* found = FindNextEntry(*m_search, doc->GetRoot(), selected);
      if (!found) {
        MessageBox(&m_view, NothingFoundMessage(), QMessageBox::Ok, QMessageBox::Information);
        return false;
      }
      m_view.SelectEntryById(found->GetId());
      ShowSearchMatch();
      return true;
    }
    case CFindDlg::kFindAll: {
      // The results show under their special node.
      const std::vector<CEntry*> found = FindAll(*doc, *m_search);
      if (found.empty()) {
        MessageBox(&m_view, NothingFoundMessage(), QMessageBox::Ok, QMessageBox::Information);
        return false;
      }
      m_view.SelectSpecial(kNodeFind);
      return true;
    }
    case CFindDlg::kStoreSearch: {
      // Read-only documents fail without a message.
      if (m_view.IsReadOnly()) return false;
      CMainView::CPaneBatch batch(m_view);
      CEntry* folder = StoreSearch(*doc, *m_search);
      if (!folder) return false;
      m_view.SelectEntryById(folder->GetId());
      return true;
    }
    default:
      return false;
  }
}

bool CViewFind::EditSearchOptions() {
  CEntry* folder = m_view.SelectedEntry();
  CMainDoc* doc = m_view.Document();
  if (m_view.IsReadOnly() || !folder || !folder->IsSearchFolder()) return false;
  // The dialog edits a copy, so cancelling leaves the folder's search unchanged.
  CFindData copy;
  copy.CopyFrom(*folder->GetSearch());
  const std::u16string before = copy.GetSearchText().ToU16String();
  CFindDlg dlg(copy, m_recentSearches, StoresSearchList(), m_view.window());
  if (dlg.exec() == CFindDlg::kCancelled) return false;
  CMainView::CPaneBatch batch(m_view);
  folder->GetSearch()->CopyFrom(copy);
  const std::u16string after = copy.GetSearchText().ToU16String();
  // Renames only when the text changed, using the same resource text that ResultTitle uses.
  if (after != before) doc->RenameEntry(*folder, FormText(20300, "%s", after));
  doc->EntryChanged(*folder);
  return true;
}

void CViewFind::ShowSearchMatch() {
  CDataView* dataView = m_view.DataView();
  const CEntry* entry = dataView->Entry();
  const CDataObject* object = nullptr;
  // An object is highlighted only when the last match lies in the shown entry and has no start
  // position (m_lastStart below 0); otherwise null clears the highlight.
  if (entry && m_search->m_lastEntry == entry && m_search->m_lastStart < 0) {
    const CDataObjects& objects = entry->GetDataObjects();
    // A negative m_lastObject is read as 0, and an index past the list leaves the highlight null.
    const auto index = static_cast<size_t>(std::max(m_search->m_lastObject, 0));
    if (index < objects.size()) object = objects[index].get();
  }
  dataView->HighlightObject(object);
}

bool CViewFind::FindNext(bool previous) {
  CMainDoc* doc = m_view.Document();
  if (!doc || !doc->GetRoot()) return false;
  // With no text yet the dialog opens instead, and false is returned whatever it finds.
  if (m_search->GetSearchText().empty()) {
    OpenFindDialog();
    return false;
  }
  // The direction stays in m_search, so a later dialog search runs the way it was last set.
  m_search->m_direction = previous ? CFindData::kUp : CFindData::kDown;
  return RunFindOutcome(CFindDlg::kFindNext);
}

}  // namespace quillock
