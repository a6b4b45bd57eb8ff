/*
 * Looks up icons embedded as resources under :/theme/<size>/<name>.png and caches them by name.
 */
#include "shell/common/theme_icons.h"

#include <QFile>
#include <QHash>
#include <QtGlobal>

namespace quillock {

QIcon ThemeIcon(std::string_view name) {
  // Missing names are cached as null icons too, so the warning appears only once per name.
  static QHash<QString, QIcon> cache;
  const QString key = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QIcon icon;
  for (const char* size : {"16x16", "22x22", "32x32", "48x48"}) {
    const QString path = QStringLiteral(":/theme/%1/%2.png").arg(QLatin1String(size), key);
    if (QFile::exists(path)) icon.addFile(path);
  }
  if (icon.isNull()) qWarning("Icon %s is not embedded in the program", qPrintable(key));
  cache.insert(key, icon);
  return icon;
}

}  // namespace quillock
