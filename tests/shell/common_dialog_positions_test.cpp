// Dialog positions through the position file: saved when a dialog closes,
// restored (relative to its owner) when it opens again, also after a restart.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "framework/positions.h"
#include "shell/common/dialog_positions.h"
#include "shell/common/qt_text.h"

using namespace quillock;

class CSampleDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CSampleDlg(QWidget* parent, bool fixed = false) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("A sample dialog"), this));
    if (fixed) layout->setSizeConstraint(QLayout::SetFixedSize);
  }
};

class DialogPositionsTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  std::filesystem::path File() const { return FromQString(m_dir.filePath("pos.ini")); }
  // A new run of the program: the position file read afresh.
  void Restart() { SetAppPositions(std::make_shared<PPositionFile>(File())); }

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    Restart();
    CDialogPositionKeeper::Install();
  }

  void KeysOfDialogs() {
    CSampleDlg sample(nullptr);
    QCOMPARE(DialogPositionKey(&sample), QStringLiteral("DlgCSampleDlg"));
    sample.setObjectName(QStringLiteral("Dlg183"));
    QCOMPARE(DialogPositionKey(&sample), QStringLiteral("Dlg183"));
    sample.setProperty(kNoPositionProperty, true);
    QCOMPARE(DialogPositionKey(&sample), QString());
    QDialog plain;
    QMessageBox box;
    QCOMPARE(DialogPositionKey(&plain), QString());
    QCOMPARE(DialogPositionKey(&box), QString());
  }

  void RelativeToOwnerAcrossRestart() {
    QWidget owner;
    owner.setGeometry(40, 30, 500, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    {
      CSampleDlg dialog(&owner);
      dialog.show();
      dialog.setGeometry(140, 90, 260, 180);
      dialog.close();
    }
    const auto stored = AppPositions().ReadDialogPosition(u"DlgCSampleDlg");
    QVERIFY(stored);
    QVERIFY(stored->relative);
    QCOMPARE(stored->left, 100);
    QCOMPARE(stored->top, 60);

    Restart();
    owner.setGeometry(80, 50, 500, 400);
    CSampleDlg again(&owner);
    again.show();
    QCOMPARE(again.geometry(), QRect(180, 110, 260, 180));
    again.close();
    // Opened and closed again without a move, it stays there.
    CSampleDlg third(&owner);
    third.show();
    third.close();
    CSampleDlg fourth(&owner);
    fourth.show();
    QCOMPARE(fourth.geometry(), QRect(180, 110, 260, 180));
    fourth.close();
  }

  // Without an owner the place is absolute; a dialog of fixed size keeps it.
  void AbsoluteAndFixedSize() {
    AppPositions().SaveDialogPosition(u"Dlg900", DialogPosition{10, 20, 500, 400});
    CSampleDlg fixed(nullptr, true);
    fixed.setObjectName(QStringLiteral("Dlg900"));
    fixed.show();
    QCOMPARE(fixed.geometry().topLeft(), QPoint(10, 20));
    QVERIFY(fixed.size() != QSize(500, 400));
    fixed.close();
    // Fewer than four numbers: left where Qt put it.
    AppPositions().store().WriteString(AppPositions().section(), u"Dlg901", u"5,5");
    CSampleDlg centred(nullptr);
    centred.setObjectName(QStringLiteral("Dlg901"));
    centred.show();
    QVERIFY(centred.pos() != QPoint(5, 5));
    centred.close();
  }

  // A dialog that places itself before it is shown keeps its place.
  void DialogPlacedByItsCode() {
    AppPositions().SaveDialogPosition(u"Dlg902", DialogPosition{10, 20, 300, 200});
    CSampleDlg dialog(nullptr);
    dialog.setObjectName(QStringLiteral("Dlg902"));
    dialog.move(200, 150);
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(200, 150));
    dialog.close();
  }
};

QTEST_MAIN(DialogPositionsTest)
#include "common_dialog_positions_test.moc"
