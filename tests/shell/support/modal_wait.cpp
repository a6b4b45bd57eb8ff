/*
 * Lets a GUI test script a modal dialog that will block in exec(). StartModalWait arms an
 * unparented 20 ms timer that polls the active modal widget. The first match runs the action once
 * and schedules the timer for deletion. If the wait outlives its timeout it stops, and with
 * WhenMissing::Fail it reports through Fail. Fail uses QTest::qFail while the test that armed the
 * wait is still current, and qFatal after that test has ended. CloseModalDialogs runs after a new
 * failure from either path, so a blocked exec() returns instead of hanging the run.
 */
#include "modal_wait.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace quillock::test {

namespace {

QByteArray CurrentTestFunction() {
  const char* name = QTest::currentTestFunction();
  // Outside a test function QTest gives null, which becomes an empty array; Fail reads that as "no
  // test function".
  return name ? QByteArray(name) : QByteArray();
}

void Fail(const ModalWait& wait, const QByteArray& armedIn) {
  const QByteArray message = QByteArray(wait.awaited) + " did not come within " +
                             QByteArray::number(wait.timeoutMs) + " ms";
  // qFail is only meaningful for the test now running, so the name captured when the wait was
  // armed must equal the current one.
  if (!armedIn.isEmpty() && CurrentTestFunction() == armedIn) {
    QTest::qFail(message.constData(), wait.where.file_name(), static_cast<int>(wait.where.line()));
    // Without this the dialog the test is blocked on would stay open and the reported failure
    // would never be reached.
    CloseModalDialogs();
    return;
  }
  // The test that waited has ended: no test is there to fail any more.
  qFatal("%s:%u: %s (awaited in %s)", wait.where.file_name(), wait.where.line(),
         message.constData(), armedIn.isEmpty() ? "no test function" : armedIn.constData());
}

}  // namespace

void StartModalWait(ModalWait wait) {
  auto* timer = new QTimer;
  // Started at arming, so the timeout counts from StartModalWait rather than from the first tick;
  // the lambda's copies share this one clock.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  // Captured now, because by the time the timeout fires a different test function, or none, may be
  // current.
  const QByteArray armedIn = CurrentTestFunction();
  QObject::connect(timer, &QTimer::timeout, [timer, clock, armedIn, wait] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && wait.matches(modal)) {
      timer->stop();
      timer->deleteLater();
      // Only a failure raised inside the action closes the dialogs; a test that had already failed
      // earlier is left alone.
      const bool failedBefore = QTest::currentTestFailed();
      wait.action(modal);
      if (!failedBefore && QTest::currentTestFailed()) CloseModalDialogs();
      return;
    }
    // With timeoutMs 1000 the lambda runs about 50 times before giving up.
    if (clock->elapsed() < wait.timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    // With WhenMissing::Ignore the wait ends silently.
    if (wait.missing == WhenMissing::Fail) Fail(wait, armedIn);
  });
  // No parent owns the timer; each ending path frees it with deleteLater.
  timer->start(20);
}

void CloseModalDialogs() {
  // A dialog that refuses to close is hidden; the bound keeps a stubborn one
  // from holding the test.
  for (int i = 0; i < 32; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->done(QDialog::Rejected);
    } else {
      modal->close();
    }
    // If close() or done() left the same widget modal, it is hidden so the next round reaches the
    // dialog below it.
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
}

}  // namespace quillock::test
