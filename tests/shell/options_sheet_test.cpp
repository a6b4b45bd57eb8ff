// The Options sheet: every page edits a working copy, OK takes it over (and
// it survives a restart of the program), Cancel keeps nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "app_test_support.h"
#include "framework/settings.h"
#include "model/main_doc.h"
#include "model/templates_file.h"
#include "shell/app/settings.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/binding/dx_types.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/options/app_dialogs.h"
#include "shell/options/options_pages.h"
#include "shell/options/options_templates_page.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// Converts through QString::toStdString, so the path reaches std::filesystem as a narrow string.
std::filesystem::path Fs(const QString& path) {
  return std::filesystem::path(path.toStdString());
}

// Returns the first child of type T whose ControlId equals id, or nullptr if none does; callers
// dereference the result without a check, so each id they pass must exist on that page.
template <class T>
T* Control(QWidget* page, int id) {
  for (T* w : page->findChildren<T*>()) {
    if (ControlId(w) == id) return w;
  }
  return nullptr;
}

// The program on a password file with the sample tree (password "pw").
struct Running {
  // With create false the file left by an earlier Running is reopened, which is how a restart is
  // simulated; readOnly adds the /readonly argument after the file path.
  explicit Running(TempConfig& config, bool create = true, bool readOnly = false) {
    file = config.Path(QStringLiteral("options.kvault"));
    if (create) {
      CMainDoc doc;
      doc.NewDocument(2, u"pw", true);
      doc.SaveAs(Fs(file));
    }
    AnswerStartup(app);
    QStringList args{file};
    if (readOnly) args << QStringLiteral("/readonly");
    // Tests check started before relying on doc(), since InitInstance may fail to open the file.
    started = app.InitInstance(args);
  }
  CMainDoc* doc() const { return app.Document(); }

  QString file;
  // Declared after file, so app is destroyed before file; the whole program ends when a Running
  // goes out of scope.
  CTheApp app;
  bool started = false;
};

// Runs Options with `drive` acting on the sheet; `ok` ends it with OK.
bool RunOptions(CTheApp& app, std::function<void(COptionsSheet*)> drive, bool ok = true) {
  // drive and ok are captured by value; the sheet is closed with accept or reject only after drive
  // has run.
  WhenModal<COptionsSheet>([drive, ok](COptionsSheet* sheet) {
    drive(sheet);
    if (ok)
      sheet->accept();
    else
      sheet->reject();
  });
  // The result is true only when the sheet ended accepted; a reject, including one after a refused
  // accept, gives false.
  return app.Dialogs().RunOptions();
}

// Changes a value on every page.
void ChangeEveryPage(COptionsSheet* sheet) {
  // Each page is shown before its controls are changed, as a user would reach it.
  auto* display = sheet->Page<COptionsDisplayPage>();
  sheet->ShowPage(display);
  Control<QCheckBox>(display, COptionsDisplayPage::kIdAlwaysOnTop)->setChecked(true);
  Control<QComboBox>(display, COptionsDisplayPage::kIdMinimize)->setCurrentIndex(1);
  Control<QComboBox>(display, COptionsDisplayPage::kIdClose)->setCurrentIndex(1);
  // Index 2 of the font size list is read back after the restart as fontFactor 150.
  Control<QComboBox>(display, COptionsDisplayPage::kIdFontSize)->setCurrentIndex(2);
  Control<QComboBox>(display, COptionsDisplayPage::kIdTips)->setCurrentIndex(1);

  auto* common = sheet->Page<COptionsCommonFilePage>();
  sheet->ShowPage(common);
  Control<QComboBox>(common, COptionsCommonFilePage::kIdSaveFile)->setCurrentIndex(1);
  // The editor is replaced so that clicking Add stores this fixed text as a backup target without
  // any dialog; the common page's target ends up in CAppOptions::backups.
  common->Backups()->SetTargetEditor(
      [](const QString&, QWidget*) { return QStringLiteral("/backups/all|||0|"); });
  common->Backups()->AddButton()->click();

  auto* thisFile = sheet->Page<COptionsThisFilePage>();
  sheet->ShowPage(thisFile);
  // Index 2 becomes the file's save mode 2, which marks the document modified.
  Control<QComboBox>(thisFile, COptionsThisFilePage::kIdSaveFile)->setCurrentIndex(2);
  thisFile->Backups()->SetTargetEditor(
      [](const QString&, QWidget*) { return QStringLiteral("/backups/this|pc||3|"); });
  thisFile->Backups()->AddButton()->click();

  auto* templates = sheet->Page<COptionsTemplatesPage>();
  sheet->ShowPage(templates);
  // Moving the first template down puts it at index 1, which the restart test compares by display
  // name.
  templates->List()->topLevelItem(0)->setSelected(true);
  templates->Run(COptionsTemplatesPage::kCmdMoveDown);

  auto* security = sheet->Page<COptionsSecurityPage>();
  sheet->ShowPage(security);
  // The value is typed as edit text, not picked from the list, and is read back as the number 45.
  Control<QComboBox>(security, COptionsSecurityPage::kIdAutoEmptyTime)->setEditText("45");
  Control<QCheckBox>(security, COptionsSecurityPage::kIdClipboardProtection)->setChecked(false);
  Control<QCheckBox>(security, COptionsSecurityPage::kIdAutoLock)->setChecked(true);
  Control<QComboBox>(security, COptionsSecurityPage::kIdAutoLockTime)->setEditText("7");
  Control<QCheckBox>(security, COptionsSecurityPage::kIdScreenSaverLock)->setChecked(false);

  auto* system = sheet->Page<COptionsSystemPage>();
  sheet->ShowPage(system);
  // A failing QVERIFY here returns from this helper only, skipping the last change, while the test
  // is still marked as failed.
  QVERIFY(Control<QComboBox>(system, COptionsSystemPage::kIdLanguage)->count() >= 1);
  Control<QComboBox>(system, COptionsSystemPage::kIdLanguage)->setCurrentIndex(0);
}

}  // namespace

