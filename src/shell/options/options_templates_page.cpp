/*
 * Implements the templates page of Options, which edits m_data.templates, the sheet's working
 * copy, in place. Nine commands are actions on tool buttons; CanRun decides for each from the
 * selection and the list, and UpdateActions applies it after every selection change and every
 * refill. Each command changes the array and then calls Fill with the rows to select. The template
 * editor and the file prompt are function members set in the constructor.
 */
#include "shell/options/options_templates_page.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/paths.h"
#include "model/entry.h"
#include "model/templates_file.h"
#include "shell/binding/dx_types.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/options/options_texts.h"

namespace quillock {
namespace {

using namespace options_texts;

// Joins the template's labels with ", " for the Content column.
QString ContentText(const CTemplate& t) {
  QStringList labels;
  for (const std::u16string& label : t.m_labels) labels << ToQString(label);
  return labels.join(QStringLiteral(", "));
}

}  // namespace

COptionsTemplatesPage::COptionsTemplatesPage(COptionsData& data, QWidget* parent)
    : COptionsPage(data, parent) {
  // The commands in two rows of buttons.
  auto* toolbar = new QGridLayout;
  // Five buttons per row: commands 0 to 4 fill the first row and 5 to 8 the second, so Defaults
  // (the seventh) lands at row 1, column 1.
  int column = 0;
  const std::pair<int, uint32_t> commands[] = {{kCmdNew, kNewTemplate},
                                               {kCmdEdit, kEditTemplate},
                                               {kCmdCopy, kCopyTemplate},
                                               {kCmdDelete, kDeleteTemplates},
                                               {kCmdMoveUp, kMoveUp},
                                               {kCmdMoveDown, kMoveDown},
                                               {kCmdDefaults, kDefaultTemplates},
                                               {kCmdExport, kExportTemplates},
                                               {kCmdImport, kImportTemplates}};
  for (const auto& [id, text] : commands) {
    auto* a = new QAction(LoadQString(text), this);
    auto* button = new QToolButton;
    button->setDefaultAction(a);
    button->setAutoRaise(true);
    toolbar->addWidget(button, column / 5, column % 5);
    ++column;
    connect(a, &QAction::triggered, this, [this, id] { Run(id); });
    // Kept by command id so UpdateActions can enable each action from CanRun.
    m_actions.insert(id, a);
  }
  m_list = new QTreeWidget;
  SetControlId(m_list, kIdList);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setHeaderLabels({LoadQString(kColumnName), LoadQString(kColumnContent)});
  m_list->header()->resizeSection(0, 150);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (CanRun(kCmdEdit)) Run(kCmdEdit);
  });
  auto* note = new QLabel(LoadQString(kBuiltInNote));
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toolbar);
  layout->addWidget(m_list, 1);
  layout->addWidget(note);

  // Edits a scratch entry made from the template; only when the editor returns true is the result
  // taken back, so Cancel leaves the template untouched.
  m_editor = [](CTemplate& tmpl, QWidget* parent) {
    std::unique_ptr<CTemplateScratch> scratch = MakeTemplateScratch(tmpl);
    if (!EditEntry(nullptr, *scratch->entry, kEditorEditTemplate, nullptr, false, parent))
      return false;
    TakeTemplateFromScratch(tmpl, *scratch->entry);
    return true;
  };
  // An open dialog for Import, a save dialog with a proposed file name for Export; an empty string
  // means the user cancelled.
  m_prompt = [this](const QString& title, bool open) {
    const QString filter = QtFileFilter(ToQString(TemplateFileFilter()));
    const QString name = ToQString(ProposedTemplateFileName());
    return open ? QFileDialog::getOpenFileName(window(), title, {}, filter)
                : QFileDialog::getSaveFileName(window(), title, name, filter);
  };
}

void COptionsTemplatesPage::Load() {
  // Filled only before the first load; later loads keep the current list.
  if (!m_loaded) Fill({});
  COptionsPage::Load();
}

