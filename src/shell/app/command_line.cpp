/*
 * Turns the arguments after the program name into a CQvelCommandLineInfo. ParseCommandLine
 * classifies each argument as a switch or a plain argument and hands it to ParseParam. ParseParam
 * records a language, the read-only flag, a shell command or the first file name. A later argument
 * overwrites a language or shell command set by an earlier one.
 */
#include "shell/app/command_line.h"

#include <QFileInfo>

namespace quillock {
namespace {

const QString kLanguagePrefix = QStringLiteral("language=");

bool StartsWithLanguage(const QString& text) {
  return text.startsWith(kLanguagePrefix, Qt::CaseInsensitive);
}

// The decimal number after "language=", read as far as it goes; -1 when no
// digit follows.
int ParseLanguage(const QString& text) {
  const QString rest = text.mid(kLanguagePrefix.size());
  qsizetype end = 0;
  while (end < rest.size() && rest[end].isDigit() && end < 9) ++end;
  if (end == 0) return -1;
  return rest.left(end).toInt();
}

bool IsSwitchArgument(const QString& arg, QString* body) {
  if (arg.size() < 2) return false;
  if (arg[0] == QLatin1Char('-')) {
    *body = arg.mid(1);
    return true;
  }
  if (arg[0] == QLatin1Char('/')) {
    const QString rest = arg.mid(1);
    // A slash argument is a path rather than a switch when another slash follows or a file of
    // exactly that name exists, so "/readonly" is a switch but "/home/a.kvault" and an existing
    // "/notes" are files.
    if (rest.contains(QLatin1Char('/')) || QFileInfo::exists(arg)) return false;
    *body = rest;
    return true;
  }
  return false;
}

}  // namespace

void CQvelCommandLineInfo::ParseParam(const QString& param, bool isSwitch) {
  // Tested before the switch branch, so "-language=7" and a bare "language=7" both count; a value
  // without digits leaves the earlier language in place.
  if (StartsWithLanguage(param)) {
    const int lang = ParseLanguage(param);
    if (lang >= 0) language = lang;
    return;
  }
  if (isSwitch) {
    const QString s = param.toLower();
    if (s == QLatin1String("readonly"))
      readOnly = 1;
    else if (s == QLatin1String("p"))
      shellCommand = FilePrint;
    else if (s == QLatin1String("pt"))
      shellCommand = FilePrintTo;
    else if (s == QLatin1String("dde"))
      shellCommand = FileDDE;
    else if (s == QLatin1String("register") || s == QLatin1String("regserver"))
      shellCommand = AppRegister;
    else if (s == QLatin1String("unregister") || s == QLatin1String("unregserver"))
      shellCommand = AppUnregister;
    // Other switches are ignored.
    return;
  }
  // A plain argument names the file; the first one counts.
  if (fileName.isEmpty()) {
    fileName = param;
    // Only the default FileNew becomes FileOpen, so a print or other command given earlier
    // survives the file name.
    if (shellCommand == FileNew) shellCommand = FileOpen;
  }
}

CQvelCommandLineInfo ParseCommandLine(const QStringList& args) {
  CQvelCommandLineInfo info;
  for (const QString& arg : args) {
    QString body;
    if (IsSwitchArgument(arg, &body))
      info.ParseParam(body, true);
    else
      info.ParseParam(arg, false);
  }
  return info;
}

bool IsUninstallCommand(const QStringList& args) {
  if (args.size() != 1) return false;
  const QString& a = args[0];
  return a.compare(QLatin1String("/uninstall"), Qt::CaseInsensitive) == 0 ||
         a.compare(QLatin1String("-uninstall"), Qt::CaseInsensitive) == 0;
}

}  // namespace quillock
