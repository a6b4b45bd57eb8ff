// Tips of the day: the resource format, the shipped tips, the tip of a day
// and the pane's links.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "app_test_support.h"
#include "model/main_doc.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"
#include "shell/tips/tip_pane.h"
#include "shell/tips/view_tips.h"

using namespace quillock;
using namespace quillock::test;

// Each slot below is a separate test case; QApplication is told not to quit when the last window
// closes, so the windows that the pane test opens and closes cannot end the run.
class TipsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
  void TipOfTheDay_data();
  void TipOfTheDay();
  void ResourceFormat();
  void ShippedTipsInEveryLanguage_data();
  void ShippedTipsInEveryLanguage();
  void PaneLinksAndVisibility();
};

// Each row gives the stored tip number (-1 for none), the day it was last shown, the tip expected
// and whether the choice should count as advanced. With 10 tips and today fixed, stored 9 from an
// earlier day wraps to 0. Stored 25 lies outside 0..9 and is taken as 0, so a later day gives 1
// and the same day gives 0.
void TipsTest::TipOfTheDay_data() {
  QTest::addColumn<int>("stored");  // -1: nothing stored
  QTest::addColumn<QString>("day");
  QTest::addColumn<int>("shown");
  QTest::addColumn<bool>("advanced");
  // This must match the fourth argument passed in TipOfTheDay; rows using it as the stored day
  // expect no advance.
  const QString today = QStringLiteral("2026-05-02");
  // Nothing stored and an empty day still reports advanced, so the welcome tip at 0 is treated as
  // a fresh choice.
  QTest::newRow("first start: the welcome tip") << -1 << QString() << 0 << true;
  QTest::newRow("same day: the same tip") << 4 << today << 4 << false;
  QTest::newRow("next day: the next tip") << 4 << QStringLiteral("2026-05-01") << 5 << true;
  QTest::newRow("after the last the first") << 9 << QStringLiteral("2026-04-01") << 0 << true;
  QTest::newRow("outside the list counts as 0") << 25 << QStringLiteral("2026-04-01") << 1 << true;
  QTest::newRow("outside the list, same day") << 25 << today << 0 << false;
}

void TipsTest::TipOfTheDay() {
  QFETCH(int, stored);
  QFETCH(QString, day);
  bool advanced = false;
  // The tip count of 10 and today's string are fixed here, so the rows vary only the stored number
  // and the stored day.
  QTEST(ChooseTipOfTheDay(10, stored, day, QStringLiteral("2026-05-02"), &advanced), "shown");
  QTEST(advanced, "advanced");
}

// The buffer exercises the parser. Lines before the first dashed separator belong to no tip. Keys
// match regardless of case. A later Text line replaces an earlier one. A caption with a bar splits
// into title and heading. A link has three bar-separated fields, and keys the parser does not know
// are skipped.
void TipsTest::ResourceFormat() {
  CTipItemArray tips;
  tips.Load(
      QByteArray("Caption=before the first tip\r\n"
                 "---------------\r\n"
                 "IMAGE=\"quick\"\r\n"
                 "Caption=\"Small|Big \"\"heading\"\"\"\r\n"
                 "Text=first\r\n"
                 "text=\"second\"\r\n"
                 "Link=\"More...\"|Help|131247\r\n"
                 "Other=ignored\r\n"
                 "---------------\r\n"
                 "Caption=No bar here\r\n"
                 "---------------\r\n"
                 "Link=Off|SwitchOff|0\r\n"
                 "Text=caf\xe9\r\n"));
  // Three separators give three tips; the caption above the first one is dropped.
  QCOMPARE(tips.Count(), 3);
  const CTipItem& a = tips.At(0);
  QCOMPARE(a.image, QStringLiteral("quick"));
  QCOMPARE(a.title, QStringLiteral("Small"));
  // Inside the quoted value, the doubled quotes before the word survive while the closing ones do
  // not, as this comparison pins down.
  QCOMPARE(a.heading, QStringLiteral("Big \"\"heading"));
  // "Text=first" is overwritten by the lowercase "text" line that follows it.
  QCOMPARE(a.text, QStringLiteral("second"));
  QCOMPARE(a.linkText, QStringLiteral("More..."));
  // The action "Help" is stored lowercased, which is how the other tests match "help" and
  // "switchoff".
  QCOMPARE(a.linkAction, QStringLiteral("help"));
  QCOMPARE(a.linkArgument, QStringLiteral("131247"));
  const CTipItem& b = tips.At(1);
  // A caption without a bar fills only the heading and leaves the title empty.
  QVERIFY(b.title.isEmpty());
  QCOMPARE(b.heading, QStringLiteral("No bar here"));
  QVERIFY(b.linkText.isEmpty());
  QCOMPARE(tips.At(2).linkAction, QStringLiteral("switchoff"));
  QCOMPARE(tips.At(2).text, QStringLiteral("café"));  // ANSI without a byte-order mark
  // Loading sets no current tip, so CurrentTip has nothing to return until SetCurrent is called.
  QVERIFY(!tips.CurrentTip());
  tips.SetCurrent(2);
  // Next from the last index, 2, wraps to 0.
  tips.Next();
  QCOMPARE(tips.Current(), 0);
}

