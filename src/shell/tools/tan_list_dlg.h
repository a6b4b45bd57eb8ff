#pragma once
// "Edit TAN List" and its small dialogs "Add new TANs" and "Index TANs". The
// list dialog works on a copy of the TANs and the iTAN flag; OK puts the copy
// back into the object, Cancel drops it.
#include <QDialog>
#include <vector>

#include "model/tan_list.h"
#include "shell/printing/print_run.h"
#include "tools/tan_tools.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace quillock {

// "Add new TANs" (dialog 141): pasted text and what its values are.
class CAddTansDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAddTansDlg(QWidget* parent = nullptr);
  ~CAddTansDlg() override;
  QPlainTextEdit* TextField() const { return m_text; }
  QComboBox* FieldsBox() const { return m_fields; }
  TanFields Fields() const;
  // Adds the TANs of the text to the list; returns how many.
  size_t AddTo(CTANList& list);

 private:
  QPlainTextEdit* m_text;
  QComboBox* m_fields;
};

// "Index TANs" (dialog 237): which TANs, and the first number.
class CIndexTansDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CIndexTansDlg(bool hasSelection, QWidget* parent = nullptr);
  TanIndexOption Option() const;
  int32_t StartNumber() const;
  QRadioButton* OptionButton(int option) const { return m_options[option]; }
  QSpinBox* StartBox() const { return m_start; }

 private:
  QRadioButton* m_options[3] = {};
  QSpinBox* m_start;
};

class CTANListDlg : public QDialog {
  Q_OBJECT
 public:
  enum Column { kIndex, kTan, kBen, kUsage, kAmount, kNote };

  explicit CTANListDlg(CTANList& list, QWidget* parent = nullptr);
  ~CTANListDlg() override;

  // The working copy.
  std::vector<CTAN>& Tans() { return m_tans; }
  QTreeWidget* List() const { return m_list; }
  QPushButton* EditButton() const { return m_edit; }
  QPushButton* AddButton() const { return m_add; }
  QPushButton* IndexButton() const { return m_indexTans; }
  QPushButton* DeleteButton() const { return m_delete; }
  QPushButton* ReleaseButton() const { return m_release; }
  QPushButton* PrintButton() const { return m_print; }
  QCheckBox* ITanBox() const { return m_iTan; }

  void OnEdit();
  void OnAdd();
  void OnIndex();
  void OnDelete();
  void OnRelease();
  // Prints the six columns of every row (as shown) after the print dialog.
  void OnPrint();
  void accept() override;
  void SetPrintDialogHook(PrintDialogHook hook) { m_printDialogHook = std::move(hook); }

  // The rows selected, in list order.
  std::vector<size_t> SelectedRows() const;

 private:
  void FillRows();
  void FillRow(size_t row);
  // Every column but the note as wide as its widest text.
  void FitColumns();
  void UpdateButtons();

  CTANList& m_object;
  // A list object of our own holds the copy, so that new TANs get its key.
  CTANList m_copy;
  std::vector<CTAN>& m_tans;
  QTreeWidget* m_list;
  QPushButton* m_edit;
  QPushButton* m_add;
  QPushButton* m_indexTans;
  QPushButton* m_delete;
  QPushButton* m_release;
  QPushButton* m_print;
  QCheckBox* m_iTan;
  PrintDialogHook m_printDialogHook;
};

// Edit TAN list: true after OK.
bool RunTanListDialog(QWidget* parent, CTANList& list);

}  // namespace quillock
