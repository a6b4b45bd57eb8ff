/*
 * Builds a fixed-height framed pane that shows one entry of a shared CTipItemArray: a 48×48
 * picture, a title, a bold heading, wrapped text, the tip's own link, a "Next Tip" link and a
 * close button. The pane keeps only a reference to the array, so the array must outlive it.
 * NextTip moves the array's cursor and ShowCurrent rereads it. Clicks become signals:
 * closeRequested for the button, and linkActivated with the current tip's action and argument for
 * the tip link. The owner decides what those signals do.
 */
#include "shell/tips/tip_pane.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/resources.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"

namespace quillock {
namespace {

constexpr uint32_t kNextTip = 21881;  // "Next Tip"
constexpr uint32_t kClose = 21882;    // "Close"

// Escapes the text before wrapping it in a link, so characters such as < or & in a tip show as
// written. Empty text gives an empty string, so the label shows nothing instead of an empty link.
QString Anchor(const QString& text) {
  return text.isEmpty() ? QString()
                        : QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped());
}

}  // namespace

CTipPane::CTipPane(CTipItemArray& tips, QWidget* parent) : QFrame(parent), m_tips(tips) {
  setObjectName(QStringLiteral("TipPane"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  m_picture = new QLabel;
  m_picture->setFixedSize(48, 48);
  m_picture->setAlignment(Qt::AlignCenter);
  m_title = new QLabel;
  m_heading = new QLabel;
  QFont bold = m_heading->font();
  bold.setBold(true);
  m_heading->setFont(bold);
  m_text = new QLabel;
  m_text->setWordWrap(true);
  // Plain text keeps tip text from being read as HTML; only m_link and m_next carry markup.
  m_text->setTextFormat(Qt::PlainText);
  m_link = new QLabel;
  m_next = new QLabel(Anchor(LoadQString(kNextTip)));
  m_close = new QToolButton;
  m_close->setAutoRaise(true);
  m_close->setIcon(ThemeIcon("window-close"));
  m_close->setToolTip(LoadQString(kClose));
  for (QLabel* l : {m_title, m_heading}) l->setTextFormat(Qt::PlainText);

  auto* top = new QHBoxLayout;
  top->addWidget(m_title, 1);
  top->addWidget(m_close);
  auto* links = new QHBoxLayout;
  links->addWidget(m_link);
  links->addStretch();
  links->addWidget(m_next);
  auto* body = new QVBoxLayout;
  body->addLayout(top);
  body->addWidget(m_heading);
  body->addWidget(m_text, 1);
  body->addLayout(links);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_picture, 0, Qt::AlignTop);
  layout->addLayout(body, 1);
  setFixedHeight(130);

  connect(m_close, &QToolButton::clicked, this, &CTipPane::closeRequested);
  connect(m_next, &QLabel::linkActivated, this, [this] { NextTip(); });
  // The tip is looked up when the link is clicked, so the click reports whichever tip is shown
  // after any NextTip. With no current tip it does nothing.
  connect(m_link, &QLabel::linkActivated, this, [this] {
    if (const CTipItem* tip = m_tips.CurrentTip())
      emit linkActivated(tip->linkAction, tip->linkArgument);
  });
  // Fills the labels from whatever tip is current when the pane is built.
  ShowCurrent();
}

void CTipPane::ShowCurrent() {
  const CTipItem* tip = m_tips.CurrentTip();
  const CTipItem none;
  // A default-constructed CTipItem is used when there is no current tip, so every label is cleared
  // and the picture emptied instead of keeping the previous tip.
  const CTipItem& t = tip ? *tip : none;
  QPixmap picture;
  if (!t.image.isEmpty()) {
    // The image name is upper-cased between a tips/ prefix and a .PNG suffix; for example "bold"
    // looks up "tips/BOLD.PNG". A missing resource or undecodable data leaves the pixmap null,
    // which clears the label.
    const std::string name = "tips/" + t.image.toUpper().toStdString() + ".PNG";
    if (const auto bytes = FindResource(name))
      picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), uint(bytes->size()),
                           "PNG");
  }
  m_picture->setPixmap(picture);
  m_title->setText(t.title);
  m_heading->setText(t.heading);
  m_text->setText(t.text);
  m_link->setText(Anchor(t.linkText));
  // Without link text the link label is disabled as well as emptied.
  m_link->setEnabled(!t.linkText.isEmpty());
}

void CTipPane::NextTip() {
  m_tips.Next();
  // Must follow Next, because the labels are not tied to the array and would keep showing the old
  // tip.
  ShowCurrent();
}

}  // namespace quillock
