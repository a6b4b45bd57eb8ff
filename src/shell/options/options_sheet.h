#pragma once
// COptionsSheet: the Options dialog. Its pages edit working copies of the
// application options, the open file's options and the template list;
// nothing takes effect before OK (RunOptions applies them).
#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

#include "model/file_options.h"
#include "model/template.h"
#include "shell/app/app_options.h"
#include "shell/binding/dx_control_set.h"

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillock {

// What the pages edit.
struct COptionsData {
  CAppOptions app;
  CFileOptions file;
  CTemplateArray templates;
  bool hasFile = false;       // a password file is open
  bool fileReadOnly = false;  // ... and may not be changed
  QString computerName;       // shown for the backup targets of one file
};

// A deep copy of a template list.
void CopyTemplates(const CTemplateArray& from, CTemplateArray& to);
// Whether two template lists hold equal templates in the same order.
bool SameTemplates(const CTemplateArray& a, const CTemplateArray& b);

// One page: a data-exchange table binding its controls to fields of the data.
class COptionsPage : public QWidget {
  Q_OBJECT
 public:
  explicit COptionsPage(COptionsData& data, QWidget* parent = nullptr)
      : QWidget(parent), m_data(data) {}

  // Fills the controls (once, before the page is first shown).
  virtual void Load();
  // Checks and writes the controls back; false keeps the sheet open.
  virtual bool Store();

 protected:
  COptionsData& m_data;
  PDXControlSet m_set;
  bool m_loaded = false;
};

class COptionsSheet : public QDialog {
  Q_OBJECT
 public:
  COptionsSheet(COptionsData& data, QWidget* parent = nullptr);

  // The page tree's pages in tree order (the "File Handling" node has none).
  const QList<COptionsPage*>& Pages() const { return m_pages; }
  template <class T>
  T* Page() const {
    for (COptionsPage* p : m_pages) {
      if (auto* page = qobject_cast<T*>(p)) return page;
    }
    return nullptr;
  }
  void ShowPage(COptionsPage* page);
  QTreeWidget* PageTree() const { return m_tree; }

  // OK: every page stores its controls; a page that refuses is shown.
  void accept() override;

 private:
  QTreeWidgetItem* AddPage(QTreeWidgetItem* parent, uint32_t title, QWidget* page);

  QTreeWidget* m_tree;
  QStackedWidget* m_stack;
  QList<COptionsPage*> m_pages;
};

}  // namespace quillock
