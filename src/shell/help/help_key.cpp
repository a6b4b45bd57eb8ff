/*
 * Catches an unmodified F1 press anywhere in the application through a single filter on qApp and
 * answers it for the window the press arose in: that window's enabled, visible Help button is
 * clicked when it has one, else the guide's contents open.
 */
#include "shell/help/help_key.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "shell/binding/dx_types.h"
#include "shell/help/help_pages.h"

namespace quillock {
namespace {

constexpr int kIdHelpButton = 9;  // the Help button's control id in every dialog

// The window's enabled, visible Help button, if it has one.
QAbstractButton* HelpButtonOf(QWidget* window) {
  // Button boxes come first, by role; the control id finds a Help button outside any box.
  for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>()) {
    for (QAbstractButton* button : box->buttons()) {
      if (box->buttonRole(button) == QDialogButtonBox::HelpRole && button->isVisible() &&
          button->isEnabled())
        return button;
    }
  }
  if (auto* button = qobject_cast<QAbstractButton*>(FindControl(window, kIdHelpButton))) {
    if (button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

}  // namespace

void CHelpKey::Install() {
  static QPointer<CHelpKey> filter;
  // The QPointer empties if the filter is destroyed, so a later call installs a new one; without
  // an application object nothing is installed.
  if (filter || !qApp) return;
  filter = new CHelpKey(qApp);
  qApp->installEventFilter(filter);
}

bool CHelpKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
  QWidget* window = static_cast<QWidget*>(watched)->window();
  if (QAbstractButton* button = HelpButtonOf(window)) {
    button->click();
  } else {
    OpenHelpTopic(window, help::kContents);
  }
  return true;
}

}  // namespace quillock
