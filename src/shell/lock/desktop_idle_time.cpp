#include "shell/lock/desktop_idle_time.h"

#include <QGuiApplication>
#include <exception>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_idle_time.h"

namespace quillock {
namespace {

// The idle time with a display connection of its own.
class OwnedX11IdleTime : public platform::IdleTime {
 public:
  OwnedX11IdleTime()
      : m_connection(std::make_unique<platform::X11Connection>()),
        m_idle(m_connection->Display()) {}
  std::optional<std::chrono::milliseconds> SinceLastInput() override {
    return m_idle.SinceLastInput();
  }

 private:
  std::unique_ptr<platform::X11Connection> m_connection;
  platform::X11IdleTime m_idle;
};

}  // namespace

std::unique_ptr<platform::IdleTime> DesktopIdleTime() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  try {
    // The display of $DISPLAY, which Qt has opened too.
    return std::make_unique<OwnedX11IdleTime>();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace quillock
