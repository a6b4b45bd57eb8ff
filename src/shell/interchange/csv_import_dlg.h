#pragma once
// CImportCSVDlg: "Import Comma Separated File" (dialog 183): separator,
// qualifier and header of the file, the columns with their prompt, type and
// import flag, a preview of the data, and whether all or only the selected
// lines are imported. CColumnDataDlg ("Column Data", dialog 205) edits one
// column.
#include <QDialog>
#include <vector>

#include "interchange/csv_import.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QTreeWidget;

namespace quillock {

class CColumnDataDlg : public QDialog {
  Q_OBJECT
 public:
  CColumnDataDlg(const CCsvColumn& column, QWidget* parent = nullptr);
  // The column as edited (name unchanged).
  CCsvColumn Column() const;

  QLineEdit* PromptEdit() const { return m_prompt; }
  QComboBox* TypeCombo() const { return m_type; }
  QCheckBox* ExcludeBox() const { return m_exclude; }

 private:
  CCsvColumn m_column;
  QLineEdit* m_prompt;
  QComboBox* m_type;
  QCheckBox* m_exclude;
};

class CCsvPreviewModel;

class CImportCSVDlg : public QDialog {
  Q_OBJECT
 public:
  // csv has its settings guessed and the file loaded already.
  explicit CImportCSVDlg(CCsvImport& csv, QWidget* parent = nullptr);
  ~CImportCSVDlg() override;

  // The records to import: null for all, else the selected preview lines.
  const std::vector<size_t>* Selection() const;

  // The column dialog for a column; tests answer it through the hook.
  void EditColumn(int column);
  using ColumnEditor = std::function<bool(CCsvColumn& column)>;
  static void SetColumnEditorHook(ColumnEditor editor);

  QComboBox* SeparatorCombo() const { return m_separator; }
  QComboBox* QualifierCombo() const { return m_qualifier; }
  QCheckBox* HeaderBox() const { return m_header; }
  QTreeWidget* ColumnList() const { return m_columns; }
  QTableView* Preview() const { return m_preview; }
  QRadioButton* AllButton() const { return m_all; }
  QRadioButton* SelectedButton() const { return m_selected; }

  // OK: checks the input and closes only when it is complete.
  void accept() override;

 private:
  void OnSettingsChanged();
  void FillColumns();
  CCsvSettings SettingsFromControls() const;
  void ShowSettings(const CCsvSettings& settings);

  CCsvImport& m_csv;
  QComboBox* m_separator;
  QComboBox* m_qualifier;
  QCheckBox* m_header;
  QTreeWidget* m_columns;
  QTableView* m_preview;
  CCsvPreviewModel* m_model;
  QRadioButton* m_all;
  QRadioButton* m_selected;
  std::vector<size_t> m_selection;
  bool m_updating = false;
};

}  // namespace quillock
