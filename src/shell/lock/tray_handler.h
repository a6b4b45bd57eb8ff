#pragma once
// CTrayHandler: the program's icon in the desktop's notification area
// (QSystemTrayIcon: the StatusNotifierItem of KDE and others, or the XEmbed
// system tray). Setting icon and tooltip shows the icon the first time and
// changes it afterwards; nothing is sent when neither changed. Qt adds the
// icon again by itself when the tray comes back (a restarted panel).
#include <QIcon>
#include <QObject>
#include <QString>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace quillock {

// The tray's icons.
namespace tray {
constexpr int kNormal = 135;
constexpr int kLocked = 136;
constexpr int kAutoFill = 137;
constexpr int kCountdown = 138;
constexpr int kCountdownBlink = 139;
constexpr int kNoPassword = 140;
}  // namespace tray

// What the tray shows: the icon and its tooltip.
struct TrayState {
  int icon = tray::kNormal;
  QString tooltip;
  friend bool operator==(const TrayState&, const TrayState&) = default;
};

// The state for the program's state: locked; an AutoFill script running;
// the time until auto-lock (nothing: not armed); the cipher type of the file;
// the process clock in milliseconds (the countdown icon blinks: the second
// icon during the last 700 ms of every second).
TrayState ComputeTrayState(bool locked, bool autoFillRunning, std::optional<qint64> msUntilAutoLock,
                           bool hasMasterPassword, const QString& documentTitle, qint64 clockMs);

class CTrayHandler : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxTooltip = 128;
  static constexpr int kMaxBalloonText = 64;
  static constexpr int kBalloonMs = 8000;

  // Whether the desktop has a notification area. Tests decide themselves.
  static bool IsTrayAvailable();
  static void SetTrayAvailableForTests(std::optional<bool> available);

  explicit CTrayHandler(QObject* parent = nullptr);
  ~CTrayHandler() override;

  void SetState(const TrayState& state);
  const TrayState& State() const { return m_state; }
  bool IsShown() const { return m_shown; }
  // How often icon or tooltip went to the desktop (for tests).
  int Updates() const { return m_updates; }
  // A balloon message: title and text of at most 64 characters, an
  // information icon, 8 seconds.
  void ShowBalloon(const QString& title, const QString& text);

  void SetMenu(QMenu* menu);
  QSystemTrayIcon* Icon() const { return m_icon; }

 signals:
  void doubleClicked();
  // Any click on the icon: counts as user activity.
  void clicked();

 private:
  QSystemTrayIcon* m_icon;
  TrayState m_state;
  bool m_shown = false;
  int m_updates = 0;
};

// The image of a tray icon (one of the ids above).
QIcon TrayIconImage(int icon);

}  // namespace quillock
