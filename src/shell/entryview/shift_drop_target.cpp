#include "shell/entryview/shift_drop_target.h"

#include <QGuiApplication>
#include <QScreen>

#include "autofill/text_drop.h"
#include "shell/entryview/data_view.h"

namespace quillock {

CShiftDropTarget::CShiftDropTarget(platform::Desktop& desktop) {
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
