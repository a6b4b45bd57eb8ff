#pragma once
// The shell's access to the settings store and to the position file. The
// rest of the shell goes through these functions only, so that the store
// behind them can change in one place.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace quillock {
class PSettingsStore;
}

namespace quillock::settings {

// Opens the settings store and the position file where they live (done at
// start; every function below opens them on first use otherwise). True for
// a portable copy's settings file.
bool Open();

int GetInt(const QString& section, const QString& key, int def);
void SetInt(const QString& section, const QString& key, int value);
QString GetString(const QString& section, const QString& key, const QString& def = {});
void SetString(const QString& section, const QString& key, const QString& value);
bool Has(const QString& section, const QString& key);
void Remove(const QString& section, const QString& key);
// The store itself, opened, for the core's readers and writers of settings
// groups (templates, search, generator, print and update settings).
PSettingsStore& Store();
// The names of the keys of a section.
QStringList Keys(const QString& section);
// Writes pending changes to disk.
void Flush();

// "/uninstall": removes every setting of the program (the settings file and
// the position file) and then the company folder when it is empty.
// Returns false when something could not be removed.
bool RemoveAllSettings();

// Where the settings live (for messages and tests).
QString SettingsFilePath();
QString PositionFilePath();

// --- position file ("pos.ini") ---------------------------------------------
void SaveNumberList(const QString& name, const QList<int>& values);
QList<int> ReadNumberList(const QString& name);
// The ten-number placement record of a top-level window.
void SaveWindowPlacement(QWidget* window, const QString& name);
bool RestoreWindowPlacement(QWidget* window, const QString& name);

// The next access opens the stores again (tests point XDG_CONFIG_HOME
// elsewhere between cases).
void Reset();

}  // namespace quillock::settings
