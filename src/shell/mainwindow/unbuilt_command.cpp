/*
 * Turns a menu item's text into a message naming the unbuilt feature, and shows that message in a
 * box.
 */
#include "shell/mainwindow/unbuilt_command.h"

#include <QRegularExpression>

#include "framework/format.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdNotAvailable = 22044;  // "\"%1\" is not available in this version yet."

}  // namespace

QString UnbuiltCommandMessage(const QString& menuText) {
  QString feature = menuText.section(QLatin1Char('\t'), 0, 0);
  // Together with the next line this strips mnemonics but keeps literal ampersands: "&File" gives
  // "File", "Save && Close" gives "Save & Close".
  feature.remove(QRegularExpression(QStringLiteral("&(?!&)")));
  feature.replace(QStringLiteral("&&"), QStringLiteral("&"));
  feature.remove(QRegularExpression(QStringLiteral("\\.+$")));
  return ToQString(FormText(kIdNotAvailable, "%s", feature.trimmed().toStdU16String()));
}

void ShowUnbuiltCommand(QWidget* parent, const QString& menuText) {
  MessageBox(parent, UnbuiltCommandMessage(menuText));
}

}  // namespace quillock
