/*
 * Builds a label whose whole text is one link; activating it by mouse or keyboard opens the topic
 * in the label's own window.
 */
#include "shell/help/help_link.h"

#include <QLabel>

#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"

namespace quillock {
namespace {

constexpr uint32_t kIdSecurityNotes = 21421;  // "Security Notes..."
constexpr int kHelpSecurityNotes = 105;

}  // namespace

QLabel* MakeHelpLink(const QString& text, int topic, QWidget* parent) {
  // The text is escaped so that & or < in it stays text; the href itself is never read.
  auto* link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  QObject::connect(link, &QLabel::linkActivated, link,
                   [link, topic] { ShowHelpTopic(link->window(), topic); });
  return link;
}

QLabel* MakeAutoFillSecurityNotesLink(QWidget* parent) {
  return MakeHelpLink(LoadQString(kIdSecurityNotes), kHelpSecurityNotes, parent);
}

}  // namespace quillock
