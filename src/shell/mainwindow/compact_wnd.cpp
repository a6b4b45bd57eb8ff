#include "shell/mainwindow/compact_wnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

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
  contents_ = new CCompactWindow(this);
  contents_->setWindowFlags(Qt::Widget);
  connect(contents_, &CCompactWindow::selectEntryRequested, this, &CCompactWnd::SelectEntryRequested);
  connect(contents_, &CCompactWindow::dataChanged, this, &CCompactWnd::DataChanged);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(contents_, 1);
  resize(320, 240);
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
