#include "shell/mainwindow/compact_wnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework/positions.h"
#include "shell/app/settings.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/compact_window.h"

namespace quillock {

CCompactWnd::CCompactWnd(const QList<QAction*>& toolbarActions, const QList<QAction*>& keyActions,
                         QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setWindowTitle(AppTitle());
  setObjectName(QStringLiteral("Dlg157"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* toolbar = new QToolBar;
  toolbar->setIconSize(QSize(16, 16));
  for (QAction* a : toolbarActions) toolbar->addAction(a);
  for (QAction* a : keyActions) addAction(a);
  m_contents = new CCompactWindow(this);
  m_contents->setWindowFlags(Qt::Widget);
  connect(m_contents, &CCompactWindow::selectEntryRequested, this,
          &CCompactWnd::selectEntryRequested);
  connect(m_contents, &CCompactWindow::dataChanged, this, &CCompactWnd::dataChanged);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(m_contents, 1);
  // Where the window was last time (position file, "Dlg157").
  const auto stored = AppPositions().ReadDialogPosition(PPositionFile::DialogKey(157));
  if (stored && !stored->relative && stored->width >= 150 && stored->height >= 100)
    setGeometry(stored->left, stored->top, stored->width, stored->height);
  else
    resize(420, 320);
}

void CCompactWnd::SavePosition() {
  const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
  DialogPosition position;
  position.left = g.left();
  position.top = g.top();
  position.width = g.width();
  position.height = g.height();
  AppPositions().SaveDialogPosition(PPositionFile::DialogKey(157), position);
}

void CCompactWnd::ShowEntry(CMainDoc* doc, CEntry* entry) {
  m_entry = entry;
  m_contents->ShowEntry(doc, entry);
}

void CCompactWnd::SetAlwaysOnTop(bool onTop) {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) show();
}

void CCompactWnd::CloseWindow() {
  SavePosition();
  m_closingForReal = true;
  close();
}

void CCompactWnd::closeEvent(QCloseEvent* event) {
  if (m_closingForReal) {
    event->accept();
    return;
  }
  event->ignore();
  emit closeRequested();
}

}  // namespace quillock
