#pragma once
// CViewFind: the main view's find. The working search and the recent search
// texts (kept in the settings), the Find dialog, Find Next and Find Previous
// (a further match inside the entry on show first, then the next entry),
// Find All with its results under the special node, storing a search as a
// search folder, the options of a search folder, and the tree's type-ahead
// search.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "shell/mainwindow/view_part.h"

namespace quillock {

class CEntry;
class CFindData;
class CMainDoc;

class CViewFind : public CViewPart {
 public:
  explicit CViewFind(CMainView& view);
  ~CViewFind() override;

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // The dialog, and what was chosen in it.
  void OpenFindDialog();
  // Find Next / Find Previous with the working search (the dialog when it
  // has no text yet). True when an entry was selected.
  bool FindNext(bool previous);
  // Marks the data object of the search's last match in the data view.
  void ShowSearchMatch();
  // "Edit search options..." of the selected search folder; a changed text
  // renames it.
  bool EditSearchOptions();
  // Type-ahead in the tree: the next entry whose name holds the text.
  bool TypeAheadSearch(const QString& text);
  CFindData& WorkingSearch() { return *m_search; }

  // The document's stored search: that of the last Find All, else the last
  // saved search with a text (a file written elsewhere); null when none.
  static CFindData* StoredSearch(CMainDoc* doc);
  // The title of a search's results: Find "text".
  static QString ResultTitle(const CFindData& search);

 private:
  bool RunFindOutcome(int outcome);
  bool StoresSearchList() const;

  std::unique_ptr<CFindData> m_search;  // plain texts, no key object
  QStringList m_recentSearches;
};

}  // namespace quillock
