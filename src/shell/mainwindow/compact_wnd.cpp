#include "shell/mainwindow/compact_wnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "shell/common/qt_text.h"
#include "framework/positions.h"
#include "shell/app/settings.h"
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
  contents_ = new CCompactWindow(this);
  contents_->setWindowFlags(Qt::Widget);
  connect(contents_, &CCompactWindow::selectEntryRequested, this, &CCompactWnd::SelectEntryRequested);
  connect(contents_, &CCompactWindow::dataChanged, this, &CCompactWnd::DataChanged);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(contents_, 1);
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
  entry_ = entry;
  contents_->ShowEntry(doc, entry);
}

void CCompactWnd::SetAlwaysOnTop(bool onTop) {
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) show();
}

void CCompactWnd::CloseWindow() {
  SavePosition();
  closingForReal_ = true;
  close();
}

void CCompactWnd::closeEvent(QCloseEvent* event) {
  if (closingForReal_) {
    event->accept();
    return;
  }
  event->ignore();
  emit CloseRequested();
}

}  // namespace quillock
