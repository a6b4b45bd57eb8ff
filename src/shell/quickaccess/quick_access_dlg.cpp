/*
 * Provides the two quick-access text dialogs. CQuickAccessDlg is the shared object-text dialog set
 * up with quick-access strings; it reads and writes the object's text through lambdas.
 * CMenuTextDlg is a one-field editor used by the organize dialog, and it refuses an empty text.
 * InstallQuickAccessDialogs registers RunQuickAccess as the quick-access handler, so the handler
 * works only after that call.
 */
#include "shell/quickaccess/quick_access_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/format.h"
#include "model/data_object.h"
#include "shell/common/buddy_label.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/quickaccess/quick_access_texts.h"

namespace quillock {

namespace texts = quick_access_texts;

namespace {

// The strings and object name the shared object-text dialog shows for quick access.
constexpr CObjectTextDlg::Texts kQuickAccessTexts{texts::kTitle, texts::kAddCheck, texts::kMenuText,
                                                  texts::kAskRemoveObject, "Dlg175"};

}  // namespace

// The lambdas capture the object by reference, so the object must outlive the dialog.
CQuickAccessDlg::CQuickAccessDlg(CDataObject& object, bool proposed, QWidget* parent)
    : CObjectTextDlg(
          kQuickAccessTexts, [&object] { return object.GetQuickAccessText(); },
          [&object](std::u16string_view text) { object.SetQuickAccessText(text); }, proposed,
          parent) {}

bool RunQuickAccess(QWidget* parent, CDataObject& object, const std::u16string& proposal) {
  return RunWithProposal([&object] { return object.GetQuickAccessText(); },
                         [&object](std::u16string_view text) { object.SetQuickAccessText(text); },
                         proposal,
                         [&](bool proposed) {
                           // A fresh dialog is built for each call, taking the proposed flag that
                           // RunWithProposal passes in.
                           CQuickAccessDlg dialog(object, proposed, parent);
                           return dialog.exec() == QDialog::Accepted;
                         });
}

CMenuTextDlg::CMenuTextDlg(const QString& text, QWidget* parent)
    : QDialog(parent), m_text(new QLineEdit(text, this)) {
  setWindowTitle(LoadQString(texts::kTitle));
  setObjectName(QStringLiteral("Dlg215"));
  // The length limit stops longer input while typing, so accept only has to catch empty text.
  m_text->setMaxLength(texts::kMaxMenuText);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(texts::kMenuText, m_text, this), m_text);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Selecting all means the first keystroke replaces the old text.
  m_text->selectAll();
  m_text->setFocus();
  resize(420, sizeHint().height());
}

QString CMenuTextDlg::Text() const {
  return m_text->text();
}

void CMenuTextDlg::accept() {
  if (m_text->text().isEmpty()) {
    // The field check of the dialog framework: its label, the valid range.
    QString label = LoadQString(texts::kMenuText);
    // Strips the accelerator mark and a trailing colon, so a label like "&Name:" reads "Name" in
    // the message.
    label.remove(QLatin1Char('&'));
    if (label.endsWith(QLatin1Char(':'))) label.chop(1);
    // The message names the label and the range 1..kMaxMenuText.
    MessageBox(
        this, FormText(texts::kInvalidLength, "%s%d%d", FromQString(label), 1, texts::kMaxMenuText),
        QMessageBox::Ok, QMessageBox::Warning);
    m_text->setFocus();
    // Returning without QDialog::accept keeps the dialog open, with focus on the field.
    return;
  }
  QDialog::accept();
}

void InstallQuickAccessDialogs() {
  SetQuickAccessHandler(&RunQuickAccess);
}

}  // namespace quillock
