// The running program on an X server with a private session bus, which also
// serves as the system bus: a faked logind (PrepareForSleep, the session's
// Lock) and a faked screen saver (ActiveChanged) each lock it, and the
// desktop's idle time comes from the X server.
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "app_test_support.h"
#include "model/main_doc.h"
#include "shell/app/startup_dlg.h"
#include "shell/app/the_app.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/lock/enter_password_dlg.h"
#include "shell/lock/idle_lock_source.h"
#include "shell/lock/lock_controller.h"
#include "shell/lock/logind_sources.h"
#include "shell/lock/screen_saver_source.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"

using namespace quillock;
using namespace quillock::test;

namespace {

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// The logind manager as far as the program asks it. It runs in a thread of
// its own, as logind runs in a process of its own: the program waits for
// its answers.
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
 public:
  std::atomic<int> inhibitCalls = 0;
  QString AskedSession() const {
    QMutexLocker lock(&m_mutex);
    return m_askedSession;
  }
  QString LastInhibit() const {
    QMutexLocker lock(&m_mutex);
    return m_lastInhibit;
  }

 public slots:
  QDBusObjectPath GetSession(const QString& id) {
    QMutexLocker lock(&m_mutex);
    m_askedSession = id;
    return QDBusObjectPath(kSessionPath);
  }
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&,
                                  const QString& mode) {
    {
      QMutexLocker lock(&m_mutex);
      m_lastInhibit = what + QLatin1Char('/') + mode;
    }
    ++inhibitCalls;
    int pipes[2];
    if (::pipe(pipes) != 0) return {};
    QDBusUnixFileDescriptor fd(pipes[1]);  // a copy goes to the caller
    ::close(pipes[1]);
    ::close(pipes[0]);
    return fd;
  }

 private:
  mutable QMutex m_mutex;
  QString m_askedSession;
  QString m_lastInhibit;
};

}  // namespace

class DesktopLockTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void SignalsOfTheDesktopLockTheRunningProgram();

 private:
  QByteArray m_address;
};

void DesktopLockTest::initTestCase() {
  QApplication::setQuitOnLastWindowClosed(false);
  m_address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (m_address.isEmpty()) QSKIP("no private session bus (run under dbus-run-session)");
  // logind lives on the system bus; here the private bus stands in for it.
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address);
}

void DesktopLockTest::SignalsOfTheDesktopLockTheRunningProgram() {
  QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  // The desktop's services, on a connection of their own.
  QDBusConnection desktop =
      QDBusConnection::connectToBus(QString::fromLocal8Bit(m_address), QStringLiteral("desktop"));
  QVERIFY(desktop.isConnected());
  QThread logindThread;
  FakeLogind logind;
  logind.moveToThread(&logindThread);
  logindThread.start();
  auto stopThread = qScopeGuard([&logindThread] {
    logindThread.quit();
    logindThread.wait();
  });
  QVERIFY(desktop.registerService(QString::fromLatin1(logind::kService)));
  QVERIFY(desktop.registerObject(QString::fromLatin1(logind::kManagerPath), &logind,
                                 QDBusConnection::ExportAllSlots));

  TempConfig config;
  MessageRecorder messages;
  const QString file = config.Path(QStringLiteral("desk.kvault"));
  {
    CMainDoc doc;
    doc.NewDocument(2, u"pw", true);
    QVERIFY(doc.SaveAs(std::filesystem::path(file.toStdString())));
  }
  CTheApp app;
  AnswerStartup(app);
  QVERIFY(app.InitInstance({file}));
  CLockController* locker = app.Frame()->View()->Locker();
  auto unlock = [locker] {
    WhenModal<CEnterPasswordDlg>([](CEnterPasswordDlg* dlg) {
      dlg->PasswordField()->Edit()->setText(QStringLiteral("pw"));
      dlg->OkButton()->click();
    });
    return locker->Unlock(true);
  };

  // Every desktop source found its service.
  CScreenSaverLockSource* screenSaver = nullptr;
  CSessionLockSource* session = nullptr;
  CSuspendLockSource* suspend = nullptr;
  for (CLockSource* source : locker->Sources()) {
    if (auto* s = qobject_cast<CScreenSaverLockSource*>(source)) screenSaver = s;
    if (auto* s = qobject_cast<CSessionLockSource*>(source)) session = s;
    if (auto* s = qobject_cast<CSuspendLockSource*>(source)) suspend = s;
  }
  QVERIFY(screenSaver && screenSaver->IsAvailable());
  QVERIFY(session && session->IsAvailable());
  QVERIFY(suspend && suspend->IsAvailable());
  QCOMPARE(session->SessionPath(), kSessionPath);
  QCOMPARE(logind.AskedSession(), QStringLiteral("auto"));
  QCOMPARE(logind.LastInhibit(), QStringLiteral("sleep/delay"));
  QVERIFY(suspend->HoldsInhibitor());
  // The X server tells the idle time.
  QVERIFY(locker->IdleSource()->HasDesktopIdleTime());

  // Suspend: locked without asking, the inhibitor given back; taken again
  // after the resume.
  desktop.send(QDBusMessage::createSignal(QString::fromLatin1(logind::kManagerPath),
                                          QString::fromLatin1(logind::kManagerInterface),
                                          QStringLiteral("PrepareForSleep"))
               << true);
  QTRY_VERIFY(locker->IsLocked());
  QVERIFY(app.Document()->IsKeyLocked());
  QVERIFY(!suspend->HoldsInhibitor());
  desktop.send(QDBusMessage::createSignal(QString::fromLatin1(logind::kManagerPath),
                                          QString::fromLatin1(logind::kManagerInterface),
                                          QStringLiteral("PrepareForSleep"))
               << false);
  QTRY_VERIFY(suspend->HoldsInhibitor());
  QCOMPARE(logind.inhibitCalls.load(), 2);
  QVERIFY(unlock());

  // The screen saver starts and stops; the lock comes only once it has run
  // for the grace time.
  auto screenSaverActive = [&desktop](bool active) {
    desktop.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                            QStringLiteral("org.freedesktop.ScreenSaver"),
                                            QStringLiteral("ActiveChanged"))
                 << active);
  };
  screenSaver->SetGrace(std::chrono::milliseconds(400));
  screenSaverActive(true);
  QTRY_VERIFY(screenSaver->IsScreenSaverActive());
  screenSaverActive(false);
  QTRY_VERIFY(!screenSaver->IsScreenSaverActive());
  QTest::qWait(700);
  QVERIFY(!locker->IsLocked());
  screenSaverActive(true);
  QTRY_VERIFY(locker->IsLocked());
  QVERIFY(app.Document()->IsKeyLocked());
  screenSaverActive(false);
  QTRY_VERIFY(!screenSaver->IsScreenSaverActive());
  QVERIFY(unlock());

  // The session is locked (loginctl lock-session).
  desktop.send(QDBusMessage::createSignal(
      kSessionPath, QString::fromLatin1(logind::kSessionInterface), QStringLiteral("Lock")));
  QTRY_VERIFY(locker->IsLocked());
  QVERIFY(unlock());
  QVERIFY(!app.Document()->IsKeyLocked());
  desktop.unregisterObject(QString::fromLatin1(logind::kManagerPath));
  app.OnAppExit();
}

QTEST_MAIN(DesktopLockTest)
#include "desktop_lock_test.moc"
