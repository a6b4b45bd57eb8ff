/*
 * Wraps the framework's settings store and position file behind QString functions for the rest of
 * the shell. A single function-local flag, shared by Open, Reset, Store and Positions, records
 * whether the stores are open: every accessor opens them on first use, and Reset clears the flag
 * so the next access opens them again. Keys and values cross into the store as UTF-16 strings
 * through U and come back through ToQString. Window placement turns a widget's geometry into the
 * stored record, and on restore keeps the caption row on some screen.
 */
#include "shell/app/settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <filesystem>

#include "framework/paths.h"
#include "framework/positions.h"
#include "framework/settings.h"
#include "shell/common/qt_text.h"

namespace quillock::settings {
namespace {

std::u16string U(const QString& text) {
  return FromQString(text);
}

// A function-local static, so the flag is initialised on its first call rather than in static
// initialisation order.
bool& Opened() {
  static bool opened = false;
  return opened;
}

// Goes through Open first, as Store does, so the position file is never reached before
// OpenAppSettings has run.
PPositionFile& Positions() {
  if (!Opened()) Open();
  return AppPositions();
}

}  // namespace

// The flag is set only after OpenAppSettings returns; the result tells whether a portable copy's
// settings file was found.
bool Open() {
  const SettingsLocation location = OpenAppSettings();
  Opened() = true;
  return location.portable;
}

// Only clears the flag; nothing is closed here, and the next Store or Positions call runs Open
// again.
void Reset() {
  Opened() = false;
}

PSettingsStore& Store() {
  if (!Opened()) Open();
  return AppSettings();
}

QString SettingsFilePath() {
  return ToQString(FromFsPath(Store().path()));
}
QString PositionFilePath() {
  return ToQString(FromFsPath(Positions().store().path()));
}

int GetInt(const QString& section, const QString& key, int def) {
  return Store().GetInt(U(section), U(key), def);
}
void SetInt(const QString& section, const QString& key, int value) {
  Store().WriteInt(U(section), U(key), value);
}
QString GetString(const QString& section, const QString& key, const QString& def) {
  return ToQString(Store().GetString(U(section), U(key), U(def)));
}
void SetString(const QString& section, const QString& key, const QString& value) {
  Store().WriteString(U(section), U(key), U(value));
}
bool Has(const QString& section, const QString& key) {
  return Store().HasKey(U(section), U(key));
}
void Remove(const QString& section, const QString& key) {
  // DeleteKey is called only for a key that Has reports, so removing an absent key does nothing.
  if (Has(section, key)) Store().DeleteKey(U(section), U(key));
}
QStringList Keys(const QString& section) {
  QStringList keys;
  for (const std::u16string& k : Store().Keys(U(section))) keys << ToQString(k);
  return keys;
}
void Flush() {}

bool RemoveAllSettings() {
  // The position file lives beside the per-user settings file.
  const std::filesystem::path folder = PerUserSettingsFile().parent_path();
  // The error_code overloads keep a missing position file or lock file from throwing; their
  // outcome is not part of the result, which comes from RemovePerUserSettings alone.
  std::error_code ec;
  std::filesystem::remove(folder / "pos.ini", ec);
  std::filesystem::remove(folder / "pos.ini.lock", ec);
  const bool ok = RemovePerUserSettings();
  // Afterwards any later access opens the stores anew instead of using the removed ones.
  Reset();
  return ok;
}

void SaveNumberList(const QString& name, const QList<int>& values) {
  std::vector<int32_t> v(values.begin(), values.end());
  Positions().SaveNumberList(U(name), std::nullopt, v);
}

QList<int> ReadNumberList(const QString& name) {
  QList<int> result;
  for (int32_t v : Positions().ReadNumberList(U(name))) result << v;
  return result;
}

void SaveWindowPlacement(QWidget* window, const QString& name) {
  // A maximized or minimized window stores its normal geometry, so restoring gives back the size
  // it had before.
  const QRect r = window->isMaximized() || window->isMinimized() ? window->normalGeometry()
                                                                 : window->geometry();
  WindowPlacement placement;
  placement.showCommand = window->isMaximized()   ? kShowMaximized
                          : window->isMinimized() ? kShowMinimized
                          : window->isVisible()   ? kShowNormal
                                                  : kShowHide;
  // QRect's right() and bottom() are inclusive, and the record keeps exclusive edges: left 100 and
  // width 800 give right() 899, stored as 900.
  placement.normal = PRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  Positions().SaveWindowPlacement(U(name), placement);
}

bool RestoreWindowPlacement(QWidget* window, const QString& name) {
  const auto stored = Positions().ReadWindowPlacement(U(name));
  if (!stored) return false;
  const WindowPlacement placement = PlacementToRestore(*stored, -1);
  QRect r(QPoint(placement.normal.left, placement.normal.top),
          QSize(placement.normal.Width(), placement.normal.Height()));
  // A stored rectangle under 50 pixels wide or high is refused and the window is left untouched.
  if (r.width() < 50 || r.height() < 50) return false;
  // Keep at least the caption row on a screen.
  bool visible = false;
  for (QScreen* screen : QGuiApplication::screens()) {
    // Only a strip 30 pixels high along the window's top is tested; when no screen's available
    // area meets it, the window keeps its size and moves to the primary screen's top-left corner.
    if (screen->availableGeometry().intersects(QRect(r.topLeft(), QSize(r.width(), 30))))
      visible = true;
  }
  if (!visible) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      r.moveTopLeft(screen->availableGeometry().topLeft());
  }
  window->setGeometry(r);
  // Only the maximized state is restored; minimized and hidden placements restore the geometry
  // alone.
  if (placement.showCommand == kShowMaximized)
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
  return true;
}

}  // namespace quillock::settings
