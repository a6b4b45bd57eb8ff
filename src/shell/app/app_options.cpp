/*
 * Reads and writes CAppOptions through one table that pairs each stored key of the "Settings"
 * section with a pointer to the matching int member and its default. Load and Save therefore walk
 * the same list in the same order. Backup destinations are kept apart as a count plus numbered
 * string keys.
 */
#include "shell/app/app_options.h"

#include "shell/app/settings.h"

namespace quillock {
namespace {

const QString kSection = QStringLiteral("Settings");

struct IntOption {
  const char* key;
  // Pointer to member: this->*field reaches the named int of whichever CAppOptions is being loaded
  // or saved.
  int CAppOptions::*field;
  int def;
};

constexpr IntOption kIntOptions[] = {
    {"SaveFile", &CAppOptions::saveFile, 0},
    {"Language", &CAppOptions::language, 0},
    {"AutoEmptyClip", &CAppOptions::autoEmptyClip, 1},
    {"AutoEmptyTime", &CAppOptions::autoEmptyTime, 30},
    {"KeyProtection", &CAppOptions::keyProtection, 1},
    {"ClipboardProtection", &CAppOptions::clipboardProtection, 1},
    {"MinimizeType", &CAppOptions::minimizeType, 0},
    {"CloseType", &CAppOptions::closeType, 0},
    {"AutoLock", &CAppOptions::autoLock, 0},
    {"AutoLockTime", &CAppOptions::autoLockTime, 20},
    {"ScreenSaverLock", &CAppOptions::screenSaverLock, 1},
    {"AlwaysOnTop", &CAppOptions::alwaysOnTop, 0},
    {"AutoFill", &CAppOptions::autoFill, 1},
    {"AutoNew", &CAppOptions::autoNew, 0},
    {"FontFactor", &CAppOptions::fontFactor, 100},
    {"TipOfTheDay", &CAppOptions::tipOfTheDay, 0},
};

QString BackupKey(int n) {
  return QStringLiteral("Backup%1").arg(n);
}

}  // namespace

void CAppOptions::Load() {
  for (const IntOption& o : kIntOptions)
    this->*o.field = settings::GetInt(kSection, QLatin1String(o.key), o.def);
  // Checked after the whole table is read, so a stored AutoLockTime of 0 turns auto-lock off
  // whatever AutoLock says; autoLockTime itself keeps the 0.
  if (autoLockTime < 1) autoLock = 0;
  backups.clear();
  // A stored count out of range is clamped: -3 reads none, and 40 reads only Backup0 to Backup31.
  const int count =
      qBound(0, settings::GetInt(kSection, QStringLiteral("BackupCount"), 0), kMaxBackups);
  for (int i = 0; i < count; ++i) backups << settings::GetString(kSection, BackupKey(i));
}

void CAppOptions::Save() const {
  for (const IntOption& o : kIntOptions)
    settings::SetInt(kSection, QLatin1String(o.key), this->*o.field);
  const int count = static_cast<int>(qMin<qsizetype>(backups.size(), kMaxBackups));
  settings::SetInt(kSection, QStringLiteral("BackupCount"), count);
  for (int i = 0; i < count; ++i) settings::SetString(kSection, BackupKey(i), backups[i]);
  // Slots left over from an earlier, longer list are deleted: saving 2 destinations removes
  // Backup2 to Backup31.
  for (int i = count; i < kMaxBackups; ++i) settings::Remove(kSection, BackupKey(i));
}

}  // namespace quillock