class OptionsSheetTest : public QObject {
  Q_OBJECT
 private slots:
  // Keeps closing the sheet or frame from ending the event loop between steps.
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void EveryPageTakesEffectAndSurvivesARestart();
  void CancelKeepsNothing();
  void AutoLockWithoutMinutesIsSwitchedOff();
  void OnlyApplicationOptionsLeaveTheFileUnmodified();
  void ReadOnlyFileShowsItsOptionsButCannotChangeThem();
  void BadNumberKeepsTheSheetOpenOnItsPage();
};

void OptionsSheetTest::EveryPageTakesEffectAndSurvivesARestart() {
  TempConfig config;
  MessageRecorder messages;
  std::u16string firstTemplate;
  {
    Running run(config);
    QVERIFY(run.started);
    run.app.Frame()->show();
    firstTemplate = run.app.Templates()[0].GetDisplayName();
    QVERIFY(RunOptions(run.app, ChangeEveryPage));
    const CAppOptions& o = run.app.Options();
    QCOMPARE(o.alwaysOnTop, 1);
    // alwaysOnTop is applied to the frame at once, not only stored.
    QVERIFY(run.app.Frame()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(o.autoEmptyTime, 45);
    QCOMPARE(o.autoLockTime, 7);
    QCOMPARE(o.autoLock, 1);
    QVERIFY(run.doc()->IsModified());
    QCOMPARE(run.doc()->GetFileOptions().GetSaveMode(), 2);
    // The file options live in the document, so they survive the restart only if it is saved here.
    QVERIFY(run.app.OnFileSave());
  }
  // create is false, so the same file is reopened rather than recreated.
  Running again(config, false);
  QVERIFY(again.started);
  const CAppOptions& o = again.app.Options();
  QCOMPARE(o.alwaysOnTop, 1);
  QCOMPARE(o.minimizeType, 1);
  QCOMPARE(o.closeType, 1);
  QCOMPARE(o.fontFactor, 150);
  QCOMPARE(o.tipOfTheDay, 1);
  QCOMPARE(o.saveFile, 1);
  QCOMPARE(o.backups, QStringList{QStringLiteral("/backups/all|||0|")});
  QCOMPARE(o.autoEmptyTime, 45);
  QCOMPARE(o.clipboardProtection, 0);
  QCOMPARE(o.autoLock, 1);
  QCOMPARE(o.autoLockTime, 7);
  QCOMPARE(o.screenSaverLock, 0);
  QCOMPARE(o.language, 9);
  // The template that was first before the move is now second.
  QVERIFY(again.app.Templates()[1].GetDisplayName() == firstTemplate);
  const CFileOptions& file = again.doc()->GetFileOptions();
  QCOMPARE(file.GetSaveMode(), 2);
  QCOMPARE(file.GetBackupTargetTexts().size(), size_t(1));
  QCOMPARE(QString::fromStdU16String(file.GetBackupTargetTexts()[0].ToU16String()),
           QStringLiteral("/backups/this|pc||3|"));
}

void OptionsSheetTest::CancelKeepsNothing() {
  TempConfig config;
  MessageRecorder messages;
  Running run(config);
  QVERIFY(run.started);
  // Templates are read straight from the settings store so a reorder written on Cancel would show
  // up in the comparison.
  const QString templatesBefore =
      QString::fromStdU16String(settings::Store().GetString(u"Templates", u"Template0"));
  QVERIFY(!RunOptions(run.app, ChangeEveryPage, false));
  QCOMPARE(run.app.Options().alwaysOnTop, 0);
  // 30 is the value before any edit; Cancel leaves it unchanged.
  QCOMPARE(run.app.Options().autoEmptyTime, 30);
  QVERIFY(run.app.Options().backups.isEmpty());
  QVERIFY(!run.doc()->IsModified());
  QCOMPARE(run.doc()->GetFileOptions().GetSaveMode(), int(kSaveUseCommon));
  QVERIFY(run.doc()->GetFileOptions().GetBackupTargets().empty());
  QCOMPARE(QString::fromStdU16String(settings::Store().GetString(u"Templates", u"Template0")),
           templatesBefore);
  // A fresh CAppOptions loaded from the store shows nothing was written to it either, not just
  // that the in-memory copy is unchanged.
  CAppOptions stored;
  stored.Load();
  QCOMPARE(stored.alwaysOnTop, 0);
}

void OptionsSheetTest::AutoLockWithoutMinutesIsSwitchedOff() {
  TempConfig config;
  MessageRecorder messages;
  Running run(config);
  QVERIFY(RunOptions(run.app, [](COptionsSheet* sheet) {
    auto* security = sheet->Page<COptionsSecurityPage>();
    sheet->ShowPage(security);
    Control<QCheckBox>(security, COptionsSecurityPage::kIdAutoLock)->setChecked(true);
    // Auto lock checked with 0 minutes is stored as auto lock off, both in memory and in the
    // store.
    Control<QComboBox>(security, COptionsSecurityPage::kIdAutoLockTime)->setEditText("0");
  }));
  QCOMPARE(run.app.Options().autoLock, 0);
  CAppOptions stored;
  stored.Load();
  QCOMPARE(stored.autoLock, 0);
}

void OptionsSheetTest::OnlyApplicationOptionsLeaveTheFileUnmodified() {
  TempConfig config;
  MessageRecorder messages;
  Running run(config);
  QVERIFY(RunOptions(run.app, [](COptionsSheet* sheet) {
    // Every page shown, only the display option changed.
    for (COptionsPage* page : sheet->Pages()) sheet->ShowPage(page);
    auto* display = sheet->Page<COptionsDisplayPage>();
    Control<QComboBox>(display, COptionsDisplayPage::kIdTips)->setCurrentIndex(2);
  }));
  QCOMPARE(run.app.Options().tipOfTheDay, 2);
  QVERIFY(!run.doc()->IsModified());
}

void OptionsSheetTest::ReadOnlyFileShowsItsOptionsButCannotChangeThem() {
  TempConfig config;
  MessageRecorder messages;
  {
    CMainDoc doc;
    doc.NewDocument(2, u"pw", true);
    // The file is written with save mode 1 and one backup target so the read-only page has values
    // to display.
    doc.GetFileOptions().SetSaveMode(1);
    doc.GetFileOptions().AddBackupTarget(u"/b|||0|");
    doc.SaveAs(Fs(config.Path(QStringLiteral("options.kvault"))));
  }
  Running run(config, false, true);
  QVERIFY(run.started);
  QVERIFY(run.doc()->IsReadOnly());
  QVERIFY(RunOptions(run.app, [](COptionsSheet* sheet) {
    auto* page = sheet->Page<COptionsThisFilePage>();
    sheet->ShowPage(page);
    auto* save = Control<QComboBox>(page, COptionsThisFilePage::kIdSaveFile);
    // Save mode 1 shows as index 1, with the combo disabled because the file is read-only.
    QCOMPARE(save->currentIndex(), 1);
    QVERIFY(!save->isEnabled());
    QCOMPARE(page->Backups()->List()->topLevelItemCount(), 1);
    QVERIFY(!page->Backups()->AddButton()->isEnabled());
    QVERIFY(!page->Backups()->RemoveButton()->isEnabled());
  }));
  // Accepting the sheet on a read-only file leaves the document unmodified.
  QVERIFY(!run.doc()->IsModified());
}

void OptionsSheetTest::BadNumberKeepsTheSheetOpenOnItsPage() {
  TempConfig config;
  MessageRecorder messages;
  Running run(config);
  bool stayedOpen = false;
  // ok is false so that, after the refused accept, the helper calls reject and RunOptions returns
  // false.
  QVERIFY(!RunOptions(
      run.app,
      [&](COptionsSheet* sheet) {
        auto* security = sheet->Page<COptionsSecurityPage>();
        sheet->ShowPage(security);
        // 0 is refused as an auto-empty time; the display page is shown before accept to check
        // that the sheet switches back to the page holding the bad value.
        Control<QComboBox>(security, COptionsSecurityPage::kIdAutoEmptyTime)->setEditText("0");
        sheet->ShowPage(sheet->Page<COptionsDisplayPage>());
        sheet->accept();
        // Read right after accept, before the helper's reject closes the sheet.
        stayedOpen =
            sheet->isVisible() && sheet->findChild<QStackedWidget*>()->currentWidget() == security;
      },
      false));
  QVERIFY(stayedOpen);
  // The refusal is reported through a message, which MessageRecorder captures.
  QVERIFY(!messages.texts.isEmpty());
  // The refused value is not taken over; 30 remains.
  QCOMPARE(run.app.Options().autoEmptyTime, 30);
}

// Creates the QApplication and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(OptionsSheetTest)
#include "options_sheet_test.moc"
