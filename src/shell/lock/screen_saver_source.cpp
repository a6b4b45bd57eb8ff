#include "shell/lock/screen_saver_source.h"

namespace quillock {

CScreenSaverLockSource::CScreenSaverLockSource(QDBusConnection bus, QObject* parent)
    : CLockSource(parent), m_bus(std::move(bus)) {
  if (!m_bus.isConnected()) return;
  // From any sender and any object path: the desktops differ in both.
  bool any = false;
  for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
    any |= m_bus.connect(QString(), QString(), QString::fromLatin1(interface),
                         QStringLiteral("ActiveChanged"), this, SLOT(OnActiveChanged(bool)));
  }
  m_available = any;
}

void CScreenSaverLockSource::OnActiveChanged(bool active) {
  if (active == m_active) return;
  m_active = active;
  m_asked = false;
  if (active) m_since.start();
  // A grace time of 0 asks at once.
  Tick();
}

void CScreenSaverLockSource::Tick() {
  if (!m_active || m_asked) return;
  if (m_since.elapsed() < m_grace.count()) return;
  m_asked = true;
  emit lockRequested(LockReason::ScreenSaver);
}

}  // namespace quillock
