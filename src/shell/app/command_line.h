#pragma once
// The program's command line: a password file, "readonly", "language=" and
// the standard shell commands of a document program.
#include <QString>
#include <QStringList>

namespace quillock {

class CQvelCommandLineInfo {
 public:
  enum ShellCommand {
    FileNew,       // no file named: start with the start-up dialog
    FileOpen,      // a file was named
    FilePrint,     // "p"
    FilePrintTo,   // "pt"
    FileDDE,       // "dde"
    AppRegister,   // "register", "regserver"
    AppUnregister  // "unregister", "unregserver"
  };

  ShellCommand shellCommand = FileNew;
  QString fileName;
  int readOnly = 0;
  int language = -1;  // -1: none requested

  // Examines one argument (after the program name). `isSwitch` tells that it
  // began with "-" or "/" (the sign already removed).
  void ParseParam(const QString& param, bool isSwitch);
};

// Parses the arguments that follow the program name. An argument beginning
// with "-" is a switch; one beginning with "/" is a switch unless it is a
// path (it holds another "/" or names an existing file), since on this
// platform absolute paths begin with "/".
CQvelCommandLineInfo ParseCommandLine(const QStringList& args);

// True when the arguments are exactly one "/uninstall" (or "-uninstall"),
// compared case-insensitively.
bool IsUninstallCommand(const QStringList& args);

}  // namespace quillock
