#pragma once
// CAppOptions: the application-wide options, kept in the section "Settings"
// of the settings store, read once at start and written by the Options
// dialog.
#include <QString>
#include <QStringList>

namespace quillock {

class CAppOptions {
 public:
  // When files are saved ("SaveFile").
  enum SaveMode { kSaveWithCommand = 0, kSaveOnClose = 1, kSaveAfterEachChange = 2 };
  // Behaviour on minimise ("MinimizeType") and on close ("CloseType").
  enum MinimizeType { kMinimizeStandard = 0, kMinimizeToTray = 1, kMinimizeLock = 2 };
  enum CloseType { kCloseExit = 0, kCloseMinimize = 1 };

  static constexpr int kMaxBackups = 32;

  int saveFile = 0;
  int language = 9;  // English until loaded; the stored default is 0
  int autoEmptyClip = 1;
  int autoEmptyTime = 30;
  int keyProtection = 1;
  int clipboardProtection = 1;
  int minimizeType = 0;
  int closeType = 0;
  int autoLock = 0;
  int autoLockTime = 20;
  int screenSaverLock = 1;
  int alwaysOnTop = 0;
  int autoFill = 1;
  int autoNew = 0;
  int fontFactor = 100;
  int tipOfTheDay = 0;
  // Backup destinations ("BackupCount", "Backup0" ... "Backup31").
  QStringList backups;

  // Reads every value from "Settings" with its default; a stored
  // "AutoLockTime" below 1 switches auto-lock off.
  void Load();
  // Writes every value; the backup slots after the last destination, up to
  // number 31, are deleted.
  void Save() const;
};

}  // namespace quillock
