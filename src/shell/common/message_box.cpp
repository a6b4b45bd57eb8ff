/*
 * Shows the program's message boxes. The string-id and UTF-16 overloads convert their text and
 * call the QString overload. That overload either asks an installed hook for the answer or runs a
 * modal QMessageBox with the application title and the theme's picture. RunShowingErrors and
 * AskYesNo are built on it.
 */
#include "shell/common/message_box.h"

#include <QStyle>

#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"

namespace quillock {
namespace {
// The current hook. While it is null, real boxes are shown.
MessageBoxHook g_hook = nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) {
  g_hook = hook;
}

QMessageBox::StandardButton MessageBox(QWidget* parent, const QString& text,
                                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                       QMessageBox::StandardButton defaultButton) {
  // With a hook installed, no box is built: parent, icon and default button are ignored, and the
  // hook's answer is returned.
  if (g_hook) return g_hook(text, buttons);
  QMessageBox box(icon, AppTitle(), text, buttons, parent);
  if (icon != QMessageBox::NoIcon) {
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    // The theme picture replaces Qt's standard icon, at the style's message box icon size.
    box.setIconPixmap(MessageIcon(icon).pixmap(size, size));
  }
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  // For a box built from standard buttons, exec returns the chosen StandardButton value.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton MessageBox(QWidget* parent, uint32_t stringId,
                                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                       QMessageBox::StandardButton defaultButton) {
  return MessageBox(parent, LoadQString(stringId), buttons, icon, defaultButton);
}

QMessageBox::StandardButton MessageBox(QWidget* parent, std::u16string_view text,
                                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                       QMessageBox::StandardButton defaultButton) {
  return MessageBox(parent, ToQString(text), buttons, icon, defaultButton);
}

QString ExceptionText(const std::exception& e) {
  return QString::fromUtf8(e.what());
}

bool RunShowingErrors(QWidget* parent, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    MessageBox(parent, ExceptionText(e), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  return true;
}

QIcon MessageIcon(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical:
      return ThemeIcon("dialog-error");
    case QMessageBox::Question:
      return ThemeIcon("system-help");
    case QMessageBox::Warning:
      return ThemeIcon("dialog-warning");
    case QMessageBox::Information:
      return ThemeIcon("dialog-information");
    default:
      return {};
  }
}

bool AskYesNo(QWidget* parent, const QString& text) {
  return MessageBox(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                    QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace quillock
