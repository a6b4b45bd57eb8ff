#pragma once
// CEditTANDlg: "Edit Transaction Number": index, TAN, BEN, whether and when
// it was used, amount and note of one TAN.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

namespace quillock {

class CTAN;

class CEditTANDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CEditTANDlg(CTAN& tan, QWidget* parent = nullptr);
  ~CEditTANDlg() override;

  QLineEdit* IndexField() const { return m_index; }
  QLineEdit* TanField() const { return m_tan; }
  QLineEdit* BenField() const { return m_ben; }
  QCheckBox* UsedBox() const { return m_used; }
  QDateEdit* DateField() const { return m_date; }
  QTimeEdit* TimeField() const { return m_time; }
  QLineEdit* AmountField() const { return m_amount; }
  QPlainTextEdit* NoteField() const { return m_note; }

  void accept() override;

 private:
  void UsedToggled(bool used);

  CTAN& m_target;
  QLineEdit* m_index;
  QLineEdit* m_tan;
  QLineEdit* m_ben;
  QCheckBox* m_used;
  QDateEdit* m_date;
  QTimeEdit* m_time;
  QLineEdit* m_amount;
  QPlainTextEdit* m_note;
};

}  // namespace quillock
