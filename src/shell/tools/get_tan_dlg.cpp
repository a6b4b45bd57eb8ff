/*
 * Hands out one free TAN from a CTANList and marks it used on OK. The dialog has a question panel
 * and an answer panel. For an iTAN list it first asks for an index, and shows the answer only
 * after OnGet finds a free TAN with that index; for other lists it goes straight to the first free
 * TAN. ShowTan records the choice in m_chosen, fills the read-only TAN and BEN fields and copies
 * the TAN to the clipboard. accept then records the usage time, amount and note.
 */
#include "shell/tools/get_tan_dlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/tan_list.h"
#include "shell/common/buddy_label.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/action_host.h"
#include "shell/tools/secret_text.h"
#include "tools/tan_tools.h"

namespace quillock {

namespace {
constexpr uint32_t kIdNoFreeTans = 21150;  // "No free TANs available"
constexpr uint32_t kIdTitle = 21151;       // "Get TAN"
constexpr uint32_t kIdWhich = 21152;       // "Which TAN do you need?"
constexpr uint32_t kIdIndex = 21153;       // "Index:"
constexpr uint32_t kIdGet = 21154;         // "Get"
constexpr uint32_t kIdCopied = 21155;      // "The TAN has been copied to the clipboard. "
constexpr uint32_t kIdExplain = 21156;     // "If the transaction has completed successfully ..."
constexpr uint32_t kIdTan = 21157;         // "TAN:"
constexpr uint32_t kIdBen = 21158;         // "BEN:"
constexpr uint32_t kIdAmount = 21159;      // "Amount:"
constexpr uint32_t kIdNote = 21160;        // "Note:"
constexpr uint32_t kIdNotFound = 21161;    // "Cannot find free TAN with index %1."
constexpr uint32_t kIdOk = 20060;          // "OK"
constexpr uint32_t kIdCancel = 20061;      // "Cancel"
}  // namespace

CGetTANDlg::CGetTANDlg(CTANList& list, QWidget* parent)
    : QDialog(parent),
      m_list(list),
      m_question(new QWidget(this)),
      m_answer(new QWidget(this)),
      m_index(new QLineEdit(m_question)),
      m_get(new QPushButton(LoadQString(kIdGet), m_question)),
      m_questionCancel(new QPushButton(LoadQString(kIdCancel), m_question)),
      m_tan(new QLineEdit(m_answer)),
      m_ben(new QLineEdit(m_answer)),
      m_amount(new QLineEdit(m_answer)),
      m_note(new QLineEdit(m_answer)),
      m_ok(new QPushButton(LoadQString(kIdOk), m_answer)) {
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("Dlg142"));
  auto* layout = new QVBoxLayout(this);
  // The fixed size constraint makes the dialog resize itself as panels are shown and hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  auto* question = new QVBoxLayout(m_question);
  question->setContentsMargins(0, 0, 0, 0);
  question->addWidget(new QLabel(LoadQString(kIdWhich), m_question));
  auto* indexRow = new QHBoxLayout;
  indexRow->addWidget(BuddyLabel(kIdIndex, m_index, m_question));
  indexRow->addWidget(m_index, 1);
  indexRow->addWidget(m_get);
  indexRow->addWidget(m_questionCancel);
  question->addLayout(indexRow);
  layout->addWidget(m_question);

  auto* answer = new QVBoxLayout(m_answer);
  answer->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(LoadQString(kIdCopied) + LoadQString(kIdExplain), m_answer);
  text->setWordWrap(true);
  text->setMinimumWidth(360);
  answer->addWidget(text);
  auto* form = new QFormLayout;
  m_tan->setReadOnly(true);
  m_ben->setReadOnly(true);
  form->addRow(BuddyLabel(kIdTan, m_tan, m_answer), m_tan);
  form->addRow(BuddyLabel(kIdBen, m_ben, m_answer), m_ben);
  form->addRow(BuddyLabel(kIdAmount, m_amount, m_answer), m_amount);
  form->addRow(BuddyLabel(kIdNote, m_note, m_answer), m_note);
  answer->addLayout(form);
  auto* okRow = new QHBoxLayout;
  okRow->addStretch(1);
  auto* answerCancel = new QPushButton(LoadQString(kIdCancel), m_answer);
  okRow->addWidget(m_ok);
  okRow->addWidget(answerCancel);
  answer->addLayout(okRow);
  layout->addWidget(m_answer);

  connect(m_get, &QPushButton::clicked, this, &CGetTANDlg::OnGet);
  connect(m_questionCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(answerCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (list.IsITAN()) {
    m_answer->hide();
    m_get->setDefault(true);
    m_index->setFocus();
  } else {
    m_question->hide();
    // If no free TAN is found, m_chosen stays null. accept then calls OnGet, which returns at once
    // because the hidden index field is empty.
    if (CTAN* tan = FirstFreeTan(list)) ShowTan(*tan);
  }
}

CGetTANDlg::~CGetTANDlg() {
  // The TAN and BEN fields, filled through SetLineEditSecret, are wiped when the dialog goes away.
  for (QLineEdit* field : {m_tan, m_ben}) WipeLineEdit(field);
}

void CGetTANDlg::OnGet() {
  // Once a TAN is chosen, further lookups are ignored, so the choice cannot change.
  if (m_chosen) return;
  const QString typed = m_index->text().trimmed();
  // Empty or blank input is ignored without a message.
  if (typed.isEmpty()) return;
  CTAN* tan = FindFreeTanByIndex(m_list, FromQString(typed));
  if (!tan) {
    // %1 is replaced by the trimmed text; for example, typing " 17 " reports index 17.
    MessageBox(this, LoadQString(kIdNotFound).replace(QStringLiteral("%1"), typed), QMessageBox::Ok,
               QMessageBox::Warning);
    return;
  }
  // Disables the index and Get and hides the question's Cancel, leaving the answer panel's OK and
  // Cancel as the buttons.
  m_index->setEnabled(false);
  m_get->setEnabled(false);
  m_questionCancel->hide();
  m_answer->show();
  ShowTan(*tan);
}

void CGetTANDlg::ShowTan(CTAN& tan) {
  m_chosen = &tan;
  // The same SecureString fills the field and goes to the clipboard.
  const SecureString number = tan.GetTAN();
  SetLineEditSecret(m_tan, number);
  SetLineEditSecret(m_ben, tan.GetBEN());
  m_ok->setDefault(true);
  // Focus moves to the amount for typing, and OK becomes the default button, so Enter then
  // confirms.
  m_amount->setFocus();
  // Refits the dialog after the answer panel has been filled.
  adjustSize();
  CActionHost(this).CopyToClipboard(number);
}

void CGetTANDlg::accept() {
  // Before any TAN is chosen, accept runs the lookup instead of closing.
  if (!m_chosen) {
    OnGet();
    return;
  }
  // Records the current time with the typed amount and note. Cancel leaves the TAN free, although
  // it has already been copied to the clipboard.
  MarkTanUsed(*m_chosen, NowFileTime(), FromQString(m_amount->text()), FromQString(m_note->text()));
  QDialog::accept();
}

bool RunGetTanDialog(QWidget* parent, CTANList& list) {
  // With no free TAN the dialog is never built; the user only gets a message.
  if (list.CountFree() == 0) {
    MessageBox(parent, kIdNoFreeTans, QMessageBox::Ok, QMessageBox::Information);
    return false;
  }
  CGetTANDlg dialog(list, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace quillock
