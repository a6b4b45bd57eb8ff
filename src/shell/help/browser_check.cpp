/*
 * Guesses whether a web browser can be started. The answer is true when BROWSER is set, when a
 * listed executable is on the search path, or when xdg-mime names a default handler for https or
 * HTML. It is false only when xdg-mime exists and answers both queries in time with empty output.
 */
#include "shell/help/browser_check.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace quillock {

bool WebBrowserKnown() {
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
  // Debian's alternative for browsers, and browsers without it.
  for (const char* name : {"x-www-browser", "firefox", "firefox-esr", "chromium", "google-chrome",
                           "epiphany-browser", "konqueror", "falkon"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty()) return true;
  }
  const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (mime.isEmpty()) return true;  // cannot tell
  // Each query may block for up to one second, so the whole check can take about two seconds.
  for (const char* type : {"x-scheme-handler/https", "text/html"}) {
    QProcess query;
    query.start(mime,
                {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(type)});
    if (!query.waitForFinished(1000)) return true;  // cannot tell in time
    if (!query.readAllStandardOutput().trimmed().isEmpty()) return true;
  }
  return false;
}

}  // namespace quillock
