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
  typeAhead_.setInterval(kTypeAheadTickMs);
  connect(&typeAhead_, &QTimer::timeout, this, &CEntryTree::OnTypeAheadTick);
}

void CEntryTree::SetTreeModel(CEntryTreeModel* model) {
  model_ = model;
  setModel(model);
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (CEntry* e = model_->EntryAt(index)) {
      e->SetExpanded(true);
      model_->EntryChanged(e);
    }
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (CEntry* e = model_->EntryAt(index)) {
      e->SetExpanded(false);
      model_->EntryChanged(e);
    }
  });
}

// --- type-ahead ------------------------------------------------------------------

void CEntryTree::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool letter = !text.isEmpty() && text[0].isPrint() && !text[0].isSpace() &&
                      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (letter && state() != QAbstractItemView::EditingState) {
    buffer_ += text;
    lastKey_.start();
    pending_ = true;
    if (!typeAhead_.isActive()) typeAhead_.start();
    return;
  }
  buffer_.clear();
  pending_ = false;
  QTreeView::keyPressEvent(event);
}

void CEntryTree::OnTypeAheadTick() {
  if (!lastKey_.isValid()) {
    typeAhead_.stop();
    return;
  }
  const qint64 elapsed = lastKey_.elapsed();
  if (elapsed > kTypeAheadClearMs) {
    buffer_.clear();
    pending_ = false;
    typeAhead_.stop();
    return;
  }
  if (pending_ && elapsed > kTypeAheadSearchMs) {
    pending_ = false;
    if (search_) search_(buffer_);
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
  const QModelIndex index = indexAt(event->position().toPoint());
  CEntry* entry = model_ ? model_->EntryAt(index) : nullptr;
  if (entry && !entry->IsFolder() && entry != model_->Root()) {
    emit EntryDoubleClicked(entry);
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void CEntryTree::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  setCurrentIndex(index);
  emit ContextMenuRequested(index, event->globalPos());
}

// --- drag and drop -----------------------------------------------------------------

void CEntryTree::startDrag(Qt::DropActions) {
  const QModelIndex index = currentIndex();
  CEntry* entry = model_ ? model_->EntryAt(index) : nullptr;
  if (!entry || entry == model_->Root()) return;
  auto* data = new QMimeData;
  data->setData(EntryMimeType(), EncodeEntryRef(entry->GetId()));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(model_->data(index, Qt::DecorationRole).value<QIcon>().pixmap(16, 16));
  dragged_ = entry;
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  dragged_ = nullptr;
}

CEntry* CEntryTree::DraggedEntry(int32_t id) const {
  if (dragged_ && dragged_->GetId() == id) return dragged_;
  // A drag that did not start with startDrag (scripted): look the item up.
  for (CEntry* e = model_ ? model_->Root() : nullptr; e; e = e->GetNextInTree()) {
    if (e->GetId() == id) return e;
  }
  return nullptr;
}

bool CEntryTree::IsValidEntryDrop(const CEntry* dragged, const QModelIndex& target) const {
  CEntry* t = model_ ? model_->EntryAt(target) : nullptr;
  if (!dragged || !t) return false;
  if (t->IsSearchFolder()) return false;
  if (t == dragged || dragged->IsAncestorOf(t)) return false;
  return t->IsFolder() || t == model_->Root();
}

Qt::DropAction CEntryTree::DropActionFor(const QMimeData* data, const QModelIndex& target,
                                         Qt::KeyboardModifiers modifiers) const {
  if (!model_ || !target.isValid()) return Qt::IgnoreAction;
  const bool copy = modifiers & Qt::ControlModifier;
  if (auto id = DecodeEntryRef(data)) {
    // Entries travel only inside this tree: the item dragged is known.
    CEntry* dragged = DraggedEntry(*id);
    if (model_->IsReadOnly() || !IsValidEntryDrop(dragged, target)) return Qt::IgnoreAction;
    return copy ? Qt::CopyAction : Qt::MoveAction;
  }
  if (DecodeDataObjectRef(data)) {
    CEntry* t = model_->EntryAt(target);
    if (model_->IsReadOnly() || !t || t->IsFolder() || t == model_->Root()) return Qt::IgnoreAction;
    return copy ? Qt::CopyAction : Qt::MoveAction;
  }
  if (data->hasUrls() && model_->KindAt(target) == kNodeEmbeddedFiles && !model_->IsReadOnly())
    return Qt::CopyAction;
  return Qt::IgnoreAction;
}

void CEntryTree::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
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
  CEntry* t = model_->EntryAt(target);
  if (auto id = DecodeEntryRef(data)) {
    CEntry* dragged = DraggedEntry(*id);
    // Acted on after the drag has ended (the tree is rebuilt).
    QMetaObject::invokeMethod(this, [this, dragged, t, copy] { emit EntryDropped(dragged, t, copy); },
                              Qt::QueuedConnection);
  } else if (auto ref = DecodeDataObjectRef(data)) {
    const auto [entryId, objectId] = *ref;
    QMetaObject::invokeMethod(
        this, [this, entryId, objectId, t, copy] { emit DataObjectDropped(entryId, objectId, t, copy); },
        Qt::QueuedConnection);
  } else if (data->hasUrls()) {
    QStringList paths;
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) paths << url.toLocalFile();
    }
    if (!paths.isEmpty())
      QMetaObject::invokeMethod(this, [this, paths] { emit FilesDropped(paths); }, Qt::QueuedConnection);
  }
}

}  // namespace quillock
