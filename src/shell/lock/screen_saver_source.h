#pragma once
// The screen saver, from the freedesktop ScreenSaver signal ActiveChanged on
// the session bus (KDE, Xfce, LXQt and others; GNOME sends the same signal
// under org.gnome.ScreenSaver, which counts as well). The lock is asked for
// once the screen saver has been running for more than the grace time, so
// that a user who stops it at once by moving the mouse is not asked for the
// password.
#include <QDBusConnection>
#include <QElapsedTimer>
#include <chrono>

#include "shell/lock/lock_source.h"

namespace quillock {

class CScreenSaverLockSource : public CLockSource {
  Q_OBJECT
 public:
  // More than 9 whole seconds.
  static constexpr std::chrono::milliseconds kDefaultGrace{10000};

  explicit CScreenSaverLockSource(QDBusConnection bus, QObject* parent = nullptr);

  QString Name() const override { return QStringLiteral("screen saver"); }
  bool IsAvailable() const override { return m_available; }
  void SetGrace(std::chrono::milliseconds grace) { m_grace = grace; }
  bool IsScreenSaverActive() const { return m_active; }

  // Asks for the lock (LockReason::ScreenSaver) once per start of the
  // screen saver, when it has run for the grace time.
  void Tick() override;

 private slots:
  void OnActiveChanged(bool active);

 private:
  QDBusConnection m_bus;
  bool m_available = false;
  bool m_active = false;
  bool m_asked = false;
  QElapsedTimer m_since;
  std::chrono::milliseconds m_grace = kDefaultGrace;
};

}  // namespace quillock
