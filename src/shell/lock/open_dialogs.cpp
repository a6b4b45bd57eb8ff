/*
 * Finds the program's visible top-level dialogs for the auto-lock and closes them. Collection puts
 * owned dialogs ahead of their owners, and closing goes in that list order. For each dialog it
 * first sends a request event, then tries the dialog's own Cancel, No or escape button, and last
 * rejects or closes it. The list holds QPointers, so dialogs deleted meanwhile are skipped.
 */
#include "shell/lock/open_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "shell/common/auto_lock_event.h"

namespace quillock {
namespace {

// How many of the collected dialogs own this one (directly or further up).
int OwnerDepth(const QWidget* dialog, const QList<QWidget*>& collected) {
  int depth = 0;
  for (const QWidget* w = dialog->parentWidget(); w; w = w->parentWidget()) {
    // Counts every ancestor widget whose window is collected, so a dialog parented to a widget
    // deep inside a collected dialog scores more than one. The value is only used for ordering.
    if (collected.contains(w->window())) ++depth;
  }
  return depth;
}

QAbstractButton* ButtonOf(QWidget* dialog, QDialogButtonBox::StandardButton which) {
  // QMessageBox's standard button values equal QDialogButtonBox's, so the cast asks the box for
  // the same button.
  if (auto* box = qobject_cast<QMessageBox*>(dialog))
    return box->button(static_cast<QMessageBox::StandardButton>(which));
  // Otherwise the first button box inside the dialog that has the button wins.
  for (QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>()) {
    if (QPushButton* button = buttons->button(which)) return button;
  }
  return nullptr;
}

bool ClickIfUsable(QAbstractButton* button) {
  // A hidden or disabled button is not clicked, and the caller moves on to its next choice.
  if (!button || !button->isVisible() || !button->isEnabled()) return false;
  button->click();
  return true;
}

void CloseOne(QWidget* dialog) {
  QEvent request(CloseForAutoLockEventType());
  // The event starts ignored, so only a dialog that handles it and accepts it ends the search
  // here.
  request.ignore();
  if (QCoreApplication::sendEvent(dialog, &request) && request.isAccepted()) return;
  if (ClickIfUsable(ButtonOf(dialog, QDialogButtonBox::Cancel))) return;
  if (ClickIfUsable(ButtonOf(dialog, QDialogButtonBox::No))) return;
  if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
    if (ClickIfUsable(box->escapeButton())) return;
    // A box with a single button has no escape button set yet.
    if (box->buttons().size() == 1 && ClickIfUsable(box->buttons().first())) return;
  }
  if (auto* plain = qobject_cast<QDialog*>(dialog)) {
    // Any remaining QDialog is rejected, which ends its modal loop with the rejected result.
    plain->reject();
    return;
  }
  dialog->close();
}

}  // namespace

QList<QPointer<QWidget>> CollectOpenDialogs(const QList<QWidget*>& excluded) {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || excluded.contains(w) || !qobject_cast<QDialog*>(w)) continue;
    found << w;
  }
  // Owned dialogs first: the deepest in the ownership chain leads.
  std::stable_sort(found.begin(), found.end(), [&found](const QWidget* a, const QWidget* b) {
    return OwnerDepth(a, found) > OwnerDepth(b, found);
  });
  QList<QPointer<QWidget>> dialogs;
  for (QWidget* w : found) dialogs << QPointer<QWidget>(w);
  return dialogs;
}

void CloseForAutoLock(const QList<QPointer<QWidget>>& dialogs) {
  // Context menus and menus of the tray run loops of their own.
  for (int guard = 0; guard < 16; ++guard) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) break;
    popup->close();
  }
  for (const QPointer<QWidget>& dialog : dialogs) {
    // A dialog deleted or hidden while an earlier one closed is skipped.
    if (dialog && dialog->isVisible()) CloseOne(dialog);
  }
}

}  // namespace quillock
