#pragma once
// The dialogs of the script commands ("Script Command - SendKeys", ...): one
// dialog whose fields follow the command's type. Every one has "&Disable
// command"; those with texts have a "&Fields" menu that inserts the entry's
// data objects as "{name}".
#include <QDialog>
#include <functional>

#include "autofill/script_cmd.h"
#include "platform/desktop.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeWidget;

namespace quillock {

class CEntry;
class CMainDoc;
class CWindowFinderTool;

// What the command dialogs may look at.
struct CScriptEditContext {
  platform::Desktop* desktop = nullptr;
  // The target window of the setting being edited, found now (kNoWindow
  // when it is not open): EnterText and ClickButton list its controls.
  std::function<platform::WindowHandle()> targetWindow;
  // The entry whose data objects the "&Fields" menus offer.
  const CEntry* entry = nullptr;
  // SelectEntry lists the document's entries.
  CMainDoc* doc = nullptr;
};

class CScriptCommandDlg : public QDialog {
  Q_OBJECT
 public:
  // command: its type fixes the dialog; its arguments fill it.
  CScriptCommandDlg(const CScriptCmd& command, const CScriptEditContext& context,
                    QWidget* parent = nullptr);

  // The command as the dialog has it now.
  CScriptCmd Command() const;

  // For tests: the fields of the dialog (null where the type has none).
  QLineEdit* TextField() const { return m_text; }
  QPlainTextEdit* LongTextField() const { return m_longText; }
  QComboBox* ReferenceField() const { return m_reference; }
  QSpinBox* NumberField() const { return m_number; }
  QComboBox* ChoiceField() const { return m_choice; }
  QCheckBox* AutoCloseCheck() const { return m_autoClose; }
  QCheckBox* DisableCheck() const { return m_disable; }
  QTreeWidget* EntryList() const { return m_entries; }
  CWindowFinderTool* FinderTool() const { return m_finder; }
  // The names the "&Fields" menu offers, in entry order.
  QStringList FieldNames() const;

 private:
  void AddFieldsButton(QBoxLayout* layout);
  void InsertText(const QString& text);
  void FillReferences();

  const CScriptEditContext& m_context;
  CScriptCmd m_original;
  int m_type;
  bool m_quoted = false;
  QLineEdit* m_text = nullptr;           // keys, text, comment, SelectChar's text
  QPlainTextEdit* m_longText = nullptr;  // message, sub script
  QComboBox* m_reference = nullptr;      // edit field, button
  QSpinBox* m_number = nullptr;          // time, count
  QComboBox* m_choice = nullptr;         // seconds, type
  QCheckBox* m_autoClose = nullptr;
  QCheckBox* m_disable = nullptr;
  QTreeWidget* m_entries = nullptr;
  CWindowFinderTool* m_finder = nullptr;
  QWidget* m_lastText = nullptr;  // where "&Fields" inserts
};

}  // namespace quillock
