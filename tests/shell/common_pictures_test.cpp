// The program's pictures and its honest commands: every toolbar button, menu
// command, data-object kind, action button and built-in symbol shows a
// picture of the embedded theme; the symbol chooser picks a symbol or an icon
// of an icon file; a command nothing carries out yet is enabled and says so.
#include <QAction>
#include <QBuffer>
#include <QImageWriter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <set>

#include "../interchange/local_http_server.h"
#include "app_test_support.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/app/new_file_prompt.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/common/command_icons.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"
#include "shell/common/symbols.h"
#include "shell/common/theme_icons.h"
#include "shell/dialogs/entry_editor.h"
#include "shell/dialogs/load_icon_dlg.h"
#include "shell/entryview/object_icons.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/unbuilt_command.h"
#include "storage/master_key.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// The picture as it is drawn at 16 pixels (empty for no picture).
QImage Drawn(const QIcon& icon) {
  return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
}

bool Shows(const QIcon& icon) {
  const QImage image = Drawn(icon);
  return !image.isNull() && image != Drawn(ThemeIcon("help-hint"));
}

// The program started on a new file with the sample entries.
struct SampleApp {
  SampleApp() {
    SetNewFileDialogHook([](QWidget*, bool* samples, CMasterKey* key) {
      *samples = true;
      *key = CMasterKey::Make(2, u"pw");
      return true;
    });
    app.SetStartupDlgHook([](CStartupDlg& dlg) {
      QTimer::singleShot(0, &dlg, [&dlg] { dlg.NewFileButton()->click(); });
    });
    started = app.InitInstance({});
  }
  ~SampleApp() { SetNewFileDialogHook(nullptr); }
  CTheApp app;
  bool started = false;
};

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

  // Every command of the table, every toolbar button of a running window,
  // and the "Empty entry" button shows an entry, not a folder.
  void commandsShowPictures() {
    for (const cmd::Command& c : cmd::AllCommands())
      QVERIFY2(!Drawn(CommandIcon(c.id)).isNull(), qPrintable(cmd::CommandText(c)));
    QCOMPARE(Drawn(CommandIcon(cmd::kEmptyEntry)), Drawn(BuiltInImage(image::kFirstSymbol)));
    QVERIFY(Drawn(CommandIcon(cmd::kEmptyEntry)) != Drawn(BuiltInImage(image::kFolder)));

    TempConfig config;
    MessageRecorder messages;
    {
      SampleApp running;
      CTheApp& app = running.app;
      QVERIFY(running.started);
      auto* toolbar = app.Frame()->findChild<QToolBar*>(QStringLiteral("toolbar128"));
      QVERIFY(toolbar);
      int buttons = 0;
      for (QAction* action : toolbar->actions()) {
        if (action->isSeparator()) continue;
        ++buttons;
        QVERIFY2(Shows(action->icon()), qPrintable(action->text()));
        QVERIFY2(!action->toolTip().isEmpty(), qPrintable(action->text()));
      }
      QVERIFY(buttons >= 10);  // the fixed buttons and the four templates
    }
  }

  // Kinds, action buttons and the 22 symbols: each has a picture of its own
  // and the symbols a name.
  void objectsAndSymbolsShowPictures() {
    for (int32_t kind : {kKindText, kKindPassword, kKindMemo, kKindTANList, kKindURL, kKindFile,
                         kKindReference, kKindMessage})
      QVERIFY2(Shows(DataKindIcon(kind)), qPrintable(QString::number(kind)));
    for (int32_t action = kActionCopy; action <= kActionGoToReference; action <<= 1) {
      QVERIFY2(Shows(ActionIcon(action, false)), qPrintable(QString::number(action)));
      QVERIFY(Shows(ActionIcon(action, true)));
    }
    QVERIFY(Drawn(ActionIcon(kActionShowPassword, true)) !=
            Drawn(ActionIcon(kActionShowPassword, false)));
    std::set<QString> names;
    QList<QImage> pictures;
    for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
      const QImage picture = Drawn(SymbolIcon(symbol));
      QVERIFY2(Shows(SymbolIcon(symbol)), qPrintable(QString::number(symbol)));
      QVERIFY2(!pictures.contains(picture), qPrintable(QString::number(symbol)));
      pictures << picture;
      QVERIFY(!SymbolName(symbol).isEmpty());
      names.insert(SymbolName(symbol));
      QCOMPARE(Drawn(BuiltInImage(image::kFirstSymbol + symbol)), picture);
    }
    QCOMPARE(names.size(), size_t(kSymbolCount));
    for (int index = 0; index < image::kFirstSymbol; ++index) {
      if (index == image::kFirstDefaultTemplate) continue;  // the digits start at 1
      QVERIFY2(Shows(BuiltInImage(index)), qPrintable(QString::number(index)));
    }
  }

  // "Select..." of the entry editor opens the chooser with the 22 symbols
  // and their names; the chosen one becomes the entry's symbol at OK.
  void symbolChooserPicksASymbol() {
    MessageRecorder messages;
    CMainDoc doc;
    doc.NewDocument(kCipherTwofish, u"master", true);
    CEntry* hotmail = doc.FindEntryByPath(u"Internet | Hotmail");
    QVERIFY(hotmail);
    hotmail->SetSymbol(0);
    CEditFrame editor(&doc, *hotmail, kEditorEditEntry, nullptr, false);
    editor.show();
    bool seen = false;
    WhenModal<CLoadIconDlg>([&](CLoadIconDlg* dlg) {
      seen = true;
      QCOMPARE(dlg->Grid()->count(), kSymbolCount);
      QCOMPARE(dlg->Grid()->currentRow(), 0);
      QCOMPARE(dlg->Grid()->item(1)->text(), SymbolName(1));
      dlg->Grid()->setCurrentRow(13);
      dlg->accept();
    });
    auto* select = qobject_cast<QToolButton*>(FindControl(&editor, CEditFrame::kIdSelectSymbol));
    QVERIFY(select);
    select->click();
    QVERIFY(seen);
    QVERIFY(editor.EndWithCommand(kIdOk));
    QCOMPARE(hotmail->GetSymbol(), 13);
    QVERIFY(messages.texts.isEmpty());
  }

  // An icon file offers its images; OK takes one as the custom icon with the
  // file as its source. Damaged and missing files and an empty choice say so.
  void symbolChooserTakesIconFromFile() {
    MessageRecorder messages;
    TempConfig config;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const QString good = config.Path(QStringLiteral("red.ico"));
    QVERIFY(QImageWriter(good, "ico").write(image));
    const QString bad = config.Path(QStringLiteral("bad.ico"));
    QFile badFile(bad);
    QVERIFY(badFile.open(QIODevice::WriteOnly));
    badFile.write("not an icon file");
    badFile.close();

    CLoadIconDlg dlg(nullptr, 0, nullptr);
    QVERIFY(!dlg.LoadFile(bad));
    QVERIFY(!dlg.LoadFile(config.Path(QStringLiteral("missing.ico"))));
    QCOMPARE(messages.texts, QStringList({"Invalid icon file", "Cannot open file"}));
    dlg.accept();  // nothing to choose
    QCOMPARE(messages.texts.last(), QStringLiteral("No icon selected."));
    QVERIFY(dlg.result() != QDialog::Accepted);

    QVERIFY(dlg.LoadFile(good));
    QCOMPARE(dlg.Grid()->count(), 1);
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Symbol(), kSymbolCustom);
    QVERIFY(!IconFromResource(dlg.CustomIcon()).isNull());
    QCOMPARE(dlg.CustomIconSource(), good);
  }

  // A web site's favicon.ico is downloaded (the grid says so meanwhile) and
  // offered like an icon file's images; a page that fails, a file that is no
  // icon and an address that is not a web site's each say so; a download
  // given up for another one is dropped.
  void symbolChooserFetchesFavicon() {
    QCOMPARE(QtFileFilter(LoadQString(22041)),
             QStringLiteral("Executables, Icons (*.exe *.ico);;All Files (*)"));
    MessageRecorder messages;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(20, 90, 200));
    QBuffer ico;
    ico.open(QIODevice::WriteOnly);
    QVERIFY(QImageWriter(&ico, "ico").write(image));
    const std::string icoBytes = ico.data().toStdString();
    test_support::LocalHttpServer server({
        {"/site/favicon.ico", {icoBytes, std::chrono::milliseconds(300)}},
        {"/slow/favicon.ico", {icoBytes, std::chrono::milliseconds(1500)}},
        {"/text/favicon.ico", {"<html>not here</html>"}},
    });

    CLoadIconDlg dlg(nullptr, 0, nullptr);
    QVERIFY(!dlg.FetchFavicon(QStringLiteral("ftp://example.com/")));
    QVERIFY(messages.texts.last().startsWith(QStringLiteral("Please enter the address")));

    const QString site = QString::fromStdString(server.Url("/site"));
    QVERIFY(dlg.FetchFavicon(site + QStringLiteral("/?user=me")));
    QVERIFY(dlg.IsFetching());
    QCOMPARE(dlg.Grid()->count(), 1);
    QCOMPARE(dlg.Grid()->item(0)->text(),
             QStringLiteral("Loading %1/favicon.ico. Please wait..").arg(site));
    dlg.accept();  // the loading text is no icon
    QCOMPARE(messages.texts.last(), QStringLiteral("No icon selected."));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsFetching(), 10000);
    QCOMPARE(dlg.Grid()->count(), 1);
    QVERIFY(!dlg.Grid()->item(0)->icon().isNull());

    // Another address while one is loading: only the last one counts.
    QVERIFY(dlg.FetchFavicon(QString::fromStdString(server.Url("/slow/"))));
    QVERIFY(dlg.FetchFavicon(QString::fromStdString(server.Url("/missing/"))));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsFetching(), 10000);
    QCOMPARE(messages.texts.last(),
             QStringLiteral("Cannot load %1")
                 .arg(QString::fromStdString(server.Url("/missing/favicon.ico"))));
    QCOMPARE(dlg.Grid()->count(), 0);
    QVERIFY(dlg.FetchFavicon(QString::fromStdString(server.Url("/text"))));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsFetching(), 10000);
    QCOMPARE(messages.texts.last(), QStringLiteral("Invalid icon file"));
    const qsizetype shown = messages.texts.size();
    QTest::qWait(1500);  // the slow answer arrives and is dropped
    QCOMPARE(messages.texts.size(), shown);
    QCOMPARE(dlg.Grid()->count(), 0);

    // Enter in the address field loads; it does not press OK.
    auto* address = dlg.findChild<QLineEdit*>(QStringLiteral("FaviconAddress"));
    QVERIFY(address);
    address->setText(site + QStringLiteral("/"));
    dlg.show();
    address->setFocus();
    const qsizetype before = messages.texts.size();
    QTest::keyClick(address, Qt::Key_Return);
    QVERIFY(dlg.IsFetching());
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsFetching(), 10000);
    QCOMPARE(messages.texts.size(), before);
    QVERIFY(dlg.isVisible());
    dlg.Grid()->setCurrentRow(0);
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Symbol(), kSymbolCustom);
    QVERIFY(!IconFromResource(dlg.CustomIcon()).isNull());
    QVERIFY(dlg.CustomIconSource().isEmpty());
  }

  // A command without a handler stays enabled and names its feature.
  void unbuiltCommandSaysSo() {
    QCOMPARE(UnbuiltCommandMessage(QStringLiteral("Proper&ties...\tAlt+Enter")),
             QStringLiteral("\"Properties\" is not available in this version yet."));
    TempConfig config;
    MessageRecorder messages;
    {
      SampleApp running;
      CTheApp& app = running.app;
      QVERIFY(running.started);
      CMainFrame* frame = app.Frame();
      QVERIFY(!frame->IsUnbuilt(cmd::kSave));
      QVERIFY(!frame->IsUnbuilt(cmd::kTemplateFirst));  // numbered items are not in the table
      for (int id : frame->UnavailableCommands()) {
        QAction* action = frame->Action(id);
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        messages.texts.clear();
        action->trigger();
        QCOMPARE(messages.texts, QStringList{UnbuiltCommandMessage(action->text())});
      }
    }
  }
};

QTEST_MAIN(PicturesTest)
#include "common_pictures_test.moc"
