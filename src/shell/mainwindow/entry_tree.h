#pragma once
// CEntryTree: the tree of the main window. Keeps the entries' expanded
// state, renames in place, searches as the user types, and takes drops:
// tree items (move, or copy with the copy modifier), data objects from the
// data view (onto entries) and files (onto "Embedded Files").
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace quillock {

class CEntry;
class CEntryTreeModel;

class CEntryTree : public QTreeView {
  Q_OBJECT
 public:
  static constexpr int kTypeAheadTickMs = 50;
  static constexpr int kTypeAheadSearchMs = 200;
  static constexpr int kTypeAheadClearMs = 800;
  static constexpr int kAutoExpandMs = 1500;
  static constexpr int kScrollMargin = 25;

  explicit CEntryTree(QWidget* parent = nullptr);
  void SetTreeModel(CEntryTreeModel* model);
  CEntryTreeModel* TreeModel() const { return m_model; }

  // The search run by type-ahead (the main view sets it): receives the
  // buffer, returns whether something was found.
  void SetTypeAheadSearch(std::function<bool(const QString&)> search) {
    m_search = std::move(search);
  }
  const QString& TypeAheadBuffer() const { return m_buffer; }

  // Starts editing the label of an item (the Rename command).
  void StartEditing(const QModelIndex& index) { edit(index, AllEditTriggers, nullptr); }

  // Whether `target` accepts the dragged entry (a real item, no search
  // folder, not the item or inside it, a folder or the root).
  bool IsValidEntryDrop(const CEntry* dragged, const QModelIndex& target) const;

 signals:
  // A tree item was dropped on a folder (copy: with the copy modifier).
  void entryDropped(CEntry* dragged, CEntry* target, bool copy);
  // A data object was dropped on an entry.
  void dataObjectDropped(int32_t sourceEntryId, int32_t dataObjectId, CEntry* target, bool copy);
  // Files were dropped on "Embedded Files".
  void filesDropped(const QStringList& paths);
  void entryDoubleClicked(CEntry* entry);
  void contextMenuRequested(const QModelIndex& index, const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  void OnTypeAheadTick();
  CEntry* DraggedEntry(int32_t id) const;
  // The drop effect for an event: Ignore when the target refuses.
  Qt::DropAction DropActionFor(const QMimeData* data, const QModelIndex& target,
                               Qt::KeyboardModifiers modifiers) const;

  CEntryTreeModel* m_model = nullptr;
  CEntry* m_dragged = nullptr;  // the item of a drag started here, while it runs
  std::function<bool(const QString&)> m_search;
  QString m_buffer;
  QElapsedTimer m_lastKey;
  bool m_pending = false;
  QTimer m_typeAhead;
};

}  // namespace quillock
