#include "shell/app/app_desktop.h"

#include <QGuiApplication>
#include <exception>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_keyboard.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_idle_time.h"
#include "platform/x11/x11_keyboard.h"
#include "platform/x11/x11_keymap.h"

namespace quillock {

// Members go in reverse order: the keyboard and desktop before the
// connection they use.
struct CAppDesktop::Owned {
  std::unique_ptr<platform::X11Connection> connection;
  std::unique_ptr<platform::Desktop> desktop;
  std::unique_ptr<platform::Keyboard> keyboard;
  std::unique_ptr<platform::IdleTime> idle;
};

CAppDesktop::CAppDesktop(Kind kind, std::unique_ptr<Owned> owned, platform::Desktop& desktop,
                         platform::Keyboard& keyboard)
    : m_kind(kind), m_owned(std::move(owned)), m_desktop(&desktop), m_keyboard(&keyboard) {}

CAppDesktop::~CAppDesktop() = default;

platform::IdleTime* CAppDesktop::IdleTime() const {
  return m_owned ? m_owned->idle.get() : nullptr;
}

std::unique_ptr<platform::Keymap> CAppDesktop::ReadKeymap() const {
  if (m_kind != Kind::X11) return nullptr;
  return platform::ReadDisplayKeymap();
}

std::unique_ptr<CAppDesktop> CAppDesktop::ForPlatform() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return Simulated();
  auto owned = std::make_unique<Owned>();
  try {
    // The display of $DISPLAY, which Qt has opened too, over a connection
    // of our own: Xlib calls made here never disturb Qt's.
    owned->connection = std::make_unique<platform::X11Connection>();
  } catch (const std::exception&) {
    return Simulated();
  }
  auto x11 = std::make_unique<platform::X11Desktop>(owned->connection->Display());
  try {
    owned->keyboard = std::make_unique<platform::X11Keyboard>(owned->connection->Display());
    // Fields of other programs that the accessibility bus does not write
    // are typed into.
    x11->SetKeyboard(owned->keyboard.get());
  } catch (const std::exception&) {
    // A server without XTest or XKB: the desktop still serves (SHIFT-drop
    // sets texts), keystrokes go nowhere.
    owned->keyboard = std::make_unique<platform::SimKeyboard>();
  }
  owned->desktop = std::move(x11);
  try {
    owned->idle = std::make_unique<platform::X11IdleTime>(owned->connection->Display());
  } catch (const std::exception&) {
    // A server without the screen-saver extension: auto-lock counts the
    // input to this program only.
  }
  platform::Desktop& desktop = *owned->desktop;
  platform::Keyboard& keyboard = *owned->keyboard;
  return std::unique_ptr<CAppDesktop>(
      new CAppDesktop(Kind::X11, std::move(owned), desktop, keyboard));
}

std::unique_ptr<CAppDesktop> CAppDesktop::Simulated() {
  auto owned = std::make_unique<Owned>();
  auto desktop = std::make_unique<platform::SimDesktop>();
  owned->keyboard = std::make_unique<platform::SimKeyboard>(desktop.get());
  owned->desktop = std::move(desktop);
  platform::Desktop& desktopRef = *owned->desktop;
  platform::Keyboard& keyboardRef = *owned->keyboard;
  return std::unique_ptr<CAppDesktop>(
      new CAppDesktop(Kind::Simulated, std::move(owned), desktopRef, keyboardRef));
}

std::unique_ptr<CAppDesktop> CAppDesktop::Borrowed(platform::Desktop& desktop,
                                                   platform::Keyboard& keyboard, Kind kind) {
  return std::unique_ptr<CAppDesktop>(new CAppDesktop(kind, nullptr, desktop, keyboard));
}

}  // namespace quillock
