// The user guide: every topic has its page, pages link only to pages that
// exist, Help buttons, F1 and the alert's help button open the right page, the
// data view's web addresses open in the browser, and a missing browser or
// missing pages are reported instead of nothing happening.
#include "shell/help/help_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app_test_support.h"
#include "framework/alert.h"
#include "shell/app/shell_services.h"
#include "shell/binding/dx_types.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/entryview/action_host.h"
#include "shell/help/browser_check.h"

using namespace quillock;
using namespace quillock::test;

namespace {

const QString kGuide =
    QDir::cleanPath(QStringLiteral(QUILLOCK_TEST_DATA_DIR "/../../resources/help"));

QList<QUrl> g_opened;
bool g_browserWorks = true;

bool RecordUrl(const QUrl& url) {
  g_opened << url;
  return g_browserWorks;
}

QString OpenedPage() {
  return g_opened.isEmpty() ? QString() : QFileInfo(g_opened.last().toLocalFile()).fileName();
}

}  // namespace

class HelpPagesTest : public QObject {
  Q_OBJECT
  std::unique_ptr<MessageRecorder> m_messages;  // no box ever waits for an answer

 private slots:
  void initTestCase() {
    InstallShellServices();
    SetUrlOpener(&RecordUrl);
  }
  void init() {
    m_messages.reset();  // before the next one takes over the message boxes
    m_messages = std::make_unique<MessageRecorder>();
    SetHelpIndex(QDir(kGuide).filePath(QStringLiteral("index.html")));
    g_opened.clear();
    g_browserWorks = true;
  }

  void EveryTopicAndLinkHasItsPage() {
    const int topics[] = {help::kContents,
                          help::kWhatsNew,
                          100,
                          104,
                          105,
                          110,
                          111,
                          163,
                          184,
                          191,
                          131200,
                          131202,
                          131218,
                          131223,
                          131227,
                          131229,
                          131247,
                          131250,
                          131253,
                          131273,
                          131303,
                          131331,
                          131351};
    for (int topic : topics)
      QVERIFY2(QFile::exists(HelpPageFile(topic)), qPrintable(QString::number(topic)));
    QCOMPARE(QFileInfo(HelpPageFile(131331)).fileName(), QStringLiteral("import-export.html"));
    QCOMPARE(QFileInfo(HelpPageFile(4242)).fileName(), QStringLiteral("index.html"));
    QCOMPARE(QFileInfo(HelpPageFile(QStringLiteral("/Reference/AutoFill/script.htm"))).fileName(),
             QStringLiteral("autofill.html"));
    // Links between the pages lead to pages that are there; the German
    // guide has every page of the English one.
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    const QStringList pages = QDir(kGuide).entryList({QStringLiteral("*.html")});
    QVERIFY(pages.size() >= 10);
    const QDir german(QDir(kGuide).filePath(QStringLiteral("de")));
    QCOMPARE(german.entryList({QStringLiteral("*.html")}), pages);
    for (const QDir& guide : {QDir(kGuide), german}) {
      for (const QString& page : pages) {
        QFile file(guide.filePath(page));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(file.fileName()));
        for (const auto& match : link.globalMatch(html)) {
          QVERIFY2(QFile::exists(guide.filePath(match.captured(1))),
                   qPrintable(file.fileName() + QStringLiteral(": ") + match.captured(1)));
        }
      }
    }
  }

  // The AutoFill security notes open at their own part of the AutoFill page.
  void SecurityNotesOpenAtTheirSection() {
    QVERIFY(OpenHelpTopic(nullptr, 105));
    QCOMPARE(OpenedPage(), QStringLiteral("autofill.html"));
    QCOMPARE(g_opened.last().fragment(), QStringLiteral("security"));
    QFile page(QDir(kGuide).filePath(QStringLiteral("autofill.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(page.readAll()).contains(QStringLiteral("id=\"security\"")));
    // Other topics open at the top.
    QVERIFY(OpenHelpTopic(nullptr, 184));
    QVERIFY(g_opened.last().fragment().isEmpty());
  }

  // A dialog's Help button (ShowHelpTopic), F1 in it, and F1 elsewhere.
  void HelpButtonsAndF1() {
    ShowHelpTopic(nullptr, 111);
    QCOMPARE(OpenedPage(), QStringLiteral("password-tools.html"));

    QDialog dialog;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, &dialog);
    (new QVBoxLayout(&dialog))->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::helpRequested, [&dialog] { ShowHelpTopic(&dialog, 184); });
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    QCOMPARE(OpenedPage(), QStringLiteral("autofill.html"));

    QWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(OpenedPage(), QStringLiteral("index.html"));
  }

  // The alert's help button opens its topic and leaves the alert open.
  void AlertHelpButton() {
    bool stayedOpen = false;
    QTimer::singleShot(0, [&stayedOpen] {
      QWidget* alert = QApplication::activeModalWidget();
      QVERIFY(alert);
      auto* help = qobject_cast<QAbstractButton*>(FindControl(alert, 202));
      QVERIFY(help);
      help->click();
      stayedOpen = alert->isVisible();
      QTest::keyClick(alert, Qt::Key_Escape);
    });
    QCOMPARE(FormAlert(u"[A question][!|?|~]", nullptr, std::nullopt, 131229), 3);
    QVERIFY(stayedOpen);
    QCOMPARE(OpenedPage(), QStringLiteral("main-window.html"));
  }

  void MissingBrowserOrPagesAreReported() {
    MessageRecorder& messages = *m_messages;
    g_browserWorks = false;
    QVERIFY(!OpenHelpTopic(nullptr, help::kContents));
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts[0].contains(QStringLiteral("web browser")));
    QVERIFY(messages.texts[0].contains(QStringLiteral("index.html")));

    // The data view's URL button.
    CActionHost host(nullptr);
    host.OpenURL(SecureString(u"example.org/login"));
    QCOMPARE(g_opened.last(), QUrl(QStringLiteral("http://example.org/login")));
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY(messages.texts[1].contains(QStringLiteral("http://example.org/login")));

    g_browserWorks = true;
    SetHelpIndex(QStringLiteral("/nonexistent/help/index.html"));
    QVERIFY(!OpenHelpTopic(nullptr, 131331));
    QCOMPARE(messages.texts.size(), 3);
    QVERIFY(messages.texts[2].contains(QStringLiteral("not installed")));
  }

  // A launcher with nothing behind it is not trusted: the desktop is asked
  // for a browser first (here a stand-in xdg-mime on an otherwise empty PATH).
  void BrowserIsLookedForBeforeTheLauncherIsTrusted() {
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    QTemporaryDir bin;
    auto fakeMime = [&](const QByteArray& answer) {
      QFile script(bin.filePath(QStringLiteral("xdg-mime")));
      QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
      script.write("#!/bin/sh\necho '" + answer + "'\n");
      script.close();
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    qputenv("PATH", bin.path().toUtf8());
    qunsetenv("BROWSER");
    fakeMime("");
    QVERIFY(!WebBrowserKnown());
    fakeMime("firefox-esr.desktop");
    QVERIFY(WebBrowserKnown());
    fakeMime("");
    qputenv("BROWSER", "my-browser");
    QVERIFY(WebBrowserKnown());
    qputenv("PATH", path);
    if (browser.isNull())
      qunsetenv("BROWSER");
    else
      qputenv("BROWSER", browser);
  }
};

QTEST_MAIN(HelpPagesTest)
#include "help_pages_test.moc"
