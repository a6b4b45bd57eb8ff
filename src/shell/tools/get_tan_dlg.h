#pragma once
// CGetTANDlg: "Get TAN". A plain list hands out its first free TAN at once;
// an iTAN list first asks "Which TAN do you need?" for the index the bank
// gives. The chosen TAN goes to the clipboard; OK marks it used with the
// amount and note typed.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quillock {

class CTAN;
class CTANList;

class CGetTANDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CGetTANDlg(CTANList& list, QWidget* parent = nullptr);
  ~CGetTANDlg() override;

  // The TAN shown (null while an iTAN list waits for the index).
  CTAN* Chosen() const { return m_chosen; }
  QWidget* QuestionGroup() const { return m_question; }
  QWidget* AnswerGroup() const { return m_answer; }
  QLineEdit* IndexField() const { return m_index; }
  QPushButton* GetButton() const { return m_get; }
  QPushButton* QuestionCancel() const { return m_questionCancel; }
  QLineEdit* TanField() const { return m_tan; }
  QLineEdit* BenField() const { return m_ben; }
  QLineEdit* AmountField() const { return m_amount; }
  QLineEdit* NoteField() const { return m_note; }
  QPushButton* OkButton() const { return m_ok; }

  // "Get": finds the free TAN of the typed index (a message when there is none).
  void OnGet();
  void accept() override;

 private:
  void ShowTan(CTAN& tan);

  CTANList& m_list;
  CTAN* m_chosen = nullptr;
  QWidget* m_question;
  QWidget* m_answer;
  QLineEdit* m_index;
  QPushButton* m_get;
  QPushButton* m_questionCancel;
  QLineEdit* m_tan;
  QLineEdit* m_ben;
  QLineEdit* m_amount;
  QLineEdit* m_note;
  QPushButton* m_ok;
};

// Get TAN: "No free TANs available" for a list without free TANs, else the
// dialog. True when a TAN was marked used.
bool RunGetTanDialog(QWidget* parent, CTANList& list);

}  // namespace quillock
