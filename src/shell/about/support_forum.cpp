/*
 * Builds the support forum dialog and runs its command. RunSupportForum reads the
 * "NoMessage"/"Forum" setting and shows CSupportForumDlg only when that value is not 1. It then
 * maps the dialog's exec() result to a page. The two page buttons end the dialog with their Choice
 * values through done(), so exec() returns kRegistration, kForum or, for Cancel, kCancel
 * (QDialog::Rejected is 0). The don't-ask box is read after exec() returns.
 */
#include "shell/about/support_forum.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/about/about_texts.h"
#include "shell/about/maker_addresses.h"
#include "shell/app/settings.h"
#include "shell/common/qt_text.h"
#include "shell/help/help_pages.h"

namespace quillock {

namespace texts = about_texts;

namespace {

const QString kNoMessage = QStringLiteral("NoMessage");
const QString kForumKey = QStringLiteral("Forum");

}  // namespace

CSupportForumDlg::CSupportForumDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(LoadQString(texts::kForumTitle));
  setObjectName(QStringLiteral("Dlg267"));
  auto* text = new QLabel(LoadQString(texts::kForumText), this);
  text->setWordWrap(true);
  m_registration = new QPushButton(LoadQString(texts::kRegistration), this);
  m_forum = new QPushButton(LoadQString(texts::kForum), this);
  m_dontAsk = new QCheckBox(LoadQString(texts::kDontAsk), this);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(m_registration, QDialogButtonBox::ActionRole);
  buttons->addButton(m_forum, QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  m_forum->setDefault(true);
  // done() with the Choice value, not accept(), so exec() returns 1 or 2 and the caller can tell
  // which page was picked; the box's accepted signal is left unconnected.
  connect(m_registration, &QPushButton::clicked, this, [this] { done(kRegistration); });
  connect(m_forum, &QPushButton::clicked, this, [this] { done(kForum); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(m_dontAsk);
  layout->addWidget(buttons);
  resize(440, sizeHint().height());
}

bool RunSupportForum(QWidget* parent) {
  // When the dialog is skipped, the forum's start page is opened.
  int choice = CSupportForumDlg::kForum;
  if (settings::GetInt(kNoMessage, kForumKey, 0) != 1) {
    CSupportForumDlg dialog(parent);
    choice = dialog.exec();
    // Cancel returns before the check box is read, so ticking it and then cancelling stores
    // nothing.
    if (choice == CSupportForumDlg::kCancel) return false;
    if (dialog.DontAskBox()->isChecked()) settings::SetInt(kNoMessage, kForumKey, 1);
  }
  return OpenInBrowser(parent, choice == CSupportForumDlg::kRegistration
                                   ? ForumRegistrationAddress()
                                   : ForumAddress());
}

}  // namespace quillock
