/*
 * Maps the program's numeric language identifiers (primary language in the low 10 bits,
 * sublanguage above) to ISO codes, locales, Qt translations and files beside the program.
 * SelectLanguage falls back from the requested identifier to the user's default and looks for a
 * "kvault" language file. It accepts the file only when its FileVersion row equals the program's
 * version text, then installs the file's strings as the global string source. Last, it picks a
 * help file by the language finally in use. Identifier 9 stands for English, which loads no file.
 */
#include "shell/app/language.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <memory>

#include "framework/string_table.h"
#include "framework/version.h"

namespace quillock {
namespace {

// Primary language identifiers of the system for the common ISO 639 codes.
struct LangCode {
  const char* iso;
  int primary;
};
// Searched linearly in both directions; "nb" and "no" share one primary value, so IsoCodeOf
// returns "nb", the first listed.
constexpr LangCode kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c},
    {"he", 0x0d}, {"hu", 0x0e}, {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19}, {"hr", 0x1a}, {"sk", 0x1b}, {"sq", 0x1c}, {"sv", 0x1d}, {"th", 0x1e},
    {"tr", 0x1f}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"vi", 0x2a},
};

// The version text a language file declares in its "FileVersion" row.
QString FileVersionOf(const QByteArray& content) {
  // Only the first line beginning with "FileVersion" counts; its value is the trimmed text after
  // the first tab, and a row without a tab gives an empty version.
  for (const QByteArray& line : content.split('\n')) {
    QByteArray l = line.trimmed();
    if (l.startsWith("FileVersion")) {
      const qsizetype tab = l.indexOf('\t');
      return tab < 0 ? QString() : QString::fromUtf8(l.mid(tab + 1).trimmed());
    }
  }
  return {};
}

}  // namespace

QString IsoCodeOf(int languageId) {
  // Only the primary part is compared, so 0x0407 and 0x0807 both give "de".
  const int primary = languageId & 0x3FF;
  for (const LangCode& l : kLanguages) {
    if (l.primary == primary) return QString::fromLatin1(l.iso);
  }
  return {};
}

std::unique_ptr<QTranslator> LoadQtTranslation(int languageId) {
  const QString iso = IsoCodeOf(languageId);
  // Qt's own texts are English already, so English needs no translator.
  if (iso.isEmpty() || iso == QLatin1String("en")) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + iso,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return translator;
}

QLocale LocaleOf(int languageId) {
  const QString iso = IsoCodeOf(languageId);
  const QLocale system = QLocale::system();
  // Comparing only the language part of the system name keeps the user's country: with system
  // "de_AT" and language 0x07 the result is de_AT, not the plain "de" locale.
  if (iso.isEmpty() || system.name().section(QLatin1Char('_'), 0, 0).toLower() == iso)
    return system;
  return QLocale(iso);
}

int UserDefaultLanguageId() {
  const QString iso = QLocale::system().name().section(QLatin1Char('_'), 0, 0).toLower();
  for (const LangCode& l : kLanguages) {
    // Sublanguage 1 is added; an unknown system language gives 0x0409, primary 9 with sublanguage
    // 1.
    if (iso == QLatin1String(l.iso)) return l.primary | (1 << 10);  // default sublanguage
  }
  return 0x0409;
}

QString FindLanguageFile(const QString& folder, const QString& extension, int primary, int sub,
                         bool* primaryOnly) {
  if (primaryOnly) *primaryOnly = false;
  // Two lowercase hex digits: primary 0x07 with sublanguage 1 looks for "kvault0701.lng", then
  // "kvault07.lng".
  const QString p = QStringLiteral("%1").arg(primary & 0xFF, 2, 16, QLatin1Char('0'));
  if (sub != 0) {
    const QString both =
        QStringLiteral("%1/kvault%2%3.%4")
            .arg(folder, p, QStringLiteral("%1").arg(sub & 0xFF, 2, 16, QLatin1Char('0')),
                 extension);
    if (QFileInfo::exists(both)) return both;
  }
  const QString single = QStringLiteral("%1/kvault%2.%3").arg(folder, p, extension);
  if (QFileInfo::exists(single)) {
    if (primaryOnly) *primaryOnly = true;
    return single;
  }
  return {};
}

LanguageChoice SelectLanguage(int requested, const QString& programFolder, bool load) {
  LanguageChoice choice;
  // Only the low 16 bits count; 0 means the user's default.
  int lang = requested & 0xFFFF;
  if (lang == 0) lang = UserDefaultLanguageId();
  choice.languageInUse = lang;
  // Only exactly 9 skips the search; 0x0409 is not 9 and still looks for kvault0901 and kvault09
  // files.
  if (lang != 9) {
    const int primary = lang & 0x3FF;
    const int sub = lang >> 10;
    bool primaryOnly = false;
    const QString file =
        FindLanguageFile(programFolder, QStringLiteral("lng"), primary, sub, &primaryOnly);
    if (file.isEmpty()) {
      // Without a file, the identifier stays in use while the texts remain the program's own.
      choice.languageInUse = lang;
    } else {
      // A file matched only by its primary pair lowers the identifier to that primary, so the help
      // search below also skips the sublanguage.
      if (primaryOnly) choice.languageInUse = primary;
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) {
        const QByteArray content = f.readAll();
        const QString version = FileVersionOf(content);
        const QString own = QString::fromUtf8(ProgramVersionText().data(),
                                              static_cast<qsizetype>(ProgramVersionText().size()));
        // A program without version text rejects every file; a mismatch falls back to English and
        // is reported to the caller through versionMismatch.
        if (own.isEmpty() || version != own) {
          choice.versionMismatch = true;
          choice.languageInUse = 9;
        } else {
          choice.languageFile = file;
          if (load) {
            // Installed for the rest of the run.
            SetStringSource(std::make_shared<const StringTable>(StringTable::Parse(
                std::string_view(content.constData(), static_cast<size_t>(content.size())))));
          }
        }
      }
    }
  }
  // The help file is chosen the same way.
  if (choice.languageInUse != 9) {
    // The help file is first sought as a "kvault" file with the chm extension, by the same naming
    // rule as the language file.
    choice.helpFile = FindLanguageFile(programFolder, QStringLiteral("chm"),
                                       choice.languageInUse & 0x3FF, choice.languageInUse >> 10);
  }
  // Else the user guide in the language in use ("help/de/"), then the English one.
  if (choice.helpFile.isEmpty() && !choice.languageFile.isEmpty()) {
    // The translated guide is tried only when a language file was loaded; otherwise, or when it
    // does not exist, the English help/index.html is returned, without checking that it exists.
    const QString iso = IsoCodeOf(choice.languageInUse);
    const QString translated = QStringLiteral("%1/help/%2/index.html").arg(programFolder, iso);
    if (!iso.isEmpty() && QFileInfo::exists(translated)) choice.helpFile = translated;
  }
  if (choice.helpFile.isEmpty())
    choice.helpFile = programFolder + QStringLiteral("/help/index.html");
  return choice;
}

}  // namespace quillock
