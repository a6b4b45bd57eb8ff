/*
 * Builds the About dialog: the icon, the enlarged bold product name and the tagline, then a form
 * with the version, update link, forum link and a read-only mail field, then the web link and an
 * OK button. The links carry short keys instead of addresses and do not open themselves. Each
 * activation reaches FollowLink, which either opens the home page while the dialog stays open, or
 * records the next command and closes the dialog. The caller then reads that command through
 * NextCommand.
 */
#include "shell/about/about_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/version.h"
#include "shell/about/about_texts.h"
#include "shell/about/maker_addresses.h"
#include "shell/common/qt_text.h"
#include "shell/help/help_pages.h"

namespace quillock {

namespace texts = about_texts;

namespace {

// The href is the given key, and the visible text is escaped so the string-table text cannot add
// markup. With external opening off, a click emits linkActivated carrying the key.
QLabel* LinkLabel(const QString& link, uint32_t textId, QWidget* parent) {
  auto* label = new QLabel(
      QStringLiteral("<a href=\"%1\">%2</a>").arg(link, LoadQString(textId).toHtmlEscaped()),
      parent);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  label->setOpenExternalLinks(false);
  return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(LoadQString(texts::kAboutTitle));
  setObjectName(QStringLiteral("Dlg100"));

  auto* icon = new QLabel(this);
  QIcon programIcon = QApplication::windowIcon();
  // Without an application window icon, the style's information icon is shown instead.
  if (programIcon.isNull()) programIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
  icon->setPixmap(programIcon.pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);

  auto* product = new QLabel(LoadQString(texts::kProduct), this);
  QFont bold = product->font();
  bold.setBold(true);
  // The name is shown at 1.3 times the label font's size; for example, 9 pt becomes 11.7 pt.
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  product->setFont(bold);
  auto* tagline = new QLabel(LoadQString(texts::kTagline), this);

  m_version = new QLabel(QString::fromLatin1(ProgramVersionText().data(),
                                             static_cast<qsizetype>(ProgramVersionText().size())),
                         this);
  m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QLabel* update = LinkLabel(QStringLiteral("update"), texts::kCheckUpdate, this);
  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(m_version);
  versionRow->addSpacing(12);
  versionRow->addWidget(update);
  versionRow->addStretch(1);

  QLabel* web = LinkLabel(QStringLiteral("web"), texts::kWebPage, this);
  web->setToolTip(HomePageAddress().toString());
  QLabel* forum = LinkLabel(QStringLiteral("forum"), texts::kGoToForum, this);
  m_mail = new QLineEdit(SupportMailAddress(), this);
  m_mail->setReadOnly(true);
  // Wide enough for the whole address.
  m_mail->setMinimumWidth(m_mail->fontMetrics().horizontalAdvance(m_mail->text()) + 16);
  m_mail->setCursorPosition(0);

  auto* form = new QFormLayout;
  form->addRow(new QLabel(LoadQString(texts::kVersion), this), versionRow);
  form->addRow(new QLabel(LoadQString(texts::kSupport), this), forum);
  form->addRow(new QLabel(LoadQString(texts::kMail), this), m_mail);

  auto* text = new QVBoxLayout;
  text->addWidget(product);
  text->addWidget(tagline);
  text->addSpacing(8);
  text->addLayout(form);
  text->addWidget(web);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addSpacing(12);
  top->addLayout(text, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
  for (QLabel* link : {update, web, forum})
    connect(link, &QLabel::linkActivated, this, &CAboutDlg::FollowLink);
  // OK takes the initial focus instead of any of the link labels.
  buttons->button(QDialogButtonBox::Ok)->setFocus();
}

void CAboutDlg::FollowLink(const QString& link) {
  // The web link opens the home page in a browser and leaves the dialog open.
  if (link == QLatin1String("web")) {
    OpenInBrowser(this, HomePageAddress());
    return;
  }
  // Any key other than "web" or "update" is handled as the forum link, and accept then closes the
  // dialog with m_next set.
  m_next = link == QLatin1String("update") ? Next::CheckForUpdate : Next::SupportForum;
  accept();
}

}  // namespace quillock
