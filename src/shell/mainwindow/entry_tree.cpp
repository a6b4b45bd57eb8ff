/*
 * Subclasses the tree view so that the entry model drives it: expanding and collapsing are written
 * back to the entries, typed letters collect into a type-ahead buffer that a polling timer hands
 * to the search callback, editing starts only through StartEditing, and drags and drops are
 * checked and turned into queued signals. SetTreeModel must be called before the handlers can
 * reach any entry; until then m_model is null and drag, drop and double-click either refuse or
 * fall back to the base class. DropActionFor decides both every drag-move and the final drop, so
 * the cursor feedback and the action taken agree.
 */
#include "shell/mainwindow/entry_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "model/entry.h"
#include "shell/common/drag_formats.h"
#include "shell/mainwindow/entry_tree_model.h"

namespace quillock {

// Single selection and no edit triggers leave editing to the Rename path only; the auto-expand
// delay and scroll margin apply while a drag hovers. The type-ahead timer repeats every
// kTypeAheadTickMs and is started only by a key press.
CEntryTree::CEntryTree(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setAutoExpandDelay(kAutoExpandMs);
  setAutoScroll(true);
  setAutoScrollMargin(kScrollMargin);
  m_typeAhead.setInterval(kTypeAheadTickMs);
  connect(&m_typeAhead, &QTimer::timeout, this, &CEntryTree::OnTypeAheadTick);
}

void CEntryTree::SetTreeModel(CEntryTreeModel* model) {
  m_model = model;
  setModel(model);
  // Mirrors the view's expand state into the entry, then EntryChanged emits dataChanged so the
  // icon, which can depend on IsExpanded, is redrawn.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (CEntry* e = m_model->EntryAt(index)) {
      e->SetExpanded(true);
      m_model->EntryChanged(e);
    }
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (CEntry* e = m_model->EntryAt(index)) {
      e->SetExpanded(false);
      m_model->EntryChanged(e);
    }
  });
}

// --- type-ahead ------------------------------------------------------------------

void CEntryTree::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // A printable, non-space character typed without Ctrl or Alt counts as type-ahead; space,
  // arrows, Enter and shortcuts go to the base class and also drop the buffer.
  const bool letter = !text.isEmpty() && text[0].isPrint() && !text[0].isSpace() &&
                      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (letter && state() != QAbstractItemView::EditingState) {
    m_buffer += text;
    // Each letter restarts the quiet-time clock, so the search runs only once typing pauses.
    m_lastKey.start();
    m_pending = true;
    if (!m_typeAhead.isActive()) m_typeAhead.start();
    return;
  }
  m_buffer.clear();
  m_pending = false;
  QTreeView::keyPressEvent(event);
}

// Polled every 50 ms. After more than 200 ms without a key the buffer is searched once (m_pending
// stops repeats), and after more than 800 ms it is dropped and the timer stops. Example: keys at 0
// and 100 ms; at 300 ms the elapsed time is exactly 200, so the search for "ab" runs on the 350 ms
// tick, and the clear comes on the 950 ms tick. The bool returned by the search is not used here.
void CEntryTree::OnTypeAheadTick() {
  // The clock was never started, so there is nothing to time.
  if (!m_lastKey.isValid()) {
    m_typeAhead.stop();
    return;
  }
  const qint64 elapsed = m_lastKey.elapsed();
  if (elapsed > kTypeAheadClearMs) {
    m_buffer.clear();
    m_pending = false;
    m_typeAhead.stop();
    return;
  }
  if (m_pending && elapsed > kTypeAheadSearchMs) {
    m_pending = false;
    if (m_search) m_search(m_buffer);
  }
}

// --- rename ----------------------------------------------------------------------

bool CEntryTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Only the Rename command starts editing (it calls edit(index)).
  if (trigger != QAbstractItemView::AllEditTriggers) return false;
  return QTreeView::edit(index, trigger, event);
}

// --- mouse -----------------------------------------------------------------------

