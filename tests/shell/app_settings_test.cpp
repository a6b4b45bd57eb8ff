// The command line, the options record, the recent file list, the language
// choice and the navigation history's rules.
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include "app_test_support.h"
#include "framework/version.h"
#include "shell/app/app_options.h"
#include "shell/app/command_line.h"
#include "shell/app/language.h"
#include "shell/app/recent_files.h"
#include "shell/mainwindow/navigation_history.h"

using namespace quillock;
using namespace quillock::test;

class AppSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void CommandLine_data();
  void CommandLine();
  void UninstallOnlyAsSoleArgument();
  void OptionsDefaultsAndRules();
  void OptionsSaveDropsSurplusBackupSlots();
  void RecentFilesKeepEightNewestFirst();
  void AbbreviatedPaths();
  void LanguageFileChoice();
  void QtsOwnTextsFollowTheLanguage();
  void DatesFollowTheLanguage();
  void HistoryCoalescesQuickSelections();
  void HistoryDropsOldestAfter64();
  void HistoryNewSelectionAfterBackEndsForward();
};

// Rows give the arguments, then the expected file name, read-only flag, language number and shell
// command. The language is -1 when none was parsed, and the command is an int because the column
// type is int. Together the rows show several rules: switches match in any case and with either a
// slash or a dash; "language=" works with or without a switch sign; a language that is not a
// number leaves -1; only the first file counts; unknown switches change nothing.
void AppSettingsTest::CommandLine_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("readOnly");
  QTest::addColumn<int>("language");
  QTest::addColumn<int>("command");
  using I = CQvelCommandLineInfo;
  QTest::newRow("nothing") << QStringList{} << QString() << 0 << -1 << int(I::FileNew);
  QTest::newRow("file") << QStringList{"/home/a/p.kvault"} << "/home/a/p.kvault" << 0 << -1
                        << int(I::FileOpen);
  QTest::newRow("readonly capitals")
      << QStringList{"/READONLY", "x.kvault"} << "x.kvault" << 1 << -1 << int(I::FileOpen);
  QTest::newRow("dash switch") << QStringList{"x.kvault", "-readonly"} << "x.kvault" << 1 << -1
                               << int(I::FileOpen);
  QTest::newRow("language plain") << QStringList{"language=1031"} << QString() << 0 << 1031
                                  << int(I::FileNew);
  QTest::newRow("language slash") << QStringList{"/Language=1031", "f.kvault"} << "f.kvault" << 0
                                  << 1031 << int(I::FileOpen);
  QTest::newRow("language no number")
      << QStringList{"language=abc"} << QString() << 0 << -1 << int(I::FileNew);
  QTest::newRow("first file counts")
      << QStringList{"a.kvault", "b.kvault"} << "a.kvault" << 0 << -1 << int(I::FileOpen);
  QTest::newRow("print") << QStringList{"/p", "a.kvault"} << "a.kvault" << 0 << -1
                         << int(I::FilePrint);
  QTest::newRow("dde") << QStringList{"-dde"} << QString() << 0 << -1 << int(I::FileDDE);
  QTest::newRow("unknown switch ignored")
      << QStringList{"/nologo"} << QString() << 0 << -1 << int(I::FileNew);
}

// QTEST looks up the column named by its second argument in the current data row, so the column
// names and the QTest::addColumn calls must match exactly. shellCommand is cast to int to match
// its column's type.
void AppSettingsTest::CommandLine() {
  QFETCH(QStringList, args);
  const CQvelCommandLineInfo info = ParseCommandLine(args);
  QTEST(info.fileName, "file");
  QTEST(info.readOnly, "readOnly");
  QTEST(info.language, "language");
  QTEST(int(info.shellCommand), "command");
}

// "/uninstall" counts only as the only argument, in any case. Without the slash, with a file after
// it, or with no arguments at all, it is not the uninstall command.
void AppSettingsTest::UninstallOnlyAsSoleArgument() {
  QVERIFY(IsUninstallCommand({QStringLiteral("/Uninstall")}));
  QVERIFY(IsUninstallCommand({QStringLiteral("/uninstall")}));
  QVERIFY(!IsUninstallCommand({QStringLiteral("/uninstall"), QStringLiteral("a.kvault")}));
  QVERIFY(!IsUninstallCommand({QStringLiteral("uninstall")}));
  QVERIFY(!IsUninstallCommand({}));
}

void AppSettingsTest::OptionsDefaultsAndRules() {
  // A CAppOptions built by the constructor has language 9, but Load over the empty configuration
  // from TempConfig gives 0, so the constructor's values and Load's defaults are not the same.
  TempConfig config;
  CAppOptions fresh;
  QCOMPARE(fresh.language, 9);
  CAppOptions options;
  options.Load();
  QCOMPARE(options.language, 0);
  QCOMPARE(options.autoEmptyClip, 1);
  QCOMPARE(options.autoEmptyTime, 30);
  QCOMPARE(options.autoLockTime, 20);
  QCOMPARE(options.fontFactor, 100);
  QCOMPARE(options.screenSaverLock, 1);
  QCOMPARE(options.autoFill, 1);
  QCOMPARE(options.saveFile, 0);
  QVERIFY(options.backups.isEmpty());
  // A stored auto-lock time below 1 switches auto-lock off.
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("AutoLock"), 1);
  // AutoLock is stored as on, but with AutoLockTime 0 Load reports autoLock 0. With AutoLockTime 5
  // the same stored switch stays 1.
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("AutoLockTime"), 0);
  options.Load();
  QCOMPARE(options.autoLock, 0);
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("AutoLockTime"), 5);
  options.Load();
  QCOMPARE(options.autoLock, 1);
}

