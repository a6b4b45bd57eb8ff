/*
 * Implements the text dialog and its proposal helper. The constructor reads the current text
 * through the getter to preset the check box and the field. accept either stores the typed text
 * through the setter or clears it. RunWithProposal stores a proposed text before the dialog runs
 * and clears it again if the dialog is cancelled.
 */
#include "shell/dialogs/object_text_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shell/common/buddy_label.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {

CObjectTextDlg::CObjectTextDlg(const Texts& texts, Getter get, Setter set, bool proposed,
                               QWidget* parent)
    : QDialog(parent),
      m_texts(texts),
      m_set(std::move(set)),
      m_proposed(proposed),
      m_add(new QCheckBox(LoadQString(texts.addCheck), this)),
      m_text(new QLineEdit(this)) {
  setWindowTitle(LoadQString(texts.title));
  setObjectName(QString::fromLatin1(texts.objectName));
  const SecureString text = get();
  // An object that already has a text starts checked; one without a text starts unchecked.
  m_add->setChecked(!text.empty());
  m_text->setText(ToQString(text.view()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_add);
  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(texts.label, m_text, this), m_text);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  m_text->setFocus();
  resize(420, sizeHint().height());
}

void CObjectTextDlg::accept() {
  const QString text = m_text->text();
  // An unchecked box and an empty field both mean removal.
  if (m_add->isChecked() && !text.isEmpty()) {
    m_set(FromQString(text));
    QDialog::accept();
    return;
  }
  // Leaving the list: a text the user gave is removed only after a Yes.
  if (!m_proposed && MessageBox(this, m_texts.askRemove, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes) {
    // Answering No keeps the dialog open with nothing changed.
    return;
  }
  m_set({});
  QDialog::accept();
}

bool RunWithProposal(const CObjectTextDlg::Getter& get, const CObjectTextDlg::Setter& set,
                     const std::u16string& proposal,
                     const std::function<bool(bool proposed)>& run) {
  // Only an object with no text gets the proposal; an existing text is never replaced.
  const bool proposed = get().empty();
  if (proposed) set(proposal);
  if (run(proposed)) return true;
  // Cancel takes a proposal back: the object stays as it was.
  if (proposed) set({});
  return false;
}

}  // namespace quillock