void CEntryTree::mouseDoubleClickEvent(QMouseEvent* event) {
  // A non-folder entry opens through entryDoubleClicked and skips the base class, so it does not
  // expand. Folders, the root and special nodes get the base behaviour, which expands them.
  const QModelIndex index = indexAt(event->position().toPoint());
  CEntry* entry = m_model ? m_model->EntryAt(index) : nullptr;
  if (entry && !entry->IsFolder() && entry != m_model->Root()) {
    emit entryDoubleClicked(entry);
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void CEntryTree::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  // A right-click on empty space shows nothing; otherwise the clicked row becomes current first,
  // so the menu's commands act on it.
  if (!index.isValid()) return;
  setCurrentIndex(index);
  emit contextMenuRequested(index, event->globalPos());
}

// --- drag and drop -----------------------------------------------------------------

void CEntryTree::startDrag(Qt::DropActions) {
  // Drags only the current item and never the root; the mime data carries just the entry id.
  // m_dragged is set while exec runs its nested event loop, so DraggedEntry can return the pointer
  // at once for drops onto this tree, and it is cleared once exec returns.
  const QModelIndex index = currentIndex();
  CEntry* entry = m_model ? m_model->EntryAt(index) : nullptr;
  if (!entry || entry == m_model->Root()) return;
  auto* data = new QMimeData;
  data->setData(EntryMimeType(), EncodeEntryRef(entry->GetId()));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(m_model->data(index, Qt::DecorationRole).value<QIcon>().pixmap(16, 16));
  m_dragged = entry;
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  m_dragged = nullptr;
}

CEntry* CEntryTree::DraggedEntry(int32_t id) const {
  // Fast path for a drag started here. Otherwise it walks the whole tree from the root in
  // GetNextInTree order, linear in the entry count, and returns null when no entry has the id or
  // no model is set.
  if (m_dragged && m_dragged->GetId() == id) return m_dragged;
  // A drag that did not start with startDrag (scripted): look the item up.
  for (CEntry* e = m_model ? m_model->Root() : nullptr; e; e = e->GetNextInTree()) {
    if (e->GetId() == id) return e;
  }
  return nullptr;
}

// Refuses a null dragged entry, a target without an entry (special nodes), search folders, and the
// entry itself or any of its descendants, since a folder cannot go inside itself. Only folders and
// the root accept.
bool CEntryTree::IsValidEntryDrop(const CEntry* dragged, const QModelIndex& target) const {
  CEntry* t = m_model ? m_model->EntryAt(target) : nullptr;
  if (!dragged || !t) return false;
  if (t->IsSearchFolder()) return false;
  if (t == dragged || dragged->IsAncestorOf(t)) return false;
  return t->IsFolder() || t == m_model->Root();
}

// Payloads are tried in order: entry references, then data-object references, then URLs. Ctrl
// picks copy for the first two; files are always copied, and only onto the Embedded Files node.
// Anything else, an invalid target or a read-only model gives IgnoreAction.
Qt::DropAction CEntryTree::DropActionFor(const QMimeData* data, const QModelIndex& target,
                                         Qt::KeyboardModifiers modifiers) const {
  if (!m_model || !target.isValid()) return Qt::IgnoreAction;
  const bool copy = modifiers & Qt::ControlModifier;
  if (auto id = DecodeEntryRef(data)) {
    // Entries travel only inside this tree: the item dragged is known.
    CEntry* dragged = DraggedEntry(*id);
    if (m_model->IsReadOnly() || !IsValidEntryDrop(dragged, target)) return Qt::IgnoreAction;
    return copy ? Qt::CopyAction : Qt::MoveAction;
  }
  if (DecodeDataObjectRef(data)) {
    // Data objects land only on non-folder entries, never on the root.
    CEntry* t = m_model->EntryAt(target);
    if (m_model->IsReadOnly() || !t || t->IsFolder() || t == m_model->Root())
      return Qt::IgnoreAction;
    return copy ? Qt::CopyAction : Qt::MoveAction;
  }
  if (data->hasUrls() && m_model->KindAt(target) == kNodeEmbeddedFiles && !m_model->IsReadOnly())
    return Qt::CopyAction;
  return Qt::IgnoreAction;
}

void CEntryTree::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  // Lets any known payload in without looking at the target; dragMoveEvent checks each position.
  // The base call sets up the drag state for auto-scroll and the drop indicator, and accept is
  // repeated after it so that a refusal by the base class for these formats does not stick.
  if (DecodeEntryRef(data) || DecodeDataObjectRef(data) || data->hasUrls()) {
    event->acceptProposedAction();
    QTreeView::dragEnterEvent(event);
    event->accept();
  } else {
    event->ignore();
  }
}

void CEntryTree::dragMoveEvent(QDragMoveEvent* event) {
  // The base class scrolls near the edges and expands folders after a delay.
  QTreeView::dragMoveEvent(event);
  // Recomputed for every position and every modifier change, so hovering over a refusing row shows
  // the forbidden cursor and pressing Ctrl switches to copy.
  const QModelIndex target = indexAt(event->position().toPoint());
  const Qt::DropAction action = DropActionFor(event->mimeData(), target, event->modifiers());
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
}

void CEntryTree::dropEvent(QDropEvent* event) {
  const QModelIndex target = indexAt(event->position().toPoint());
  const Qt::DropAction action = DropActionFor(event->mimeData(), target, event->modifiers());
  // The base dropEvent is not called, so the drag state and indicator are reset here before
  // anything else, even for a refused drop.
  setState(QAbstractItemView::NoState);
  viewport()->update();
  if (action == Qt::IgnoreAction) {
    event->ignore();
    return;
  }
  event->setDropAction(action);
  event->accept();
  const QMimeData* data = event->mimeData();
  const bool copy = action == Qt::CopyAction;
  // Null for a drop onto the Embedded Files node; the file branch does not use it.
  CEntry* t = m_model->EntryAt(target);
  if (auto id = DecodeEntryRef(data)) {
    CEntry* dragged = DraggedEntry(*id);
    // Acted on after the drag has ended (the tree is rebuilt).
    QMetaObject::invokeMethod(
        this, [this, dragged, t, copy] { emit entryDropped(dragged, t, copy); },
        Qt::QueuedConnection);
  } else if (auto ref = DecodeDataObjectRef(data)) {
    // Only the two ids travel into the queued call, never a pointer to the source data object.
    const auto [entryId, objectId] = *ref;
    QMetaObject::invokeMethod(
        this,
        [this, entryId, objectId, t, copy] { emit dataObjectDropped(entryId, objectId, t, copy); },
        Qt::QueuedConnection);
  } else if (data->hasUrls()) {
    // Only local files are passed on. When every URL is remote the drop is still accepted, but
    // nothing is emitted.
    QStringList paths;
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) paths << url.toLocalFile();
    }
    if (!paths.isEmpty())
      QMetaObject::invokeMethod(
          this, [this, paths] { emit filesDropped(paths); }, Qt::QueuedConnection);
  }
}

}  // namespace quillock