void AppSettingsTest::OptionsSaveDropsSurplusBackupSlots() {
  // Backup0 to Backup4 and a far slot, Backup31, are stored first. Saving two backups must remove
  // every slot past the second one, gaps included, so a reload reads exactly the two.
  TempConfig config;
  for (int i = 0; i < 5; ++i)
    settings::SetString(QStringLiteral("Settings"), QStringLiteral("Backup%1").arg(i),
                        QStringLiteral("old"));
  settings::SetString(QStringLiteral("Settings"), QStringLiteral("Backup31"),
                      QStringLiteral("old"));
  CAppOptions options;
  options.Load();
  options.backups = {QStringLiteral("/media/a"), QStringLiteral("/media/b")};
  options.Save();
  CAppOptions again;
  again.Load();
  QCOMPARE(again.backups, options.backups);
  QVERIFY(!settings::Has(QStringLiteral("Settings"), QStringLiteral("Backup2")));
  QVERIFY(!settings::Has(QStringLiteral("Settings"), QStringLiteral("Backup31")));
}

void AppSettingsTest::RecentFilesKeepEightNewestFirst() {
  // Adding f0 to f9 keeps only the newest 8, newest first. Adding f5 again moves it to the front
  // instead of adding a copy, giving f5, f9, f8 and so on. After one entry is removed and the list
  // written again, the key File8 must be gone, so a shorter list leaves no stale slot behind.
  TempConfig config;
  CQvelRecentFileList list;
  for (int i = 0; i < 10; ++i) list.Add(QStringLiteral("/data/f%1.kvault").arg(i));
  list.Add(QStringLiteral("/data/f5.kvault"));
  QCOMPARE(list.Size(), 8);
  QCOMPARE(list[0], QStringLiteral("/data/f5.kvault"));
  QCOMPARE(list[1], QStringLiteral("/data/f9.kvault"));
  list.Write();
  CQvelRecentFileList read;
  read.Read();
  QCOMPARE(read.Files(), list.Files());
  read.Remove(0);
  read.Write();
  QVERIFY(!settings::Has(QStringLiteral("Recent File List"), QStringLiteral("File8")));
}

void AppSettingsTest::AbbreviatedPaths() {
  // With a base folder the path is shown relative to it. Without one, a path longer than 50
  // characters keeps its start and its file name and puts "..." in between, within the limit of
  // 50.
  QCOMPARE(AbbreviatePath(QStringLiteral("/home/u/docs/p.kvault"), 50, QStringLiteral("/home/u")),
           QStringLiteral("docs/p.kvault"));
  const QString longPath =
      QStringLiteral("/home/user/a/very/long/folder/structure/with/many/levels/passwords.kvault");
  const QString shortened = AbbreviatePath(longPath, 50, QString());
  QVERIFY(shortened.size() <= 50);
  QVERIFY(shortened.startsWith(QStringLiteral("/home/...")));
  QVERIFY(shortened.endsWith(QStringLiteral("/passwords.kvault")));
}

void AppSettingsTest::QtsOwnTextsFollowTheLanguage() {
  // No translator is loaded for 0x0409 or for an unknown number. The German translator must turn
  // the Cancel button's text into German. It is removed again before the unique_ptr deletes it, so
  // the tests after this one see Qt's untranslated texts.
  QVERIFY(!LoadQtTranslation(0x0409));  // English: Qt's own texts as they are
  QVERIFY(!LoadQtTranslation(0x03FF));  // no such language
  std::unique_ptr<QTranslator> german = LoadQtTranslation(0x0407);
  QVERIFY2(german,
           "Qt's German translation (qt6-translations-l10n) is installed with the dependencies");
  QCoreApplication::installTranslator(german.get());
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
  QCoreApplication::removeTranslator(german.get());
}

void AppSettingsTest::DatesFollowTheLanguage() {
  // German gives German short dates, unless the system speaks German with
  // its own conventions; an unknown language keeps the system's locale.
  const QLocale german = LocaleOf(0x0407);
  QCOMPARE(german.language(), QLocale::German);
  // When the system itself is set to German, its own date conventions may apply, so the exact
  // "24.12.26" (day.month.two-digit year) is only checked on other systems.
  if (QLocale::system().language() != QLocale::German)
    QCOMPARE(german.toString(QDate(2026, 12, 24), QLocale::ShortFormat),
             QStringLiteral("24.12.26"));
  QCOMPARE(LocaleOf(0x03FF), QLocale::system());
}

