#pragma once
// Auto-lock after a time without input. The idle time is the desktop's (the
// X screen-saver extension counts input to every program) when the platform
// can tell it; input to this program, which the lock controller reports,
// counts in every case. The shorter of the two is the idle time.
#include <QElapsedTimer>
#include <chrono>
#include <optional>

#include "shell/lock/lock_source.h"

namespace quillock {

namespace platform {
class IdleTime;
}

class CIdleLockSource : public CLockSource {
  Q_OBJECT
 public:
  // desktopIdle (not owned, it must outlive the source) may be null: then
  // only input to this program counts.
  explicit CIdleLockSource(platform::IdleTime* desktopIdle, QObject* parent = nullptr);
  ~CIdleLockSource() override;

  QString Name() const override;
  // Input to this program is always seen, so the source always works.
  bool IsAvailable() const override { return true; }
  bool HasDesktopIdleTime() const { return m_desktopIdle != nullptr; }

  // Arms auto-lock with the time after which it locks; nothing disarms it.
  void SetLimit(std::optional<std::chrono::milliseconds> limit);
  // Input to this program: the idle time starts again.
  void NoteActivity();
  // The time until the lock is due; nothing while not armed.
  std::optional<std::chrono::milliseconds> TimeLeft() const;

  // Asks for the lock (LockReason::Idle) once the time is up, at every tick
  // until the limit is set again.
  void Tick() override;

 private:
  std::chrono::milliseconds IdleNow() const;

  platform::IdleTime* m_desktopIdle;
  std::optional<std::chrono::milliseconds> m_limit;
  QElapsedTimer m_sinceActivity;
};

}  // namespace quillock