// Each row gives a language identifier for LoadForLanguage and the heading its first tip must
// have.
void TipsTest::ShippedTipsInEveryLanguage_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("welcome");
  QTest::newRow("English") << 9 << QStringLiteral("Welcome to Tarnwick Quillock");
  QTest::newRow("German") << 0x0407 << QStringLiteral("Willkommen bei Tarnwick Quillock");
}

void TipsTest::ShippedTipsInEveryLanguage() {
  QFETCH(int, language);
  // The English list is loaded beside the tested one as the reference for the tip count and the
  // images.
  CTipItemArray english, tips;
  english.LoadForLanguage(9);
  tips.LoadForLanguage(language);
  QVERIFY(tips.Count() >= 20);
  QCOMPARE(tips.Count(), english.Count());
  QTEST(tips.At(0).heading, "welcome");
  QVERIFY(tips.At(0).title.isEmpty());
  const CTipItem& last = tips.At(tips.Count() - 1);
  QCOMPARE(last.linkAction, QStringLiteral("switchoff"));
  QVERIFY(last.title.isEmpty());
  // The loop skips the first (welcome) and the last (switch-off) tip, which are the two with empty
  // titles; every tip in between needs all three texts.
  for (int i = 1; i + 1 < tips.Count(); ++i) {
    const CTipItem& t = tips.At(i);
    QVERIFY2(!t.title.isEmpty() && !t.heading.isEmpty() && !t.text.isEmpty(),
             qPrintable(t.heading));
    // Images must match the English ones index by index, so a translation has to keep the order of
    // the tips.
    QCOMPARE(t.image, english.At(i).image);
    QVERIFY(t.linkText.isEmpty() || t.linkAction == QLatin1String("help"));
  }
}

void TipsTest::PaneLinksAndVisibility() {
  TempConfig config;
  MessageRecorder messages;
  // The document is saved and destroyed inside its own block before any application opens the
  // file.
  const QString file = config.Path(QStringLiteral("t.kvault"));
  {
    CMainDoc doc;
    doc.NewDocument(2, u"pw", true);
    doc.SaveAs(std::filesystem::path(file.toStdString()));
  }
  // With this option set to 1 the pane is shown on start; the switch-off link later changes it to
  // 2.
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("TipOfTheDay"), 1);
  {
    CTheApp app;
    AnswerStartup(app);
    QVERIFY(app.InitInstance({file}));
    CMainView* view = app.Frame()->View();
    CViewTips& tips = view->Tips();
    QVERIFY(tips.Pane());
    QVERIFY(tips.IsShown());
    // First start: the welcome tip, and its number stored.
    QCOMPARE(tips.Tips().Current(), 0);
    // The -1 default separates "nothing stored" from a stored 0.
    QCOMPARE(settings::GetInt(QStringLiteral("Settings"), QStringLiteral("TipNumber"), -1), 0);
    // "On Startup": selecting an entry hides the pane; the command shows it again.
    QVERIFY(
        view->SelectEntryById(app.Document()->FindEntryByBarPath(u"Internet | Hotmail")->GetId()));
    QVERIFY(!tips.IsShown());
    app.Frame()->OnCommand(cmd::kTipOfTheDay);
    QVERIFY(tips.IsShown());
    QVERIFY(view->Tips().IsChecked(cmd::kTipOfTheDay));
    // The close button hides it.
    tips.Pane()->CloseButton()->click();
    QVERIFY(!tips.IsShown());
    app.Frame()->OnCommand(cmd::kTipOfTheDay);
    // "Next Tip" on the last tip shows the first.
    const int count = tips.Tips().Count();
    // Starting from tip 0, count - 1 clicks on Next reach the last tip.
    for (int i = 1; i < count; ++i)
      emit tips.Pane()->NextLink()->linkActivated(QStringLiteral("#"));
    QCOMPARE(tips.Pane()->Heading()->text(), tips.Tips().At(count - 1).heading);
    QVERIFY(tips.Pane()->Link()->isEnabled());
    // On the last tip the link is the switch-off action, so clicking it hides the pane and changes
    // the option.
    emit tips.Pane()->Link()->linkActivated(QStringLiteral("#"));  // switch off
    QVERIFY(!tips.IsShown());
    QCOMPARE(app.Options().tipOfTheDay, 2);
    // Next on the last tip wraps to the first.
    emit tips.Pane()->NextLink()->linkActivated(QStringLiteral("#"));
    QCOMPARE(tips.Tips().Current(), 0);
    // The restart below reads the switched-off option and the tip number, so this exit comes
    // before the block ends.
    app.OnAppExit();
  }
  // Off after a restart.
  CTheApp again;
  AnswerStartup(again);
  QVERIFY(again.InitInstance({file}));
  QVERIFY(!again.Frame()->View()->Tips().IsShown());
  // Same day: the same tip number stays.
  QCOMPARE(again.Frame()->View()->Tips().Tips().Current(), 0);
}

QTEST_MAIN(TipsTest)
#include "tips_test.moc"
