/*
 * Turns the program's state into the tray's icon and tooltip, and keeps one QSystemTrayIcon in
 * step with it. ComputeTrayState chooses by priority: locked, then a running AutoFill, then the
 * auto-lock countdown, then normal or no-password. TrayIconImage paints the chosen id onto the
 * program's badge. CTrayHandler::SetState sends only what changed, shows the icon on its first
 * call and counts each update. A static override replaces the desktop's answer about tray
 * availability in tests.
 */
#include "shell/lock/tray_handler.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "framework/format.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTipNormal = 20028;     // "Tarnwick Quillock [%1]"
constexpr uint32_t kIdTipLocked = 20055;     // "Tarnwick Quillock [%1] (Locked)"
constexpr uint32_t kIdTipAutoFill = 20172;   // "AutoFill"
constexpr uint32_t kIdTipCountdown = 20173;  // "Autolocking in %1 sec."
// The countdown state applies only while auto-lock is less than 60000 ms away.
constexpr qint64 kCountdownFromMs = 60000;

std::optional<bool>& AvailableOverride() {
  // Empty means ask the desktop; a value set by tests wins.
  static std::optional<bool> available;
  return available;
}

QString Titled(uint32_t id, const QString& title) {
  return ToQString(FormText(id, "%s", FromQString(title)));
}

}  // namespace

TrayState ComputeTrayState(bool locked, bool autoFillRunning, std::optional<qint64> msUntilAutoLock,
                           bool hasMasterPassword, const QString& documentTitle, qint64 clockMs) {
  if (locked) return {tray::kLocked, Titled(kIdTipLocked, documentTitle)};
  if (autoFillRunning) return {tray::kAutoFill, LoadQString(kIdTipAutoFill)};
  if (msUntilAutoLock && *msUntilAutoLock < kCountdownFromMs) {
    // Rounds up to whole seconds. Example: 59001 ms gives (59001+999)/1000 = 60, and 1500 ms gives
    // 2.
    const qint64 seconds = (*msUntilAutoLock + 999) / 1000;
    // Within each second of the clock, 0–299 ms show the plain countdown and 300–999 ms the
    // blinking one. Example: clockMs 12345 leaves 345, so the blink icon shows.
    const int icon = clockMs % 1000 >= 300 ? tray::kCountdownBlink : tray::kCountdown;
    return {icon, ToQString(FormText(kIdTipCountdown, "%d", static_cast<int>(seconds)))};
  }
  return {hasMasterPassword ? tray::kNormal : tray::kNoPassword,
          Titled(kIdTipNormal, documentTitle)};
}

QIcon TrayIconImage(int icon) {
  // The program's badge, with a padlock while locked, in orange while an
  // AutoFill script runs, and paler on the blinking half of the countdown.
  QPixmap pixmap = BuiltInImage(image::kRoot).pixmap(16, 16);
  QPainter painter(&pixmap);
  switch (icon) {
    case tray::kLocked:
      // The padlock covers the lower right 12×12 of the badge.
      painter.drawPixmap(4, 4, 12, 12, LockImage().pixmap(12, 12));
      break;
    case tray::kAutoFill:
      painter.drawPixmap(0, 0, BuiltInImage(image::kAutoFill).pixmap(16, 16));
      break;
    case tray::kCountdown:
      painter.fillRect(QRect(9, 9, 7, 7), QColor(0xf0, 0xa0, 0x30));
      break;
    case tray::kCountdownBlink:
      painter.fillRect(pixmap.rect(), QColor(255, 255, 255, 120));
      painter.fillRect(QRect(9, 9, 7, 7), QColor(0xd0, 0x30, 0x30));
      break;
    case tray::kNoPassword:
      painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 2));
      painter.drawLine(2, 14, 14, 2);
      break;
    // kNormal and any other id keep the plain badge.
    default:
      break;
  }
  // Painting ends before the pixmap is copied into the icon.
  painter.end();
  return QIcon(pixmap);
}

bool CTrayHandler::IsTrayAvailable() {
  if (AvailableOverride()) return *AvailableOverride();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayHandler::SetTrayAvailableForTests(std::optional<bool> available) {
  AvailableOverride() = available;
}

CTrayHandler::CTrayHandler(QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(this)) {
  // 0 is none of the ids ComputeTrayState returns.
  m_state.icon = 0;
  connect(m_icon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Every activation emits clicked, including a double click, which then also emits
            // doubleClicked.
            emit clicked();
            if (reason == QSystemTrayIcon::DoubleClick) emit doubleClicked();
          });
}

CTrayHandler::~CTrayHandler() {
  // The icon is hidden so it leaves the tray; the QSystemTrayIcon itself is deleted as this
  // object's child.
  m_icon->hide();
}

void CTrayHandler::SetState(const TrayState& wanted) {
  TrayState state = wanted;
  // The tooltip is truncated before comparing, so two tooltips that differ only past 128
  // characters count as equal.
  state.tooltip.truncate(kMaxTooltip);
  // Once shown, an equal state sends nothing and leaves Updates unchanged.
  if (m_shown && state == m_state) return;
  // Before the first show, both the icon and the tooltip are sent whatever they are.
  if (!m_shown || state.icon != m_state.icon) m_icon->setIcon(TrayIconImage(state.icon));
  if (!m_shown || state.tooltip != m_state.tooltip) m_icon->setToolTip(state.tooltip);
  m_state = state;
  ++m_updates;
  if (!m_shown) {
    // The icon is shown only after its icon and tooltip are set, so it first appears with them.
    m_icon->show();
    m_shown = true;
  }
}

void CTrayHandler::ShowBalloon(const QString& title, const QString& text) {
  m_icon->showMessage(title.left(kMaxBalloonText), text.left(kMaxBalloonText),
                      QSystemTrayIcon::Information, kBalloonMs);
}

void CTrayHandler::SetMenu(QMenu* menu) {
  m_icon->setContextMenu(menu);
}

}  // namespace quillock
