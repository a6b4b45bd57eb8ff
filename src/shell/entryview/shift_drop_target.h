#pragma once
// CShiftDropTarget: where a SHIFT-drag from the data view can drop its text.
// It installs the data view's hover and drop handlers over a desktop: the
// pointer is over a text field of another program when the control
// identification recognises the window there as an edit field, and a drop
// sets that field's text.
//
// On X11 (Qt on xcb) the desktop is that of the display, over a connection
// of our own. Elsewhere (Wayland, the offscreen tests) there is none, and the
// data view gets no handlers: a SHIFT-drag then ends without effect.
#include <QPoint>
#include <memory>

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

  // The target over the X11 display when Qt runs on xcb and the display can
  // be opened; null otherwise.
  static std::unique_ptr<CShiftDropTarget> ForPlatform();

  // A global position of Qt (device-independent pixels) in the pixels of the
  // screen under it, as the desktop counts them.
  static QPoint DesktopPosition(const QPoint& globalPos);

 private:
  struct Owned;
  CShiftDropTarget(std::unique_ptr<Owned> owned, platform::Desktop& desktop);

  std::unique_ptr<Owned> m_owned;  // the X11 connection and desktop of ForPlatform
};

}  // namespace quillock
