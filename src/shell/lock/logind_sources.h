#pragma once
// Two sources from systemd-logind on the system bus: the Lock signal of this
// program's login session (loginctl lock-session, the desktop's "lock screen")
// and PrepareForSleep of the manager (suspend and hibernate). Without a
// system bus or without logind both stay unavailable.
#include <QDBusConnection>
#include <QString>

#include "shell/lock/lock_source.h"

namespace quillock {

// The logind service, manager object and interfaces.
namespace logind {
inline constexpr char kService[] = "org.freedesktop.login1";
inline constexpr char kManagerPath[] = "/org/freedesktop/login1";
inline constexpr char kManagerInterface[] = "org.freedesktop.login1.Manager";
inline constexpr char kSessionInterface[] = "org.freedesktop.login1.Session";
}  // namespace logind

class CSessionLockSource : public CLockSource {
  Q_OBJECT
 public:
  // Finds the session (the manager's GetSession("auto"), else the session
  // named by $XDG_SESSION_ID) and listens to its Lock signal.
  explicit CSessionLockSource(QDBusConnection bus, QObject* parent = nullptr);

  QString Name() const override { return QStringLiteral("session lock"); }
  bool IsAvailable() const override { return !m_sessionPath.isEmpty(); }
  // The object path of the session listened to; empty when none was found.
  const QString& SessionPath() const { return m_sessionPath; }

 private slots:
  void OnLock();

 private:
  QDBusConnection m_bus;
  QString m_sessionPath;
};

// While it listens, the source holds a "delay" inhibitor of sleep, so that
// logind waits until the program is locked before the system goes to sleep;
// the inhibitor is given back once locked and taken again after the resume.
class CSuspendLockSource : public CLockSource {
  Q_OBJECT
 public:
  explicit CSuspendLockSource(QDBusConnection bus, QObject* parent = nullptr);
  ~CSuspendLockSource() override;

  QString Name() const override { return QStringLiteral("suspend"); }
  bool IsAvailable() const override { return m_available; }
  bool HoldsInhibitor() const { return m_inhibitor >= 0; }

 private slots:
  void OnPrepareForSleep(bool start);

 private:
  void TakeInhibitor();
  void ReleaseInhibitor();

  QDBusConnection m_bus;
  bool m_available = false;
  int m_inhibitor = -1;
};

}  // namespace quillock
