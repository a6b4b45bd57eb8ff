// The symbol chooser on a Windows executable: the icons of its icon groups
// are offered in their order, drawn like those of an icon file, and the
// chosen one is stored as the same image bytes an icon file would give.
// Executables without icons and damaged ones say so.
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QListWidget>
#include <QtTest>

#include "../model/pe_image_builder.h"
#include "app_test_support.h"
#include "model/entry.h"
#include "model/icon_file.h"
#include "shell/common/images.h"
#include "shell/dialogs/load_icon_dlg.h"

using namespace quillock;
using namespace quillock::test;

namespace {

// The image bytes of a one-colour 16x16 icon, as an .ico file holds them.
std::vector<uint8_t> IcoImage(QColor color) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray ico;
  QBuffer buffer(&ico);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "ico").write(image);
  const IconFileContents contents = ParseIconFile(std::vector<uint8_t>(ico.begin(), ico.end()));
  return contents.images.size() == 1 ? contents.images[0] : std::vector<uint8_t>();
}

QRgb Middle(const QIcon& icon) {
  return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
             qint64(bytes.size());
}

}  // namespace

class SymbolChooserExeTest : public QObject {
  Q_OBJECT
 private slots:
  void offersTheIconsOfAnExecutable() {
    MessageRecorder messages;
    TempConfig config;
    const std::vector<uint8_t> red = IcoImage(QColor(200, 40, 40));
    const std::vector<uint8_t> blue = IcoImage(QColor(40, 40, 200));
    QVERIFY(!red.empty() && !blue.empty());
    const QString path = config.Path(QStringLiteral("tool.exe"));
    // The group lists blue before red.
    QVERIFY(WriteFile(
        path,
        BuildPe(true, {{3, u"", 1, red}, {3, u"", 2, blue}, {14, u"APP", 0, IconGroup({2, 1})}})
            .bytes));

    CLoadIconDlg dlg(nullptr, 0, nullptr);
    QVERIFY(dlg.LoadFile(path));
    QCOMPARE(dlg.Grid()->count(), 2);
    QCOMPARE(Middle(dlg.Grid()->item(0)->icon()), QColor(40, 40, 200).rgb());
    QCOMPARE(Middle(dlg.Grid()->item(1)->icon()), QColor(200, 40, 40).rgb());
    dlg.Grid()->setCurrentRow(1);
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Symbol(), kSymbolCustom);
    QCOMPARE(dlg.CustomIcon(), red);
    QCOMPARE(Middle(IconFromResource(dlg.CustomIcon())), QColor(200, 40, 40).rgb());
    QCOMPARE(dlg.CustomIconSource(), path);
    QVERIFY(messages.texts.isEmpty());
  }

  void executablesWithoutUsableIconsSaySo() {
    MessageRecorder messages;
    TempConfig config;
    PeImage damaged =
        BuildPe(false, {{3, u"", 1, IcoImage(Qt::green)}, {14, u"", 1, IconGroup({1})}});
    damaged.bytes.resize(damaged.data.back());
    const struct {
      const char* name;
      std::vector<uint8_t> bytes;
      QString message;
    } cases[] = {
        {"no icons.dll", BuildPe(false, {{16, u"", 1, std::vector<uint8_t>(32, 1)}}).bytes,
         QStringLiteral("File contains no 16x16 icons")},
        {"cut short.exe", damaged.bytes, QStringLiteral("Invalid icon file")},
    };
    for (const auto& c : cases) {
      const QString path = config.Path(QString::fromUtf8(c.name));
      QVERIFY(WriteFile(path, c.bytes));
      CLoadIconDlg dlg(nullptr, 0, nullptr);
      messages.texts.clear();
      QVERIFY2(!dlg.LoadFile(path), c.name);
      QCOMPARE(messages.texts, QStringList{c.message});
      QCOMPARE(dlg.Grid()->count(), 0);
    }
  }
};

QTEST_MAIN(SymbolChooserExeTest)
#include "symbol_chooser_exe_test.moc"
