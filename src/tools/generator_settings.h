#pragma once
// The generator settings kept in the settings store, section "PWGenerator":
// "Flags" (default 7), "Chars" (default empty), "Length" (default 16). The
// Tools menu's generator starts from them and writes them back after OK.
#include "model/records/pwgen_data.h"

namespace quillock {

class PSettingsStore;

// A length outside 1 to 256 falls back to the default; unknown flag bits are
// dropped.
CPWGenData LoadGeneratorSettings(const PSettingsStore& store);
void StoreGeneratorSettings(PSettingsStore& store, const CPWGenData& settings);

}  // namespace quillock
