/*
 * Shows one entry of one document in a separate window, with the path title above the data view.
 * ShowEntry moves the listener registration when the document changes and keeps the entry's id.
 * The listener callbacks use that id and the shown entry to redraw, clear, or find the entry again
 * after the tree is replaced. Closing the window only emits closeRequested.
 */
#include "shell/entryview/compact_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/common/qt_text.h"
#include "shell/entryview/data_view.h"
#include "shell/entryview/data_view_title.h"

namespace quillock {

CCompactWindow::CCompactWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), m_title(new CDataViewTitle(this)), m_view(new CDataView(this)) {
  setWindowTitle(AppTitle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_title);
  layout->addWidget(m_view, 1);
  resize(320, 240);
  // A click on the title line moves the keyboard focus into the data view.
  connect(m_title, &CDataViewTitle::clicked, m_view, [this] { m_view->setFocus(); });
  connect(m_title, &CDataViewTitle::linkClicked, this, &CCompactWindow::ShowById);
  connect(m_view, &CDataView::dataChanged, this, &CCompactWindow::dataChanged);
  connect(m_view, &CDataView::selectEntryRequested, this, [this](int32_t id) {
    // A child link of a folder shown here opens here; other requests (a
    // cross-reference) go to the main window as well.
    const CEntry* shown = m_view->Entry();
    if (shown && shown->IsFolder()) {
      ShowById(id);
    } else {
      ShowById(id);
      emit selectEntryRequested(id);
    }
  });
}

CCompactWindow::~CCompactWindow() {
  if (m_doc) m_doc->RemoveListener(this);
}

void CCompactWindow::ShowEntry(CMainDoc* doc, CEntry* entry) {
  // The listener moves only when the document changes, so showing several entries of one document
  // registers once.
  if (doc != m_doc) {
    if (m_doc) m_doc->RemoveListener(this);
    m_doc = doc;
    if (m_doc) m_doc->AddListener(this);
  }
  m_shownId = entry ? entry->GetId() : 0;
  if (entry)
    m_title->SetPath(entry);
  else
    m_title->Clear();
  m_view->ShowEntry(doc, entry, true);
}

bool CCompactWindow::Shows(const CEntry& entry) const {
  const CEntry* shown = m_view->Entry();
  // Example: while folder F is shown, a rename of F's child C counts because F is an ancestor of
  // C, and so does a rename of a folder above F.
  return shown && (shown == &entry || entry.IsAncestorOf(shown) || shown->IsAncestorOf(&entry));
}

void CCompactWindow::OnEntryRenamed(CEntry& entry) {
  if (Shows(entry)) ShowEntry(m_doc, m_view->Entry());
}

void CCompactWindow::OnDataObjectsChanged(CEntry& entry) {
  if (Shows(entry)) ShowEntry(m_doc, m_view->Entry());
}

void CCompactWindow::OnEntryRemoved(CEntry&, CEntry& entry, int) {
  // The entry shown goes: nothing is shown until the main view selects
  // another one.
  const CEntry* shown = m_view->Entry();
  if (shown && (shown == &entry || entry.IsAncestorOf(shown))) ShowEntry(m_doc, nullptr);
}

void CCompactWindow::OnTreeReplaced() {
  // Found again by the kept id; if the new tree has no entry with that id, nothing is shown.
  CEntry* entry = m_shownId && m_doc ? m_doc->FindEntryById(m_shownId) : nullptr;
  ShowEntry(m_doc, entry);
}

void CCompactWindow::OnDocumentClosed(CMainDoc&) {
  // Cleared before ShowEntry so that it does not call RemoveListener on the closing document.
  m_doc = nullptr;
  ShowEntry(nullptr, nullptr);
}

void CCompactWindow::ShowById(int32_t entryId) {
  if (!m_doc) return;
  if (CEntry* entry = m_doc->FindEntryById(entryId)) ShowEntry(m_doc, entry);
}

void CCompactWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open until its owner acts on closeRequested.
  event->ignore();
  emit closeRequested();
}

}  // namespace quillock
