/*
 * Carries out the compact-mode, always-on-top and minimise commands, swapping the main frame for a
 * CCompactWnd and back. m_window is a QPointer, so it reads null once the window is deleted, and
 * IsChecked takes compact mode from that. Entering compact mode wires the window's close and
 * select requests to the view, shows the selected entry or the root, and hides the frame. Leaving
 * deletes the window and restores the frame.
 */
#include "shell/mainwindow/view_compact.h"

#include "framework/settings.h"
#include "model/main_doc.h"
#include "shell/app/app_options.h"
#include "shell/app/settings.h"
#include "shell/app/the_app.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/mainwindow/commands.h"
#include "shell/mainwindow/main_frame.h"
#include "shell/mainwindow/main_view.h"

namespace quillock {

CViewCompact::~CViewCompact() {
  // QPointer is null after the window is gone, so only a live window is deleted.
  if (m_window) delete m_window.data();
}

bool CViewCompact::Handles(int id) const {
  return id == cmd::kCompactMode || id == cmd::kAlwaysOnTop || id == cmd::kMinimize;
}

bool CViewCompact::CanExecute(int id) const {
  return id == cmd::kMinimize || HasDocument();
}

bool CViewCompact::IsChecked(int id) const {
  if (id == cmd::kAlwaysOnTop) return m_app.Options().alwaysOnTop != 0;
  if (id == cmd::kCompactMode) return m_window != nullptr;
  return false;
}

void CViewCompact::Execute(int id) {
  switch (id) {
    case cmd::kCompactMode:
      ToggleCompactMode();
      break;
    case cmd::kAlwaysOnTop:
      ToggleAlwaysOnTop();
      break;
    case cmd::kMinimize:
      // In compact mode the frame is hidden, so the compact window is the one minimised.
      if (m_window)
        m_window->showMinimized();
      else
        m_view.window()->showMinimized();
      break;
    default:
      break;
  }
}

void CViewCompact::ToggleCompactMode() {
  auto* frame = qobject_cast<CMainFrame*>(m_view.window());
  if (m_window) {
    m_window->CloseWindow();
    delete m_window.data();
    if (frame) {
      // Back as a normal window, also after a minimised start.
      frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
      frame->show();
      frame->raise();
      frame->activateWindow();
    }
    emit m_view.stateChanged();
    return;
  }
  // Without a CMainFrame there are no actions to give the window, so compact mode is not entered.
  if (!frame) return;
  m_window = new CCompactWnd(frame->CompactToolbarActions(), frame->CompactKeyActions());
  if (!m_window) {
    MessageBox(&m_view, LoadQStringOr(20449, "Cannot create compact window."), QMessageBox::Ok,
               QMessageBox::Warning);
    return;
  }
  m_window->SetAlwaysOnTop(m_app.Options().alwaysOnTop != 0);
  // The view is the context, so these lambdas are dropped with the view; closing minimises or
  // closes the frame according to closeType.
  QObject::connect(m_window, &CCompactWnd::closeRequested, &m_view, [this, frame] {
    if (m_app.Options().closeType == CAppOptions::kCloseMinimize)
      m_window->showMinimized();
    else
      frame->close();
  });
  QObject::connect(m_window, &CCompactWnd::selectEntryRequested, &m_view,
                   [this](int32_t id) { m_view.SelectEntryById(id); });
  CMainDoc* doc = m_view.Document();
  CEntry* e = m_view.SelectedEntry();
  // With nothing selected the root is shown, and null when there is no document.
  m_window->ShowEntry(doc, e ? e : (doc ? doc->GetRoot() : nullptr));
  m_window->show();
  frame->hide();
}

void CViewCompact::ToggleAlwaysOnTop() {
  CAppOptions& o = m_app.Options();
  // Flips between 0 and 1, then both the frame and any compact window apply the new value.
  o.alwaysOnTop = o.alwaysOnTop ? 0 : 1;
  // Only this value is written: the record's language is the one in use,
  // which may come from the command line and must not become the setting.
  settings::SetInt(QStringLiteral("Settings"), QStringLiteral("AlwaysOnTop"), o.alwaysOnTop);
  if (auto* frame = qobject_cast<CMainFrame*>(m_view.window())) frame->ApplyAlwaysOnTop();
  if (m_window) m_window->SetAlwaysOnTop(o.alwaysOnTop != 0);
}

}  // namespace quillock
