#include "shell/entryview/shift_drop_target.h"

#include <QGuiApplication>
#include <QScreen>
#include <exception>

#include "autofill/text_drop.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "shell/entryview/data_view.h"

namespace quillock {

struct CShiftDropTarget::Owned {
  std::unique_ptr<platform::X11Connection> connection;
  std::unique_ptr<platform::X11Desktop> desktop;
};

CShiftDropTarget::CShiftDropTarget(platform::Desktop& desktop)
    : CShiftDropTarget(nullptr, desktop) {}

CShiftDropTarget::CShiftDropTarget(std::unique_ptr<Owned> owned, platform::Desktop& desktop)
    : m_owned(std::move(owned)) {
  CDataView::SetShiftHoverHandler([&desktop](const QPoint& globalPos) {
    const QPoint at = DesktopPosition(globalPos);
    return IsTextFieldAt(desktop, at.x(), at.y());
  });
  // The text goes to the field straight from its secure buffer.
  CDataView::SetShiftDropHandler([&desktop](const QPoint& globalPos, const SecureString& text) {
    const QPoint at = DesktopPosition(globalPos);
    return DropTextOnControl(desktop, at.x(), at.y(), text.view());
  });
}

CShiftDropTarget::~CShiftDropTarget() {
  CDataView::SetShiftHoverHandler(nullptr);
  CDataView::SetShiftDropHandler(nullptr);
}

std::unique_ptr<CShiftDropTarget> CShiftDropTarget::ForPlatform() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto owned = std::make_unique<Owned>();
  try {
    // The display of $DISPLAY, which Qt has opened too.
    owned->connection = std::make_unique<platform::X11Connection>();
  } catch (const std::exception&) {
    return nullptr;
  }
  owned->desktop = std::make_unique<platform::X11Desktop>(owned->connection->Display());
  platform::Desktop& desktop = *owned->desktop;
  return std::unique_ptr<CShiftDropTarget>(new CShiftDropTarget(std::move(owned), desktop));
}

QPoint CShiftDropTarget::DesktopPosition(const QPoint& globalPos) {
  QScreen* screen = QGuiApplication::screenAt(globalPos);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return globalPos;
  // Qt keeps a screen's top left corner where the window system has it and
  // scales the rest by the screen's ratio.
  const QPoint origin = screen->geometry().topLeft();
  return origin + (globalPos - origin) * screen->devicePixelRatio();
}

}  // namespace quillock
