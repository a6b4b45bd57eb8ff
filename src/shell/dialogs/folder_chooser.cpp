/*
 * Builds a popup with a tree of the document's folders and returns the one the user picks. The
 * constructor walks the entries recursively from the root and stores each folder's id in the
 * item's Qt::UserRole data. ChosenFolder turns the current item's id back into an entry, and
 * SelectFolder finds an item by that id. RunFolderChooser creates the popup, places it with
 * PlaceUnder before exec, and returns the chosen folder, or null when the popup is cancelled.
 */
#include "shell/dialogs/folder_chooser.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/common/dialog_positions.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 20747;  // "Select Folder"
constexpr int kPopupHeight = 260;

}  // namespace

CFolderChooser::CFolderChooser(CMainDoc& doc, CEntry* current, QWidget* parent)
    : QDialog(parent, Qt::Popup), m_doc(doc), m_tree(new QTreeWidget(this)) {
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("Dlg229"));
  // The popup is placed under the field, never where it was last time.
  setProperty(kNoPositionProperty, true);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(4, 4, 4, 4);
  m_tree->setHeaderHidden(true);
  m_tree->setAccessibleName(windowTitle());
  inner->addWidget(m_tree);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, frame);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  inner->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);

  // The lambda is a std::function so that it can call itself through the captured reference. A
  // node that is not a folder, or is a search folder, returns before its children are visited, so
  // nothing below it appears in the tree.
  std::function<void(CEntry*, QTreeWidgetItem*)> add = [&](CEntry* node, QTreeWidgetItem* above) {
    if (!node->IsFolder() || node->IsSearchFolder()) return;
    auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(m_tree);
    const SecureString name = node->GetName(true);
    item->setText(0, ToQString(name.view()));
    item->setIcon(0, BuiltInImage(node->GetImageIndex(true)));
    item->setData(0, Qt::UserRole, node->GetId());
    for (CEntry* child = node->GetFirstChild(); child; child = child->GetNextSibling())
      add(child, item);
  };
  if (doc.GetRoot()) add(doc.GetRoot(), nullptr);
  m_tree->expandAll();
  // When `current` is not in the tree (a search folder, say), SelectFolder finds no item and this
  // call selects nothing.
  SelectFolder(current ? current : doc.GetRoot());
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  m_tree->setFocus();
  resize(300, kPopupHeight);
}

void CFolderChooser::PlaceUnder(const QWidget* field, const QWidget* button) {
  const QPoint topLeft = field->mapToGlobal(QPoint(0, field->height()));
  const int right = button->mapToGlobal(QPoint(button->width(), 0)).x();
  // The width runs from the field's left edge to the button's right edge, but is never less than
  // 200, so a narrow field still gets a usable popup.
  QRect place(topLeft, QSize(std::max(right - topLeft.x(), 200), kPopupHeight));
  // Above the field when there is no room below it.
  if (const QScreen* screen = field->screen()) {
    const QRect area = screen->availableGeometry();
    // Moves the popup so that its bottom is one pixel above the field's top edge. The next two
    // steps only keep it inside the screen horizontally.
    if (place.bottom() > area.bottom()) place.moveBottom(field->mapToGlobal(QPoint(0, 0)).y() - 1);
    if (place.right() > area.right()) place.moveRight(area.right());
    if (place.left() < area.left()) place.moveLeft(area.left());
  }
  setGeometry(place);
}

CEntry* CFolderChooser::ChosenFolder() const {
  const QTreeWidgetItem* item = m_tree->currentItem();
  if (!item) return nullptr;
  const int32_t id = item->data(0, Qt::UserRole).toInt();
  CEntry* root = m_doc.GetRoot();
  // The root is compared directly; every other id goes through the document's FindEntryById.
  return root && root->GetId() == id ? root : m_doc.FindEntryById(id);
}

bool CFolderChooser::SelectFolder(const CEntry* folder) {
  if (!folder) return false;
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() == folder->GetId()) {
      m_tree->setCurrentItem(*it);
      return true;
    }
  }
  return false;
}

CEntry* RunFolderChooser(CMainDoc& doc, CEntry* current, const QWidget* field,
                         const QWidget* button, QWidget* parent) {
  CFolderChooser chooser(doc, current, parent);
  chooser.PlaceUnder(field, button);
  return chooser.exec() == QDialog::Accepted ? chooser.ChosenFolder() : nullptr;
}

}  // namespace quillock
