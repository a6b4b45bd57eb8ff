#pragma once
// CViewTreeEdit: editing the main view's tree: new entries (empty, from a
// template or a sample), folders, the entry editor, deleting, renaming,
// moving up and down, sorting a folder, dragging entries onto folders and
// data objects onto entries, and Define Template. Every change goes
// through the document's operations; the view follows the document, and
// this part only chooses what to select afterwards.
#include <QString>
#include <cstdint>
#include <functional>

#include "shell/mainwindow/view_part.h"

class QWidget;

namespace quillock {

class CEntry;
class CMainDoc;
class CTemplate;
class CTheApp;

class CViewTreeEdit : public CViewPart {
 public:
  CViewTreeEdit(CMainView& view, CTheApp& app);

  bool Handles(int id) const override;
  bool CanExecute(int id) const override;
  void Execute(int id) override;

  // Inserts a new entry through the editor: empty, or shaped by a template.
  // Returns the entry or null.
  CEntry* InsertNewEntry(const CTemplate* shape = nullptr);
  CEntry* NewFolder(bool startEditing = true);
  bool DeleteSelected(bool ask = true);
  bool MoveSelected(bool up);
  void StartRename();
  // Ends a rename: trimmed; empty names are refused.
  bool ApplyRename(CEntry* entry, const QString& text);
  bool DropEntry(CEntry* dragged, CEntry* target, bool copy);
  // Asks, then copies or moves the object to the target entry.
  bool DropDataObject(int32_t sourceEntryId, int32_t objectId, CEntry* target, bool copy);
  // Opens the editor for an entry (not a folder). True when stored.
  bool EditEntry(CEntry* entry);
  void SortSelected();
  // Define Template: a new template shaped like the selected entry.
  bool DefineTemplate();
  // What Edit Entry acts on: the selected entry, or in a folder the entry
  // selected in the folder list; null when none.
  CEntry* EditTarget() const;

  // The editor used for Edit Entry and new entries: returns the entry as
  // stored, null for Cancel. `folder` comes in as the folder the entry lives
  // in (or goes to) and may be changed by the editor. Tests replace it.
  using EntryEditor =
      std::function<CEntry*(CMainDoc& doc, CEntry* entry, CEntry** folder, QWidget* parent)>;
  void SetEntryEditor(EntryEditor editor) { m_editor = std::move(editor); }

 private:
  CTheApp& m_app;
  EntryEditor m_editor;
};

}  // namespace quillock