// Rebuilds every row, marks built-in templates with " (*)", selects the given indices and makes
// the first of them current without changing the selection.
void COptionsTemplatesPage::Fill(const std::vector<size_t>& select) {
  m_list->clear();
  const CTemplateArray& templates = m_data.templates;
  for (size_t i = 0; i < templates.size(); ++i) {
    const CTemplate& t = templates[i];
    QString name = ToQString(t.GetDisplayName());
    if (t.IsBuiltIn()) name += QStringLiteral(" (*)");
    auto* item = new QTreeWidgetItem(QStringList{name, ContentText(t)});
    m_list->addTopLevelItem(item);
    if (std::find(select.begin(), select.end(), i) != select.end()) item->setSelected(true);
  }
  if (!select.empty())
    m_list->setCurrentItem(m_list->topLevelItem(int(select.front())), 0,
                           QItemSelectionModel::NoUpdate);
  UpdateActions();
}

// Selected row indices in ascending order.
std::vector<size_t> COptionsTemplatesPage::Selected() const {
  std::vector<size_t> rows;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    if (m_list->topLevelItem(i)->isSelected()) rows.push_back(size_t(i));
  }
  return rows;
}

bool COptionsTemplatesPage::CanRun(int id) const {
  const std::vector<size_t> rows = Selected();
  const size_t count = m_data.templates.size();
  switch (id) {
    case kCmdNew:
    case kCmdImport:
      return true;
    case kCmdEdit:
    case kCmdCopy:
      return rows.size() == 1;
    case kCmdDelete:
    case kCmdExport:
      return !rows.empty();
    case kCmdDefaults: {
      CTemplateArray defaults;
      defaults.ResetToDefaults();
      return !SameTemplates(defaults, m_data.templates);
    }
    case kCmdMoveUp:
      // Move Up needs a selected row whose upper neighbour is unselected: rows {0,1} give false,
      // rows {2,3} give true.
      return std::any_of(rows.begin(), rows.end(), [&](size_t r) {
        return r > 0 && std::find(rows.begin(), rows.end(), r - 1) == rows.end();
      });
    case kCmdMoveDown:
      return std::any_of(rows.begin(), rows.end(), [&](size_t r) {
        return r + 1 < count && std::find(rows.begin(), rows.end(), r + 1) == rows.end();
      });
    default:
      return false;
  }
}

void COptionsTemplatesPage::UpdateActions() {
  for (auto it = m_actions.begin(); it != m_actions.end(); ++it)
    it.value()->setEnabled(CanRun(it.key()));
}

