/*
 * Builds the compact window from a title line and a data view of one entry, and keeps it showing
 * the right entry as the document changes. ShowEntry is the single path for showing: it moves the
 * listener registration to the given document, keeps the entry's id and fills the title and the
 * view. The document callbacks redraw the entry, clear it or find it again by id. A closed
 * document leaves the window empty. A user's close only emits closeRequested, while CloseWindow
 * saves the position and really closes.
 */
#include "shell/mainwindow/compact_wnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework/positions.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/app/settings.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"

namespace quillock {

CCompactWnd::CCompactWnd(const QList<QAction*>& toolbarActions, const QList<QAction*>& keyActions,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_title(new CDataViewTitle), m_view(new CDataView) {
  setWindowTitle(AppTitle());
  setObjectName(QStringLiteral("Dlg157"));
  // Closing only hides the window; closing never deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* toolbar = new QToolBar;
  toolbar->setIconSize(QSize(16, 16));
  for (QAction* a : toolbarActions) toolbar->addAction(a);
  // Key actions belong to the window itself rather than the toolbar, so their shortcuts work here
  // without buttons.
  for (QAction* a : keyActions) addAction(a);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(m_title);
  // Stretch factor 1 gives the data view all the room the toolbar and title line leave.
  layout->addWidget(m_view, 1);
  connect(m_title, &CDataViewTitle::clicked, m_view, [this] { m_view->setFocus(); });
  connect(m_title, &CDataViewTitle::linkClicked, this, &CCompactWnd::ShowById);
  connect(m_view, &CDataView::dataChanged, this, &CCompactWnd::dataChanged);
  connect(m_view, &CDataView::selectEntryRequested, this, [this](int32_t id) {
    // A child link of a folder shown here opens here; other requests (a
    // cross-reference) go to the main window as well.
    const CEntry* shown = m_view->Entry();
    // Decided before ShowById, which replaces the entry shown.
    const bool child = shown && shown->IsFolder();
    ShowById(id);
    if (!child) emit selectEntryRequested(id);
  });
  // Where the window was last time (position file, "Dlg157").
  const auto stored = AppPositions().ReadDialogPosition(PPositionFile::DialogKey(157));
  // A stored place is used only when it is absolute and at least 150×100; otherwise the window
  // gets 420×320.
  if (stored && !stored->relative && stored->width >= 150 && stored->height >= 100)
    setGeometry(stored->left, stored->top, stored->width, stored->height);
  else
    resize(420, 320);
}

CCompactWnd::~CCompactWnd() {
  // Unregisters so the document no longer calls a destroyed listener.
  if (m_doc) m_doc->RemoveListener(this);
}

void CCompactWnd::SavePosition() {
  // normalGeometry is the place outside maximised or minimised states; geometry() is used when it
  // is not valid.
  const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
  DialogPosition position;
  position.left = g.left();
  position.top = g.top();
  position.width = g.width();
  position.height = g.height();
  AppPositions().SaveDialogPosition(PPositionFile::DialogKey(157), position);
}

void CCompactWnd::ShowEntry(CMainDoc* doc, CEntry* entry) {
  // Registration moves only when the document differs, so repeated calls for one document never
  // add the listener twice.
  if (doc != m_doc) {
    if (m_doc) m_doc->RemoveListener(this);
    m_doc = doc;
    if (m_doc) m_doc->AddListener(this);
  }
  // 0 marks that nothing is shown; OnTreeReplaced uses the id to find the entry again.
  m_shownId = entry ? entry->GetId() : 0;
  if (entry)
    m_title->SetPath(entry);
  else
    m_title->Clear();
  m_view->ShowEntry(doc, entry, true);
}

CEntry* CCompactWnd::Entry() const {
  return m_view->Entry();
}

void CCompactWnd::SetAlwaysOnTop(bool onTop) {
  const bool visible = isVisible();
  // Changing a window flag hides the window, so a window that was visible is shown again.
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) show();
}

void CCompactWnd::CloseWindow() {
  SavePosition();
  // Set before close() so closeEvent accepts instead of asking the owner.
  m_closingForReal = true;
  close();
}

void CCompactWnd::closeEvent(QCloseEvent* event) {
  if (m_closingForReal) {
    event->accept();
    return;
  }
  // A user's close is refused; the owner answers closeRequested and may later call CloseWindow.
  event->ignore();
  emit closeRequested();
}

bool CCompactWnd::Shows(const CEntry& entry) const {
  const CEntry* shown = m_view->Entry();
  // True for the entry itself, for any ancestor of it (a folder on its path) and for any
  // descendant of the shown folder.
  return shown && (shown == &entry || entry.IsAncestorOf(shown) || shown->IsAncestorOf(&entry));
}

void CCompactWnd::OnEntryRenamed(CEntry& entry) {
  // Calling ShowEntry with the same document and entry redraws the title and view without touching
  // the listener.
  if (Shows(entry)) ShowEntry(m_doc, m_view->Entry());
}

void CCompactWnd::OnDataObjectsChanged(CEntry& entry) {
  if (Shows(entry)) ShowEntry(m_doc, m_view->Entry());
}

void CCompactWnd::OnEntryRemoved(CEntry&, CEntry& entry, int) {
  // The entry shown goes: nothing is shown until the main view selects
  // another one.
  const CEntry* shown = m_view->Entry();
  // Removing the entry or any ancestor of it takes the shown entry away, so the window clears and
  // the kept id becomes 0.
  if (shown && (shown == &entry || entry.IsAncestorOf(shown))) ShowEntry(m_doc, nullptr);
}

void CCompactWnd::OnTreeReplaced() {
  // Finds the entry again by the kept id; when no id was kept or the entry is gone, nothing is
  // shown.
  CEntry* entry = m_shownId && m_doc ? m_doc->FindEntryById(m_shownId) : nullptr;
  ShowEntry(m_doc, entry);
}

void CCompactWnd::OnDocumentClosed(CMainDoc&) {
  // Cleared first, so ShowEntry sees no change of document and does not call RemoveListener on the
  // closing one.
  m_doc = nullptr;
  ShowEntry(nullptr, nullptr);
}

void CCompactWnd::ShowById(int32_t entryId) {
  // An id that is not found leaves the display as it is.
  if (!m_doc) return;
  if (CEntry* entry = m_doc->FindEntryById(entryId)) ShowEntry(m_doc, entry);
}

}  // namespace quillock
