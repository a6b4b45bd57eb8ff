/*
 * Carries out the tree-editing commands: it decides which of them are enabled, picks the target
 * folder and position, opens the entry editor, and asks before a delete or a data-object drop.
 * Every change is then handed to the document's operations. Each change is wrapped in a CPaneBatch
 * on the view, and afterwards the new or moved entry is selected by id. The editor is a
 * replaceable function object: the default opens the entry dialog, and it reports through its
 * return value and its folder out-parameter. Define Template writes to the application's template
 * list and its settings rather than to the document.
 */
#include "shell/mainwindow/view_tree_edit.h"

#include "framework/format.h"
#include "framework/settings.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/template.h"
#include "model/templates_file.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/entry_tree.h"
#include "shell/mainwindow/folder_list.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/mainwindow/sort_dlg.h"

namespace quillock {
namespace {

// Settings group that SortSelected reads its remembered choices from and writes them back to.
const QString kSettings = QStringLiteral("Settings");

// The sample kinds 1 to 4 are the four default templates.
int SampleKind(int id) {
  // Any other id gives 0, which Handles and Execute take to mean "not a sample command".
  switch (id) {
    case cmd::kSamplePassword:
      return 1;
    case cmd::kSamplePinCard:
      return 2;
    case cmd::kSampleBanking:
      return 3;
    case cmd::kSampleLicense:
      return 4;
    default:
      return 0;
  }
}

bool IsTemplateCommand(int id) {
  // Inclusive range; it can hold more ids than there are templates, so CanExecute also checks the
  // index against the current count.
  return id >= cmd::kTemplateFirst && id <= cmd::kTemplateLast;
}

}  // namespace

CViewTreeEdit::CViewTreeEdit(CMainView& view, CTheApp& app) : CViewPart(view), m_app(app) {
  // Default editor: it opens the entry dialog in the kEditorEditEntry mode with the view's
  // read-only state. It returns the same entry pointer when the dialog reports true, else null.
  // With no parent, the owner is null.
  m_editor = [this](CMainDoc& doc, CEntry* entry, CEntry** folder, QWidget* parent) -> CEntry* {
    // The editor hides the main window while "&Hide main window" is checked.
    QWidget* owner = parent ? parent->window() : nullptr;
    return quillock::EditEntry(&doc, *entry, kEditorEditEntry, folder, m_view.IsReadOnly(), owner)
               ? entry
               : nullptr;
  };
}

// --- commands -----------------------------------------------------------------------

bool CViewTreeEdit::Handles(int id) const {
  switch (id) {
    case cmd::kEmptyEntry:
    case cmd::kFolder:
    case cmd::kEditEntry:
    case cmd::kDelete:
    case cmd::kMoveUp:
    case cmd::kMoveDown:
    case cmd::kSort:
    case cmd::kRename:
    case cmd::kDefineTemplate:
      return true;
    default:
      // Any id not listed above counts only when it is a sample or a template command.
      return SampleKind(id) != 0 || IsTemplateCommand(id);
  }
}

bool CViewTreeEdit::CanExecute(int id) const {
  const CMainDoc* doc = m_view.Document();
  if (!doc) return false;
  const CEntry* e = m_view.SelectedEntry();
  const bool ro = m_view.IsReadOnly();
  switch (id) {
    case cmd::kFolder:
      // These are the same selections that NewFolder accepts: nothing, or a folder that is not a
      // search folder.
      return !ro && (!e || (e->IsFolder() && !e->IsSearchFolder())) &&
             m_view.SelectedKind() <= kNodeEntry;
    case cmd::kEditEntry:
      // Goes through EditTarget, so an entry selected in the folder list also enables it.
      return EditTarget() != nullptr;
    case cmd::kDefineTemplate:
      // Not blocked by read-only, since the template goes to the application's list and the
      // document is not changed.
      return e && !e->IsFolder();
    case cmd::kDelete:
    case cmd::kRename:
      return !ro && e && !e->IsRoot();
    case cmd::kMoveUp:
      // A neighbour is needed on that side; for example, a first child cannot move up.
      return !ro && e && !e->IsRoot() && e->GetPrevSibling();
    case cmd::kMoveDown:
      return !ro && e && !e->IsRoot() && e->GetNextSibling();
    case cmd::kSort:
      return !ro && e && e->IsFolder() && !e->IsSearchFolder() && e->GetFirstChild();
    default:
      // New entries: empty, samples and templates.
      if (ro || !doc->GetRoot()) return false;
      return !IsTemplateCommand(id) ||
             static_cast<size_t>(id - cmd::kTemplateFirst) < m_app.Templates().size();
  }
}

void CViewTreeEdit::Execute(int id) {
  switch (id) {
    case cmd::kEmptyEntry:
      InsertNewEntry();
      break;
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
    case cmd::kRename:
      StartRename();
      break;
    default:
      if (const int kind = SampleKind(id)) {
        // The default template lives only until this statement's block ends; InsertNewEntry
        // applies it to the new entry during the call.
        const std::unique_ptr<CTemplate> shape = CTemplate::CreateDefault(kind);
        InsertNewEntry(shape.get());
      } else if (IsTemplateCommand(id)) {
        InsertNewEntry(&m_app.Templates()[static_cast<size_t>(id - cmd::kTemplateFirst)]);
      }
      break;
  }
}

CEntry* CViewTreeEdit::EditTarget() const {
  CEntry* e = m_view.SelectedEntry();
  // A non-folder selected in the tree is used before anything in the folder list.
  if (e && !e->IsFolder()) return e;
  // In a folder, Edit Entry acts on the entry selected in the folder list.
  if (m_view.IsFolderListShown()) {
    CFolderList* list = m_view.FolderList();
    const QModelIndex current = list->currentIndex();
    CEntry* row = current.isValid() ? list->Model()->EntryAt(current.row()) : nullptr;
    // The current row must also be selected; a current index on its own is not enough.
    if (row && !row->IsFolder() && list->selectionModel()->isRowSelected(current.row(), {}))
      return row;
  }
  return nullptr;
}

// --- insert, delete, rename, move -------------------------------------------------------

CEntry* CViewTreeEdit::InsertNewEntry(const CTemplate* shape) {
  CMainDoc* doc = m_view.Document();
  // Read-only documents and documents without a root get no new entry.
  if (m_view.IsReadOnly() || !doc->GetRoot()) return nullptr;
  CEntry* selected = m_view.SelectedEntry();
  // The target folder: the selected folder, else the selected item's parent, else the root.
  CEntry* target = doc->GetRoot();
  bool afterSelected = false;
  if (selected) {
    // Example: a plain folder F selected means the entry goes into F. An entry x inside F selected
    // means it goes into F right after x.
    if (selected->IsFolder() && !selected->IsSearchFolder()) {
      target = selected;
    } else if (selected->GetParent()) {
      target = selected->GetParent();
      afterSelected = !selected->IsFolder();
    }
  }
  // The counter is saved so that a cancelled editor undoes whatever CreateEntry did to it.
  const uint32_t counter = doc->GetEntryCounter();
  std::unique_ptr<CEntry> entry = doc->CreateEntry(false);
  if (shape) doc->ApplyTemplate(*entry, *shape);
  CEntry* folder = target;
  // The editor may replace `folder`; it is compared with target afterwards.
  CEntry* stored = m_editor(*doc, entry.get(), &folder, &m_view);
  if (!stored) {
    entry.reset();
    doc->SetEntryCounter(counter);
    return nullptr;
  }
  // The batch is opened only after a successful edit, and it spans both the insertion and the
  // selection.
  CMainView::CPaneBatch batch(m_view);
  // After the selected entry, unless the editor chose another folder.
  if (folder && folder != target) {
    target = folder;
    afterSelected = false;
    target->SetExpanded(true);
  }
  CEntry* inserted = afterSelected ? doc->InsertEntry(selected, std::move(entry), false)
                                   : doc->InsertEntry(target, std::move(entry), true);
  m_view.SelectEntryById(inserted->GetId());
  return inserted;
}

CEntry* CViewTreeEdit::NewFolder(bool startEditing) {
  CMainDoc* doc = m_view.Document();
  if (m_view.IsReadOnly() || !doc->GetRoot()) return nullptr;
  CEntry* selected = m_view.SelectedEntry();
  // Only a plain folder or an empty selection can receive a new folder.
  if (selected && (!selected->IsFolder() || selected->IsSearchFolder())) return nullptr;
  CEntry* target = selected ? selected : doc->GetRoot();
  CEntry* folder = nullptr;
  {
    // The inner scope closes the batch before StartRename opens the inline editor on the new row.
    CMainView::CPaneBatch batch(m_view);
    folder = doc->InsertEntry(target, doc->CreateEntry(20027u, true), true);
    // The target is expanded so the new folder's row is visible to select and rename.
    m_view.Tree()->expand(m_view.TreeModel()->IndexOf(target));
    m_view.SelectEntryById(folder->GetId());
  }
  // With startEditing false the folder keeps its initial name without an inline edit.
  if (startEditing) StartRename();
  return folder;
}

bool CViewTreeEdit::DeleteSelected(bool ask) {
  CEntry* e = m_view.SelectedEntry();
  if (m_view.IsReadOnly() || !e || e->IsRoot()) return false;
  if (ask) {
    const std::u16string path = e->GetPath().ToU16String();
    const std::u16string text = FormText(e->IsFolder() ? 20182 : 20019, "%s", path);
    if (MessageBox(&m_view, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                   QMessageBox::No) != QMessageBox::Yes)
      return false;
  }
  // The selection moves to a neighbour before the item goes.
  CEntry* next = e->GetNextSibling() ? e->GetNextSibling() : e->GetPrevSibling();
  // The next sibling is preferred, then the previous one. An only child hands the selection to its
  // parent, which exists because the root cannot be deleted.
  if (!next) next = e->GetParent();
  m_view.Tree()->setCurrentIndex(m_view.TreeModel()->IndexOf(next));
  m_view.Document()->DeleteEntry(e);
  return true;
}

bool CViewTreeEdit::MoveSelected(bool up) {
  CEntry* e = m_view.SelectedEntry();
  if (m_view.IsReadOnly() || !e || e->IsRoot()) return false;
  // The result is whatever the document's MoveUp or MoveDown reports.
  return up ? m_view.Document()->MoveUp(e) : m_view.Document()->MoveDown(e);
}

void CViewTreeEdit::StartRename() {
  CEntry* e = m_view.SelectedEntry();
  if (m_view.IsReadOnly() || !e || e->IsRoot()) return;
  // Opens the tree's inline editor on the current row; the typed name comes back through
  // ApplyRename.
  m_view.Tree()->StartEditing(m_view.Tree()->currentIndex());
}

bool CViewTreeEdit::ApplyRename(CEntry* entry, const QString& text) {
  if (!entry || entry->IsRoot() || m_view.IsReadOnly()) return false;
  // Example: "  Mail " becomes "Mail"; text made only of blanks gives the warning and no rename.
  const QString name = text.trimmed();
  if (name.isEmpty()) {
    MessageBox(&m_view, 20022, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  // A trimmed name equal to the current one returns false and leaves the document untouched.
  if (ToQString(entry->GetName().view()) == name) return false;
  m_view.Document()->RenameEntry(*entry, FromQString(name));
  return true;
}

// --- editor ---------------------------------------------------------------------------

bool CViewTreeEdit::EditEntry(CEntry* entry) {
  CMainDoc* doc = m_view.Document();
  if (!doc || !entry || entry->IsFolder()) return false;
  // The id is kept so the entry can be selected again after the document has moved it.
  const int32_t id = entry->GetId();
  CEntry* parentBefore = entry->GetParent();
  CEntry* folder = parentBefore;
  // The editor stores through the document, which tells the view.
  CEntry* stored = m_editor(*doc, entry, &folder, &m_view);
  if (!stored) return false;
  CMainView::CPaneBatch batch(m_view);
  // The entry moves only when the editor chose a different target that is a folder and the view is
  // writable.
  if (folder && folder != parentBefore && folder->IsFolder() && !m_view.IsReadOnly()) {
    // The entry moves to the end of the folder chosen in the editor.
    folder->SetExpanded(true);
    doc->MoveEntry(stored, folder, true);
  }
  // When the parent changed, the selection follows the entry into its new folder.
  if (stored->GetParent() != parentBefore) m_view.SelectEntryById(id);
  return true;
}

// --- drag and drop ------------------------------------------------------------------------

bool CViewTreeEdit::DropEntry(CEntry* dragged, CEntry* target, bool copy) {
  CMainDoc* doc = m_view.Document();
  if (!doc || m_view.IsReadOnly() || !dragged || !target || dragged->IsRoot()) return false;
  // An entry cannot be dropped onto a search folder, a non-folder, itself or one of its own
  // descendants; the last would put a folder inside its own subtree.
  if (target->IsSearchFolder() || !target->IsFolder() || target == dragged ||
      dragged->IsAncestorOf(target))
    return false;
  CMainView::CPaneBatch batch(m_view);
  CEntry* placed = dragged;
  if (copy) {
    std::unique_ptr<CEntry> node = doc->DuplicateSubtree(dragged);
    // The walk is bounded by the copy's root, so it clears the created and modified times of every
    // node in the copied subtree and nothing beyond it.
    for (CEntry* e = node.get(); e; e = e->GetNextInTree(node.get())) {
      e->SetCreated(0);
      e->SetModified(0);
    }
    target->SetExpanded(true);
    placed = doc->InsertEntry(target, std::move(node), true);
  } else {
    target->SetExpanded(true);
    // A move the document refuses returns false and changes no selection.
    if (!doc->MoveEntry(dragged, target, true)) return false;
  }
  m_view.SelectEntryById(placed->GetId());
  return true;
}

bool CViewTreeEdit::DropDataObject(int32_t sourceEntryId, int32_t objectId, CEntry* target,
                                   bool copy) {
  CMainDoc* doc = m_view.Document();
  // The target must be a non-root, non-folder entry.
  if (!doc || m_view.IsReadOnly() || !target || target->IsFolder() || target->IsRoot())
    return false;
  CEntry* source = doc->FindEntryById(sourceEntryId);
  // The document's transfer check runs before the question, so the question appears only for a
  // transfer that is allowed.
  if (!source || !CMainDoc::CanTransferDataObject(*source, objectId, *target, copy)) return false;
  const CDataObject* object = source->FindDataObject(objectId);
  const std::u16string label = object->GetLabel().ToU16String();
  const std::u16string name = target->GetName(true).ToU16String();
  const std::u16string question = FormText(copy ? 20201 : 20202, "%s%s", label, name);
  if (MessageBox(&m_view, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) != QMessageBox::Yes)
    return false;
  CMainView::CPaneBatch batch(m_view);
  // True when the document's transfer returns a result.
  return doc->TransferDataObject(*source, objectId, *target, copy) != nullptr;
}

// --- sort, templates ---------------------------------------------------------------------

void CViewTreeEdit::SortSelected() {
  CEntry* folder = m_view.SelectedEntry();
  if (m_view.IsReadOnly() || !folder || !folder->IsFolder() || folder->IsSearchFolder()) return;
  // The remembered placement and recursion preset the dialog; they are written back only on OK and
  // then used for the sort.
  const int placement = settings::GetInt(kSettings, QStringLiteral("SubFolderPos"), 0);
  const bool recursive = settings::GetInt(kSettings, QStringLiteral("SortSubFolders"), 0) != 0;
  // The root is shown with a loaded label instead of its own name.
  const QString name = folder->IsRoot() ? LoadQString(20051) : ToQString(folder->GetName().view());
  CSortDlg dlg(name, folder->HasFolderChildren(), placement, recursive, &m_view);
  if (dlg.exec() != QDialog::Accepted) return;
  settings::SetInt(kSettings, QStringLiteral("SubFolderPos"), dlg.Placement());
  settings::SetInt(kSettings, QStringLiteral("SortSubFolders"), dlg.Recursive() ? 1 : 0);
  m_view.Document()->SortFolder(folder, dlg.Placement(), dlg.Recursive());
}

bool CViewTreeEdit::DefineTemplate() {
  CEntry* entry = m_view.SelectedEntry();
  if (!entry || entry->IsFolder()) return false;
  CTemplateArray& templates = m_app.Templates();
  // When the list cannot take another template, a warning is shown and nothing is added.
  if (!templates.CanAdd()) {
    MessageBox(&m_view, TooManyTemplatesMessage(), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  auto shape = std::make_unique<CTemplate>();
  // The template takes its shape from the entry and its name from the entry's name.
  shape->FromEntry(*entry);
  shape->m_name = entry->GetName().ToU16String();
  if (!templates.Add(std::move(shape))) return false;
  // Saved to the settings store at once. When the window is a CMainFrame, its template commands
  // are rebuilt so the new template is offered.
  SaveTemplates(templates, settings::Store());
  if (auto* frame = qobject_cast<CMainFrame*>(m_view.window())) frame->RebuildTemplateCommands();
  return true;
}

}  // namespace quillock