void COptionsTemplatesPage::Run(int id) {
  // Buttons and double clicks both pass through this check, so a command cannot run when its
  // button would be disabled.
  if (!CanRun(id)) return;
  CTemplateArray& templates = m_data.templates;
  const std::vector<size_t> rows = Selected();
  switch (id) {
    case kCmdNew:
    case kCmdCopy: {
      // The limit is checked before anything is made, so a full list shows the warning and adds
      // nothing.
      if (!templates.CanAdd()) {
        MessageBox(window(), TooManyTemplatesMessage(), QMessageBox::Ok, QMessageBox::Warning);
        return;
      }
      // New opens the editor and adds nothing on Cancel; Copy adds the copy at once without the
      // editor.
      auto tmpl = id == kCmdCopy ? std::make_unique<CTemplate>(templates[rows.front()])
                                 : std::make_unique<CTemplate>();
      if (id == kCmdCopy) {
        // A copy is never built-in: it takes the display name.
        tmpl->m_name = tmpl->GetDisplayName();
        tmpl->m_builtIn = false;
      } else if (!m_editor(*tmpl, window())) {
        return;
      }
      templates.Add(std::move(tmpl));
      // The added template is last and becomes the selection.
      Fill({templates.size() - 1});
      return;
    }
    case kCmdEdit:
      // The selection is kept and the rows refreshed only when the editor returned true.
      if (m_editor(templates[rows.front()], window())) Fill(rows);
      return;
    case kCmdDelete: {
      if (MessageBox(window(), DeleteTemplatesQuestion(int32_t(rows.size())),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                     QMessageBox::No) != QMessageBox::Yes)
        return;
      std::u16string message;
      // When Delete refuses, its message is shown and the rows are not rebuilt.
      if (!templates.Delete(rows, &message)) {
        MessageBox(window(), message, QMessageBox::Ok, QMessageBox::Warning);
        return;
      }
      Fill({});
      return;
    }
    case kCmdDefaults:
      if (MessageBox(window(), ResetTemplatesQuestion(), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes)
        return;
      templates.ResetToDefaults();
      Fill({});
      return;
    case kCmdMoveUp:
    case kCmdMoveDown:
      Move(id == kCmdMoveUp);
      return;
    case kCmdExport:
      Export();
      return;
    case kCmdImport:
      Import();
      return;
    default:
      return;
  }
}

// Works on deep copies, then rebuilds the array in the new order and selects the moved rows.
void COptionsTemplatesPage::Move(bool up) {
  CTemplateArray& templates = m_data.templates;
  std::vector<std::unique_ptr<CTemplate>> list;
  for (const auto& t : templates) list.push_back(std::make_unique<CTemplate>(*t));
  std::vector<char> selected(list.size(), 0);
  for (size_t r : Selected()) selected[r] = 1;
  // Each selected template changes place with the unselected one beside it.
  if (up) {
    // Walking down from the top moves a selected block as a whole: A B C D with C and D selected
    // becomes A C B D, then A C D B.
    for (size_t i = 1; i < list.size(); ++i) {
      if (selected[i] && !selected[i - 1]) {
        std::swap(list[i], list[i - 1]);
        std::swap(selected[i], selected[i - 1]);
      }
    }
  } else {
    // Counts down from the next-to-last index; Run only gets here with a selection, so the list is
    // not empty.
    for (size_t i = list.size() - 1; i-- > 0;) {
      if (selected[i] && !selected[i + 1]) {
        std::swap(list[i], list[i + 1]);
        std::swap(selected[i], selected[i + 1]);
      }
    }
  }
  templates.Clear();
  std::vector<size_t> select;
  for (size_t i = 0; i < list.size(); ++i) {
    templates.Add(std::move(list[i]));
    if (selected[i]) select.push_back(i);
  }
  Fill(select);
}

void COptionsTemplatesPage::Export() {
  const std::vector<size_t> rows = Selected();
  // The title is given the number of selected templates; an empty name from the prompt ends the
  // export.
  const QString file = m_prompt(ToQString(ExportTemplatesTitle(int32_t(rows.size()))), false);
  if (file.isEmpty()) return;
  std::vector<const CTemplate*> chosen;
  for (size_t r : rows) chosen.push_back(&m_data.templates[r]);
  std::u16string message;
  // Only the selected templates are written, in list order; a failure shows the returned message.
  if (!ExportTemplates(ToFsPath(FromQString(file)), chosen, &message))
    MessageBox(window(), message, QMessageBox::Ok, QMessageBox::Warning);
}

void COptionsTemplatesPage::Import() {
  const QString file = m_prompt(LoadQString(kImportTemplates), true);
  if (file.isEmpty()) return;
  std::u16string message;
  // The current templates are passed along with the file; on failure the message is shown and the
  // list stays unchanged.
  auto read = ReadTemplateFile(ToFsPath(FromQString(file)), m_data.templates, &message);
  if (!read) {
    MessageBox(window(), message, QMessageBox::Ok, QMessageBox::Warning);
    return;
  }
  std::vector<std::unique_ptr<CTemplate>> chosen;
  // Every template read is handed to ImportTemplates, and the rows are rebuilt with no selection.
  for (CImportedTemplate& t : *read) chosen.push_back(std::move(t.tmpl));
  ImportTemplates(m_data.templates, std::move(chosen));
  Fill({});
}

}  // namespace quillock
