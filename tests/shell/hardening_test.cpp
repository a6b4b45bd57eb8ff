// The desktop program against a hostile environment: write targets that are
// refused before a dialog closes.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "framework/paths.h"
#include "model/main_doc.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/write_target.h"

using namespace quillock;

namespace {

QStringList g_messages;

QMessageBox::StandardButton RecordMessage(const QString& text, QMessageBox::StandardButtons) {
  g_messages << text;
  return QMessageBox::Ok;
}

}  // namespace

class HardeningTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    g_messages.clear();
    SetMessageBoxHook(&RecordMessage);
  }
  void cleanup() { SetMessageBoxHook(nullptr); }

  void exportTargetsThatArePasswordFilesAreRefused() {
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open.kvault"));
    CMainDoc doc;
    doc.OnNewDocument(CMasterKey::Make(kCipherAES, u"pw"), false);
    QVERIFY(doc.SaveAs(ToFsPath(FromQString(open))));
    const QString renamed = dir.filePath(QStringLiteral("export.txt"));
    QVERIFY(QFile::copy(open, renamed));

    // The open file and any other password file, whatever its name.
    for (const QString& target : {open, renamed}) {
      g_messages.clear();
      QVERIFY(!AcceptWriteTarget(nullptr, target));
      QCOMPARE(g_messages.size(), 1);
      QVERIFY2(g_messages[0].contains(QStringLiteral("is a password file")),
               qPrintable(g_messages[0]));
      QVERIFY(g_messages[0].contains(target));
    }
    g_messages.clear();
    QVERIFY(!AcceptWriteTarget(nullptr, dir.path()));
    QVERIFY(g_messages.value(0).contains(QStringLiteral("is a directory")));

    g_messages.clear();
    QVERIFY(AcceptWriteTarget(nullptr, dir.filePath(QStringLiteral("new.csv"))));
    QVERIFY(g_messages.isEmpty());
  }
};

QTEST_MAIN(HardeningTest)
#include "hardening_test.moc"