void AppSettingsTest::LanguageFileChoice() {
  QTemporaryDir dir;
  // Each language file starts with a "FileVersion" line, then a numbered text line. The version
  // written decides whether SelectLanguage accepts the file.
  auto write = [&](const QString& name, const QByteArray& version) {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("FileVersion\t" + version + "\n1\tDeutsch\n");
  };
  // Only the primary-language file: it is used and the language becomes 7.
  write(QStringLiteral("kvault07.lng"),
        QByteArray(ProgramVersionText().data(), qsizetype(ProgramVersionText().size())));
  // 1031 is 0x0407. The expected file kvault07.lng and languageInUse 7 show that the choice falls
  // to the two-digit file. With no guide in help/de, the help file is help/index.html.
  LanguageChoice choice = SelectLanguage(1031, dir.path(), false);
  QCOMPARE(choice.languageFile, dir.filePath(QStringLiteral("kvault07.lng")));
  QCOMPARE(choice.languageInUse, 7);
  QCOMPARE(choice.helpFile, dir.filePath(QStringLiteral("help/index.html")));
  // With a German user guide beside it, that one.
  QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("help/de")));
  QFile germanGuide(dir.filePath(QStringLiteral("help/de/index.html")));
  QVERIFY(germanGuide.open(QIODevice::WriteOnly));
  germanGuide.close();
  // Only the existence of help/de/index.html changes the result, since the file is created empty.
  choice = SelectLanguage(1031, dir.path(), false);
  QCOMPARE(choice.helpFile, dir.filePath(QStringLiteral("help/de/index.html")));
  // Language 9 looks for nothing.
  choice = SelectLanguage(9, dir.path(), false);
  QVERIFY(choice.languageFile.isEmpty());
  QCOMPARE(choice.languageInUse, 9);
  QCOMPARE(choice.helpFile, dir.filePath(QStringLiteral("help/index.html")));
  // A file of another version is not used.
  write(QStringLiteral("kvault0c01.lng"), "0.0.1");
  choice = SelectLanguage(0x040c, dir.path(), false);
  QVERIFY(choice.languageFile.isEmpty());
  QVERIFY(choice.versionMismatch);
  QCOMPARE(choice.languageInUse, 9);
}

void AppSettingsTest::HistoryCoalescesQuickSelections() {
  // Add takes a kind, a value, a flag and a time in milliseconds. Twenty selections 100 ms apart
  // (0 to 1900) come after the first record and collapse into a single second record, which holds
  // the last value, 119. A selection at 4900, 3000 ms after the last one, makes a third record.
  CNavigationHistory h;
  QVERIFY(!h.CanGoBack());
  h.Add(CNavigationHistory::kEntry, 1, true, 0);
  for (int i = 0; i < 20; ++i) h.Add(CNavigationHistory::kEntry, 100 + i, false, 100 * i);
  QCOMPARE(h.Count(), 2);
  QCOMPARE(h.At(1).value, 119);
  // After 3 seconds a new record is made.
  h.Add(CNavigationHistory::kEntry, 7, false, 100 * 19 + 3000);
  QCOMPARE(h.Count(), 3);
  // The same record again adds nothing.
  h.Add(CNavigationHistory::kEntry, 7, true, 10'000'000);
  QCOMPARE(h.Count(), 3);
}

void AppSettingsTest::HistoryDropsOldestAfter64() {
  // Seventy records, each 10 seconds apart, leave 64 in the ring. Values 0 to 5 are dropped, so
  // the oldest is 6, and the position is the last index, 63, with nothing ahead of it.
  CNavigationHistory h;
  for (int i = 0; i < 70; ++i) h.Add(CNavigationHistory::kEntry, i, true, i * 10'000);
  QCOMPARE(h.Count(), 64);
  QCOMPARE(h.At(0).value, 6);
  QCOMPARE(h.Position(), 63);
  QVERIFY(!h.CanGoForward());
}

void AppSettingsTest::HistoryNewSelectionAfterBackEndsForward() {
  // After records 1 to 4, two Back calls land on value 2. A new selection made there ends the
  // forward part. Records 3 and 4 stay in the ring, which is why Count is 5, but record 3 at index
  // 2 is marked skipped, so Back from the new record goes 2, 1, and then returns null at the
  // start.
  CNavigationHistory h;
  for (int i = 1; i <= 4; ++i) h.Add(CNavigationHistory::kEntry, i, true, i * 10'000);
  QCOMPARE(h.Back()->value, 3);
  QCOMPARE(h.Back()->value, 2);
  QVERIFY(h.CanGoForward());
  h.Add(CNavigationHistory::kSpecialNode, 3, false, 50'000);
  QVERIFY(!h.CanGoForward());
  QCOMPARE(h.Count(), 5);  // the abandoned records stay in the ring
  QCOMPARE(h.At(2).skipped, true);
  // Back skips the abandoned records.
  QCOMPARE(h.Back()->value, 2);
  QCOMPARE(h.Back()->value, 1);
  QVERIFY(!h.Back());
}

QTEST_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
