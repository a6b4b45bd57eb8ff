/*
 * Implements the Options dialog: a tree of page titles beside a stack of pages. Selecting a tree
 * item loads its page, if not yet loaded, and shows it; OK stores every page in tree order and
 * stays open on the first one that refuses. Pages fill their controls only when first shown, and a
 * page never shown writes nothing back. Also holds the deep copy and comparison of template lists.
 */
#include "shell/options/options_sheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/common/qt_text.h"
#include "shell/options/options_pages.h"
#include "shell/options/options_templates_page.h"
#include "shell/options/options_texts.h"

namespace quillock {

// Clears the target, adds a copy of each template and carries m_countRead over as well.
void CopyTemplates(const CTemplateArray& from, CTemplateArray& to) {
  to.Clear();
  for (const auto& t : from) to.Add(std::make_unique<CTemplate>(*t));
  to.m_countRead = from.m_countRead;
}

bool SameTemplates(const CTemplateArray& a, const CTemplateArray& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Equal sizes, then each pair must compare equal and share the built-in flag; order counts, so
    // two swapped templates differ.
    if (!(a[i] == b[i]) || a[i].IsBuiltIn() != b[i].IsBuiltIn()) return false;
  }
  return true;
}

void COptionsPage::Load() {
  if (m_loaded) return;
  m_loaded = true;
  // Attach and LoadControls run once; a second Load returns at once and keeps the controls' edits.
  m_set.Attach(this);
  m_set.LoadControls();
}

bool COptionsPage::Store() {
  // A page never shown still holds the values it was given.
  if (!m_loaded) return true;
  // && stops at a failed validation, so nothing is written unless every control passes.
  return m_set.ValidateControls() && m_set.StoreControls();
}

COptionsSheet::COptionsSheet(COptionsData& data, QWidget* parent) : QDialog(parent) {
  using namespace options_texts;
  setObjectName(QStringLiteral("OptionsSheet"));
  setWindowTitle(LoadQString(kOptionsTitle));
  m_tree = new QTreeWidget;
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(false);
  m_tree->setMaximumWidth(170);
  m_stack = new QStackedWidget;

  // The order of these calls fixes m_pages and so the order in which OK stores: Display, Common,
  // This File, Templates, Security, System. The File Handling node holds a plain widget and is not
  // in m_pages.
  AddPage(nullptr, kPageDisplay, new COptionsDisplayPage(data));
  QTreeWidgetItem* files = AddPage(nullptr, kPageFileHandling, new QWidget);
  AddPage(files, kPageCommon, new COptionsCommonFilePage(data));
  AddPage(files, kPageThisFile, new COptionsThisFilePage(data));
  AddPage(nullptr, kPageTemplates, new COptionsTemplatesPage(data));
  AddPage(nullptr, kPageSecurity, new COptionsSecurityPage(data));
  AddPage(nullptr, kPageSystem, new COptionsSystemPage(data));
  m_tree->expandAll();

  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    // The "File Handling" node shows its first child's page.
    if (item->childCount() > 0) item = item->child(0);
    QWidget* page = m_stack->widget(item->data(0, Qt::UserRole).toInt());
    if (auto* p = qobject_cast<COptionsPage*>(page)) p->Load();
    m_stack->setCurrentWidget(page);
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* body = new QHBoxLayout;
  body->addWidget(m_tree);
  body->addWidget(m_stack, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addWidget(buttons);
  // The first page, Display, is selected and loaded when the dialog opens.
  ShowPage(m_pages.first());
}

QTreeWidgetItem* COptionsSheet::AddPage(QTreeWidgetItem* parent, uint32_t title, QWidget* page) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
  item->setText(0, LoadQString(title));
  const int index = m_stack->addWidget(page);
  // The stack index kept in the item is how a tree selection finds its page.
  item->setData(0, Qt::UserRole, index);
  if (auto* p = qobject_cast<COptionsPage*>(page)) m_pages << p;
  return item;
}

void COptionsSheet::ShowPage(COptionsPage* page) {
  const int index = m_stack->indexOf(page);
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    // Matching only leaf items skips the File Handling node; setting the current item also runs
    // the selection handler.
    if ((*it)->data(0, Qt::UserRole).toInt() == index && (*it)->childCount() == 0) {
      m_tree->setCurrentItem(*it);
      break;
    }
  }
  page->Load();
  m_stack->setCurrentWidget(page);
}

void COptionsSheet::accept() {
  for (COptionsPage* page : m_pages) {
    // Pages before the refusing one have already written into the data; the refusing page is shown
    // and the dialog stays open.
    if (!page->Store()) {
      ShowPage(page);
      return;
    }
  }
  QDialog::accept();
}

}  // namespace quillock
