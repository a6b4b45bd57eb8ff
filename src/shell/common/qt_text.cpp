#include "shell/common/qt_text.h"

#include <QStringList>

#include "framework/string_table.h"

namespace quillock {

QString LoadQString(uint32_t id) {
  return ToQString(LoadString(id));
}

QString LoadQStringOr(uint32_t id, const char* fallback) {
  const QString text = LoadQString(id);
  return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QString AppTitle() {
  const QString docType = LoadQString(128);
  const QString first = docType.section(QLatin1Char('\n'), 0, 0);
  return first.isEmpty() ? QStringLiteral("Quillock") : first;
}

QString QtFileFilter(const QString& pipeFilter) {
  const QStringList parts = pipeFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString name = parts[i].trimmed();
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // "*.*" means every file; on our platform that is "*".
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    patterns = patterns.simplified();
    // Qt takes the patterns from the parentheses at the name's end, split at
    // blanks: those of "Icons(*.exe; *.ico)" would read "*.exe;". Show the
    // filter's own pattern list there instead ("File(.x)" gets one too).
    if (name.endsWith(QLatin1Char(')'))) {
      const qsizetype open = name.lastIndexOf(QLatin1Char('('));
      if (name.mid(open).contains(QLatin1Char('*'))) name = name.left(open).trimmed();
    }
    filters << name + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace quillock
