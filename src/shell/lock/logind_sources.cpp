/*
 * Turns two systemd-logind events on the system bus into lock requests: the Lock signal of this
 * program's session and the manager's PrepareForSleep. Each constructor first checks that logind
 * is registered on the bus; when it is not, the source stays unavailable and never signals. The
 * session source finds its session's object path and subscribes to Lock on it. The suspend source
 * subscribes to PrepareForSleep and holds a delay inhibitor of sleep as a duplicated file
 * descriptor: it releases it after asking for the lock and takes it again on resume.
 */
#include "shell/lock/logind_sources.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

namespace quillock {
namespace {

// A call to logind must not hold up the start of the program.
constexpr int kCallTimeoutMs = 2000;

// False when the bus is not connected, has no bus interface, or the registration query itself
// fails.
bool LogindRuns(const QDBusConnection& bus) {
  if (!bus.isConnected() || !bus.interface()) return false;
  const QDBusReply<bool> registered =
      bus.interface()->isServiceRegistered(QString::fromLatin1(logind::kService));
  return registered.isValid() && registered.value();
}

// systemd's escaping of an object path element: every byte other than
// [A-Za-z0-9] becomes "_" and two lower-case hexadecimal digits.
QString EscapePathElement(const QByteArray& element) {
  // An empty element becomes a lone underscore.
  if (element.isEmpty()) return QStringLiteral("_");
  QString out;
  for (const char c : element) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
      out += QLatin1Char(c);
    else
      out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0'));
  }
  return out;
}

QString FindSessionPath(QDBusConnection& bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(logind::kService), QString::fromLatin1(logind::kManagerPath),
      QString::fromLatin1(logind::kManagerInterface), QStringLiteral("GetSession"));
  // "auto": the caller's session, or the user's display session when the
  // program runs outside one.
  call << QStringLiteral("auto");
  // A blocking call, bounded by the timeout; a failed or empty reply falls back to the
  // environment.
  const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.isValid() && !reply.value().path().isEmpty()) return reply.value().path();
  const QByteArray id = qgetenv("XDG_SESSION_ID");
  if (id.isEmpty()) return {};
  return QStringLiteral("/org/freedesktop/login1/session/") + EscapePathElement(id);
}

}  // namespace

CSessionLockSource::CSessionLockSource(QDBusConnection bus, QObject* parent)
    : CLockSource(parent), m_bus(std::move(bus)) {
  if (!LogindRuns(m_bus)) return;
  const QString path = FindSessionPath(m_bus);
  // No session found leaves m_sessionPath empty, so IsAvailable is false.
  if (path.isEmpty()) return;
  // The path is kept only when the subscription succeeded, so IsAvailable means the Lock signal is
  // really listened to.
  if (m_bus.connect(QString::fromLatin1(logind::kService), path,
                    QString::fromLatin1(logind::kSessionInterface), QStringLiteral("Lock"), this,
                    SLOT(OnLock())))
    m_sessionPath = path;
}

void CSessionLockSource::OnLock() {
  emit lockRequested(LockReason::SessionLock);
}

CSuspendLockSource::CSuspendLockSource(QDBusConnection bus, QObject* parent)
    : CLockSource(parent), m_bus(std::move(bus)) {
  if (!LogindRuns(m_bus)) return;
  m_available = m_bus.connect(
      QString::fromLatin1(logind::kService), QString::fromLatin1(logind::kManagerPath),
      QString::fromLatin1(logind::kManagerInterface), QStringLiteral("PrepareForSleep"), this,
      SLOT(OnPrepareForSleep(bool)));
  // The inhibitor is taken only when the subscription worked; otherwise it would delay sleep with
  // no lock to wait for.
  if (m_available) TakeInhibitor();
}

CSuspendLockSource::~CSuspendLockSource() {
  ReleaseInhibitor();
}

void CSuspendLockSource::TakeInhibitor() {
  // Holding at most one descriptor keeps a repeated resume signal from stacking inhibitors.
  if (m_inhibitor >= 0) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(logind::kService), QString::fromLatin1(logind::kManagerPath),
      QString::fromLatin1(logind::kManagerInterface), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Quillock")
       << QStringLiteral("Locking the open password file") << QStringLiteral("delay");
  const QDBusReply<QDBusUnixFileDescriptor> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
  // Without the inhibitor the lock still comes, perhaps only after the resume.
  if (reply.isValid() && reply.value().isValid())
    m_inhibitor = ::dup(reply.value().fileDescriptor());
}

void CSuspendLockSource::ReleaseInhibitor() {
  if (m_inhibitor < 0) return;
  ::close(m_inhibitor);
  m_inhibitor = -1;
}

void CSuspendLockSource::OnPrepareForSleep(bool start) {
  // The same signal with false announces the resume.
  if (!start) {
    TakeInhibitor();
    return;
  }
  // The controller handles Suspend inside the signal, so with a direct connection the lock is done
  // before the inhibitor is released and logind lets the system sleep.
  emit lockRequested(LockReason::Suspend);
  ReleaseInhibitor();
}

}  // namespace quillock
