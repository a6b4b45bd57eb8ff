#pragma once
// CViewCompact: compact mode (the compact window instead of the main
// frame), Always on Top for both windows, and Minimise. The compact window
// follows the view's selection; closing it minimises it or ends the program
// as the options say.
#include <QPointer>

#include "shell/mainwindow/compact_wnd.h"
#include "shell/mainwindow/view_part.h"

namespace quillock {

class CTheApp;

class CViewCompact : public CViewPart {
 public:
  CViewCompact(CMainView& view, CTheApp& app) : CViewPart(view), m_app(app) {}
  ~CViewCompact() override;

  bool Handles(int id) const override;
  // Minimise runs with or without a document.
  bool CanExecute(int id) const override;
  bool IsChecked(int id) const override;
  void Execute(int id) override;

  // The compact window; null in normal mode.
  CCompactWnd* Window() const { return m_window; }
  void ToggleCompactMode();
  void ToggleAlwaysOnTop();

 private:
  CTheApp& m_app;
  QPointer<CCompactWnd> m_window;
};

}  // namespace quillock
