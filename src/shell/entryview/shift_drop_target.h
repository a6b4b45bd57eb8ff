#pragma once
// CShiftDropTarget: where a SHIFT-drag from the data view can drop its text.
// It installs the data view's hover and drop handlers over a desktop: the
// pointer is over a text field of another program when the control
// identification recognises the window there as an edit field, and a drop
// sets that field's text.
//
// The application object installs one over the desktop of the run (see
// shell/app/app_desktop.h): the X11 display on xcb, else a simulated desktop
// without windows, where a SHIFT-drag ends without effect.
#include <QPoint>

namespace quillock {

namespace platform {
class Desktop;
}

class CShiftDropTarget {
 public:
  // Installs the handlers over `desktop`, which must outlive this object.
  explicit CShiftDropTarget(platform::Desktop& desktop);
  // Removes the handlers.
  ~CShiftDropTarget();
  CShiftDropTarget(const CShiftDropTarget&) = delete;
  CShiftDropTarget& operator=(const CShiftDropTarget&) = delete;

  // A global position of Qt (device-independent pixels) in the pixels of the
  // screen under it, as the desktop counts them.
  static QPoint DesktopPosition(const QPoint& globalPos);
};

}  // namespace quillock
