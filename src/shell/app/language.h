#pragma once
// The user-interface language: the language file beside the program that
// belongs to a language identifier, and the help file.
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <memory>

namespace quillock {

struct LanguageChoice {
  int languageInUse = 9;         // the identifier in use afterwards
  QString languageFile;          // the file loaded; empty: the program's own texts
  bool versionMismatch = false;  // a file was found but is of another version
  QString helpFile;
};

// The user's default language identifier (primary | sublanguage << 10), from
// the locale of the environment.
int UserDefaultLanguageId();

// "kvault" + two hex digits of the primary language (+ two of the
// sublanguage) + "." + extension, in `folder`; the first that exists of the
// name with both pairs and the one with the primary pair only. *primaryOnly
// tells that the second was taken. Empty when neither exists.
QString FindLanguageFile(const QString& folder, const QString& extension, int primary, int sub,
                         bool* primaryOnly = nullptr);

// The ISO 639 code of a language identifier ("de" for 0x0407); empty when
// the primary language is not known.
QString IsoCodeOf(int languageId);

// Qt's own translation (standard buttons, file dialogs) for a language
// identifier, from Qt's translations folder; null for English or when none is
// installed.
std::unique_ptr<QTranslator> LoadQtTranslation(int languageId);

// The locale whose dates and numbers go with language `languageId`: the
// system's locale when it speaks that language (its country's conventions),
// else the language's own; the system's for an unknown language.
QLocale LocaleOf(int languageId);

// Chooses (and loads, unless `load` is false) the language for the
// requested identifier; see the start-up order of the application.
LanguageChoice SelectLanguage(int requested, const QString& programFolder, bool load = true);

}  // namespace quillock
