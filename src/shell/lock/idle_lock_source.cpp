/*
 * Measures idle time as the shorter of the time since NoteActivity and the desktop's time since
 * input, and asks for a lock on each Tick that finds the limit reached.
 */
#include "shell/lock/idle_lock_source.h"

#include <algorithm>

#include "platform/idle_time.h"

namespace quillock {

CIdleLockSource::CIdleLockSource(platform::IdleTime* desktopIdle, QObject* parent)
    : CLockSource(parent), m_desktopIdle(desktopIdle) {
  m_sinceActivity.start();
}

CIdleLockSource::~CIdleLockSource() = default;

QString CIdleLockSource::Name() const {
  return m_desktopIdle ? QStringLiteral("idle time (desktop)")
                       : QStringLiteral("idle time (this program)");
}

void CIdleLockSource::SetLimit(std::optional<std::chrono::milliseconds> limit) {
  m_limit = limit;
}

void CIdleLockSource::NoteActivity() {
  m_sinceActivity.restart();
}

std::chrono::milliseconds CIdleLockSource::IdleNow() const {
  std::chrono::milliseconds idle(m_sinceActivity.elapsed());
  // With a desktop measure the shorter time wins: own 300000 ms and desktop 45000 ms give 45000.
  // If the desktop reports nothing, the program's own time is used.
  if (m_desktopIdle) {
    if (const auto desktop = m_desktopIdle->SinceLastInput()) idle = std::min(idle, *desktop);
  }
  return idle;
}

std::optional<std::chrono::milliseconds> CIdleLockSource::TimeLeft() const {
  if (!m_limit) return std::nullopt;
  // Clamped at zero: limit 60000 and idle 75000 give 0, not -15000.
  return std::max(std::chrono::milliseconds(0), *m_limit - IdleNow());
}

void CIdleLockSource::Tick() {
  const auto left = TimeLeft();
  // No limit never locks; once at zero, every Tick asks again until activity lowers the idle time.
  if (left && left->count() == 0) emit lockRequested(LockReason::Idle);
}

}  // namespace quillock
