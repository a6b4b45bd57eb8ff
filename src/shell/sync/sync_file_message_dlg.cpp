/*
 * Shows a given message in a modal dialog, with a check box that, once confirmed on OK, removes
 * the document's link to its main file. The text appears as trimmed, plain, selectable text, and
 * "What's this?" opens the synchronisation help topic. Cancel closes the dialog without touching
 * the document.
 */
#include "shell/sync/sync_file_message_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "model/main_doc.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/sync/sync_texts.h"

namespace quillock {

CSyncFileMessageDlg::CSyncFileMessageDlg(CMainDoc& doc, const QString& text, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
  setObjectName(QStringLiteral("Dlg262"));
  setWindowTitle(LoadQString(sync_texts::kSyncFileTitle));
  auto* icon = new QLabel;
  icon->setPixmap(ThemeIcon("dialog-information").pixmap(32, 32));
  auto* heading = new QLabel(LoadQString(sync_texts::kIsSyncFile));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  // The plain-text format keeps the given text from being read as rich text; trimming drops
  // surrounding whitespace.
  m_text = new QLabel(text.trimmed());
  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* whatsThis = new QPushButton(LoadQString(sync_texts::kWhatsThis));
  whatsThis->setFlat(true);
  m_deleteConnection = new QCheckBox(LoadQString(sync_texts::kDeleteConnection));
  auto* explanation = new QLabel(LoadQString(sync_texts::kDeleteConnectionText));
  explanation->setWordWrap(true);
  // The 20-pixel indent sets the explanation off under the check box it belongs to.
  explanation->setIndent(20);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(new QPushButton(LoadQString(sync_texts::kOK)), QDialogButtonBox::AcceptRole);
  buttons->addButton(new QPushButton(LoadQString(sync_texts::kCancel)),
                     QDialogButtonBox::RejectRole);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(heading);
  texts->addWidget(m_text);
  texts->addWidget(whatsThis, 0, Qt::AlignLeft);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(8);
  layout->addWidget(m_deleteConnection);
  layout->addWidget(explanation);
  layout->addWidget(buttons);
  setMinimumWidth(420);

  // Acceptance goes to this class's accept, so the confirmation step runs whenever OK is pressed.
  connect(buttons, &QDialogButtonBox::accepted, this, &CSyncFileMessageDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(whatsThis, &QPushButton::clicked, this,
          [this] { ShowHelpTopic(this, sync_texts::kHelpTopicSynchronize); });
}

void CSyncFileMessageDlg::accept() {
  if (m_deleteConnection->isChecked()) {
    // Answering No returns without accepting, which leaves the dialog open with the box still
    // ticked.
    if (!AskYesNo(this, LoadQString(sync_texts::kConfirmDisconnect))) return;
    // An empty main-file id ends the link. SetModifiedFlag makes this change count as unsaved.
    m_doc.SetMainFileId({});
    m_doc.SetModifiedFlag();
  }
  QDialog::accept();
}

}  // namespace quillock
