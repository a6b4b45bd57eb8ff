// SHIFT-drag from the data view into another program's text field, over the
// simulated desktop: the capture's cursor, the drop, Escape, and this
// program's own windows, which are never targets.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "app_test_support.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "shell/app/app_desktop.h"
#include "shell/app/new_file_prompt.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/shift_drop_target.h"

using namespace quillock;
using platform::SimDesktop;

namespace {

constexpr int kPasswordRow = 2;  // "Internet | Hotmail": URL, user name, password, memo
const QString kPassword = QStringLiteral("Rk5vTqWmz");

enum class Step { Move, Release, Escape };
struct DragStep {
  Step step;
  QPoint at;  // global
};

// What the capture showed: the override cursor after each move.
struct DragRun {
  bool captured = false;
  std::vector<Qt::CursorShape> cursors;
};

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons,
                    Qt::ShiftModifier);
  QApplication::sendEvent(target, &event);
}

// SHIFT-drags the row's drag button and plays the steps on the capture once it
// runs. Without a final Release or Escape the capture is ended by Escape.
DragRun ShiftDrag(CDataView& view, int row, const std::vector<DragStep>& steps) {
  auto run = std::make_shared<DragRun>();
  QTimer::singleShot(0, [run, steps] {
    QWidget* capture = QWidget::mouseGrabber();
    run->captured = capture != nullptr;
    if (!capture) return;
    bool ended = false;
    for (const DragStep& s : steps) {
      if (s.step == Step::Move) {
        SendMouse(capture, QEvent::MouseMove, s.at, Qt::NoButton, Qt::LeftButton);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        run->cursors.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
      } else if (s.step == Step::Release) {
        SendMouse(capture, QEvent::MouseButtonRelease, s.at, Qt::LeftButton, Qt::NoButton);
        ended = true;
      } else {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
        QApplication::sendEvent(capture, &escape);
        ended = true;
      }
    }
    if (!ended) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
      QApplication::sendEvent(capture, &escape);
    }
  });
  QAbstractButton* button = view.ActionButton(row, kActionDrag);
  const QPoint press = button->mapToGlobal(button->rect().center());
  SendMouse(button, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  // Far enough to start the drag; the capture runs until the steps end it.
  SendMouse(button, QEvent::MouseMove, press + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  QCoreApplication::processEvents();  // the timer, should the drag not have started
  return *run;
}

}  // namespace

class ShiftDragTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CMainDoc> m_doc;
  CEntry* m_hotmail = nullptr;
  std::unique_ptr<CDataView> m_view;
  std::unique_ptr<QLineEdit> m_ownEdit;
  QPoint m_ownEditAt;
  std::unique_ptr<SimDesktop> m_desktop;
  platform::WindowHandle m_field = platform::kNoWindow;
  platform::WindowHandle m_button = platform::kNoWindow;
  platform::WindowHandle m_fieldUnderOwnEdit = platform::kNoWindow;

 private slots:
  void initTestCase() {
    m_doc = std::make_unique<CMainDoc>();
    m_doc->NewDocument(kCipherBlowfish, u"pw", true);
    m_hotmail = m_doc->FindEntryByPath(u"Internet | Hotmail");
    QVERIFY(m_hotmail);
    m_view = std::make_unique<CDataView>();
    m_view->ShowEntry(m_doc.get(), m_hotmail);
    m_view->move(0, 0);
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QCOMPARE(m_view->RowCount(), 4);

    // One of our own edit fields, with a field of another program reported
    // at the same place.
    m_ownEdit = std::make_unique<QLineEdit>(QStringLiteral("mine"));
    m_ownEdit->move(450, 100);
    m_ownEdit->resize(200, 30);
    m_ownEdit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_ownEdit.get()));
    m_ownEditAt = m_ownEdit->mapToGlobal(m_ownEdit->rect().center());
    QCOMPARE(QApplication::widgetAt(m_ownEditAt), m_ownEdit.get());
  }

  void init() {
    // Another program's login dialog beside the data view, partly under our
    // own edit field.
    m_desktop = std::make_unique<SimDesktop>();
    platform::WindowHandle dialog = m_desktop->AddWindow(u"Login", u"#32770");
    m_desktop->SetRect(dialog, 400, 50, 1000, 850);
    m_field = m_desktop->AddControl(dialog, u"Edit", 1001, u"old");
    m_desktop->SetRect(m_field, 1100, 720, 200, 20);
    m_button = m_desktop->AddControl(dialog, u"Button", 1, u"OK", platform::BS_DEFPUSHBUTTON);
    m_desktop->SetRect(m_button, 1100, 760, 80, 25);
    m_fieldUnderOwnEdit = m_desktop->AddControl(dialog, u"Edit", 1002, u"old");
    const QRect own(m_ownEdit->mapToGlobal(QPoint(0, 0)), m_ownEdit->size());
    m_desktop->SetRect(m_fieldUnderOwnEdit, own.x(), own.y(), own.width(), own.height());
  }

  void cleanupTestCase() {
    m_ownEdit.reset();
    m_view.reset();
    m_doc.reset();
  }

  void dropFollowsTheFieldUnderThePointer_data() {
    QTest::addColumn<int>("end");       // 0 release, 1 Escape
    QTest::addColumn<QString>("over");  // "field", "button", "own", "empty"
    QTest::addColumn<int>("cursor");    // the cursor over it
    QTest::addColumn<bool>("dropped");  // whether the field took the password
    QTest::newRow("released over a text field") << 0 << "field" << int(Qt::DragCopyCursor) << true;
    QTest::newRow("Escape over a text field") << 1 << "field" << int(Qt::DragCopyCursor) << false;
    QTest::newRow("released over a button") << 0 << "button" << int(Qt::ForbiddenCursor) << false;
    QTest::newRow("released over our own edit field")
        << 0 << "own" << int(Qt::ForbiddenCursor) << false;
    QTest::newRow("released over the other program's dialog")
        << 0 << "empty" << int(Qt::ForbiddenCursor) << false;
  }

  void dropFollowsTheFieldUnderThePointer() {
    QFETCH(int, end);
    QFETCH(QString, over);
    QFETCH(int, cursor);
    QFETCH(bool, dropped);
    CShiftDropTarget target(*m_desktop);
    const QPoint field(1150, 730);
    const QPoint button(1120, 770);
    const QPoint at = over == "field"    ? field
                      : over == "button" ? button
                      : over == "own"    ? m_ownEditAt
                                         : QPoint(1350, 850);
    // Over the field and off it again first: the cursor follows.
    const DragRun run = ShiftDrag(*m_view, kPasswordRow,
                                  {{Step::Move, field},
                                   {Step::Move, button},
                                   {Step::Move, at},
                                   {end == 0 ? Step::Release : Step::Escape, at}});
    QVERIFY(run.captured);
    QCOMPARE(run.cursors, (std::vector<Qt::CursorShape>{Qt::DragCopyCursor, Qt::ForbiddenCursor,
                                                        Qt::CursorShape(cursor)}));
    QCOMPARE(m_desktop->Text(m_field),
             dropped ? kPassword.toStdU16String() : std::u16string(u"old"));
    QCOMPARE(m_desktop->Text(m_fieldUnderOwnEdit), std::u16string(u"old"));
    QCOMPARE(m_desktop->ClickCount(m_button), 0);
    QCOMPARE(m_ownEdit->text(), QString("mine"));
    // The capture is over and the cursor is the normal one again.
    QVERIFY(!QWidget::mouseGrabber());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!m_doc->IsModified());
  }

  void noTargetNoDrop() {
    // A target removes its handlers when it goes (as without X11, where
    // there is none at all).
    { CShiftDropTarget target(*m_desktop); }
    const QPoint field(1150, 730);
    const DragRun run =
        ShiftDrag(*m_view, kPasswordRow, {{Step::Move, field}, {Step::Release, field}});
    QVERIFY(run.captured);
    QCOMPARE(run.cursors, std::vector<Qt::CursorShape>{Qt::ForbiddenCursor});
    QCOMPARE(m_desktop->Text(m_field), std::u16string(u"old"));
  }

  void desktopChosenByPlatform() {
    // The X11 desktop where Qt runs on xcb (with a display to open); the
    // simulated one, without windows, on the offscreen platform the tests
    // normally run on.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const std::unique_ptr<CAppDesktop> desktop = CAppDesktop::ForPlatform();
    QCOMPARE(desktop->GetKind() == CAppDesktop::Kind::X11, x11);
    if (!x11) QVERIFY(desktop->Desktop().TopLevelWindows().empty());
  }

  void theApplicationDropsIntoItsOneDesktop() {
    // The desktop a test puts into the application object is the one every
    // SHIFT-drag drops into; the handlers go with the application.
    const test::TempConfig config;
    SetNewFileDialogHook([](QWidget*, bool* samples, CMasterKey* key) {
      *samples = false;
      *key = CMasterKey::Make(2, u"pw");
      return true;
    });
    platform::SimKeyboard keyboard(m_desktop.get());
    const QPoint field(1150, 730);
    {
      CTheApp app;
      app.SetDesktop(CAppDesktop::Borrowed(*m_desktop, keyboard));
      app.SetStartupDlgHook([](CStartupDlg& dlg) {
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.NewFileButton()->click(); });
      });
      QVERIFY(app.InitInstance({}));
      QCOMPARE(&app.Desktop().Desktop(), static_cast<platform::Desktop*>(m_desktop.get()));
      QCOMPARE(&app.Desktop().Keyboard(), static_cast<platform::Keyboard*>(&keyboard));
      const DragRun run =
          ShiftDrag(*m_view, kPasswordRow, {{Step::Move, field}, {Step::Release, field}});
      QCOMPARE(run.cursors, std::vector<Qt::CursorShape>{Qt::DragCopyCursor});
      QCOMPARE(m_desktop->Text(m_field), kPassword.toStdU16String());
      QVERIFY(m_desktop->SetText(m_field, u"old"));
    }
    SetNewFileDialogHook(nullptr);
    const DragRun run =
        ShiftDrag(*m_view, kPasswordRow, {{Step::Move, field}, {Step::Release, field}});
    QCOMPARE(run.cursors, std::vector<Qt::CursorShape>{Qt::ForbiddenCursor});
    QCOMPARE(m_desktop->Text(m_field), std::u16string(u"old"));
  }
};

QTEST_MAIN(ShiftDragTest)
#include "entryview_shift_drag_test.moc"
