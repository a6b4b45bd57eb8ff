#pragma once
// A frame drawn on the screen around a window of another program: four bars
// that take no input. The finder tool marks its candidate with one; "Flash"
// blinks one around the target window or a control.
#include <QRect>
#include <array>

#include "platform/desktop.h"

class QWidget;

namespace quillock {

class CWindowOutline {
 public:
  static constexpr int kWidth = 4;

  CWindowOutline();
  ~CWindowOutline();
  CWindowOutline(const CWindowOutline&) = delete;
  CWindowOutline& operator=(const CWindowOutline&) = delete;

  // Around the window (nothing when the desktop cannot tell where it is).
  bool Show(platform::Desktop& desktop, platform::WindowHandle window);
  void Show(const QRect& rect);
  void Hide();
  bool IsShown() const;
  // Whether a widget is one of the bars.
  bool Owns(const QWidget* widget) const;

 private:
  std::array<QWidget*, 4> m_bars{};
};

// Blinks an outline around the window a few times (returns at once).
void FlashWindow(platform::Desktop& desktop, platform::WindowHandle window);

}  // namespace quillock
