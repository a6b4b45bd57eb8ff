#pragma once
// CEntryTreeModel: the entry tree of a document as a Qt item model. Items
// are made lazily, a folder's children only when the view asks for them, so
// that files with very many entries open at once. Top-level rows: the root
// folder, then the special nodes that are present.
#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quillock {

class CEntry;
class CTreeImageList;

// Kinds of tree items: an entry, or one of the special nodes.
enum SpecialNodeKind {
  kNodeEntry = 0,
  kNodeExpired = 2,
  kNodeExpiring = 3,
  kNodeEmbeddedFiles = 4,
  kNodeSyncConflicts = 5,
  kNodeAutoFill = 6,
  kNodeFind = 7,
};

class CEntryTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  struct Special {
    int kind;
    QString label;
  };

  explicit CEntryTreeModel(QObject* parent = nullptr);
  ~CEntryTreeModel() override;

  // Replaces everything (the tree is rebuilt). `root` may be null (no
  // document, or locked).
  void Reset(CEntry* root, const std::vector<Special>& specials, bool readOnly);
  // Replaces the special nodes only (kinds 2 to 6 in order, kind 7 last).
  void SetSpecials(const std::vector<Special>& specials);
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool IsReadOnly() const { return m_readOnly; }
  void SetImageList(CTreeImageList* images) { m_images = images; }

  CEntry* Root() const { return m_root; }
  CEntry* EntryAt(const QModelIndex& index) const;
  int KindAt(const QModelIndex& index) const;
  // The index of an entry of the tree (items on the way are made as needed).
  QModelIndex IndexOf(const CEntry* entry);
  QModelIndex IndexOfSpecial(int kind) const;
  bool HasSpecial(int kind) const;

  // Granular changes, as the document announces them: it has made them
  // already, the items still show the tree as it was.
  // `entry` was linked into the tree (as child of its parent).
  void EntryInserted(CEntry* entry);
  // `entry` was unlinked from the tree (it is still alive during the call).
  void EntryRemoved(const CEntry* entry);
  // `entry` changed its place in the tree, among its siblings or into
  // another folder.
  void EntryMoved(CEntry* entry);
  // `now` took the place of `old` in the tree.
  void EntryReplaced(const CEntry* old, CEntry* now);
  // The name or image of an entry changed.
  void EntryChanged(const CEntry* entry);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // The user finished renaming an entry in place (see setData).
  void renameRequested(CEntry* entry, const QString& text);

 private:
  struct Node {
    CEntry* entry = nullptr;
    int kind = kNodeEntry;
    QString label;  // special nodes
    Node* parent = nullptr;
    int row = 0;
    bool populated = false;
    std::vector<Node*> children;
  };

  Node* NodeAt(const QModelIndex& index) const;
  Node* NewNode(CEntry* entry, Node* parent, int row) const;
  // Items for the special nodes after the last top-level row.
  void AppendSpecials(const std::vector<Special>& specials);
  void Populate(Node* node) const;
  QModelIndex IndexOfNode(const Node* node) const;
  Node* NodeOf(const CEntry* entry);
  // The item of an entry if it has been made, without making any.
  Node* MadeNodeOf(const CEntry* entry) const;
  // The place of entry among its parent's children in the document.
  static int RowInDocument(const CEntry* entry);
  // Takes an item with its descendants out of its parent (rows removed).
  void RemoveNode(Node* node);
  void Renumber(Node* parent, size_t from) const;
  QIcon IconFor(const Node* node) const;

  CEntry* m_root = nullptr;
  bool m_readOnly = false;
  CTreeImageList* m_images = nullptr;
  std::vector<Node*> m_top;  // root node, then the special nodes
  mutable std::vector<std::unique_ptr<Node>> m_pool;
  mutable std::unordered_map<const CEntry*, Node*> m_byEntry;
};

}  // namespace quillock
