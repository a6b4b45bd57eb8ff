/*
 * Counts wrong passwords and performs the growing wait between attempts, recording each wait
 * length in m_waits. The wait function can be replaced.
 */
#include "shell/dialogs/password_retries.h"

#include <QApplication>
#include <QThread>

namespace quillock {
namespace {

void WaitWithWaitCursor(int seconds) {
  if (seconds <= 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QThread::sleep(static_cast<unsigned long>(seconds));
  QApplication::restoreOverrideCursor();
}

}  // namespace

CPasswordRetries::CPasswordRetries() : m_wait(WaitWithWaitCursor) {}

bool CPasswordRetries::Failed() {
  // Counts 0, 1 and 2 wait that many seconds and allow a retry; count 3 and above give up without
  // waiting or recording a wait.
  if (m_failures >= kLastChance) {
    ++m_failures;
    return false;
  }
  const int seconds = m_failures;
  m_waits << seconds;
  m_wait(seconds);
  ++m_failures;
  return true;
}

}  // namespace quillock
