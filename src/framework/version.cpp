/*
 * Supplies the build-time version text; compilation stops if QUILLOCK_VERSION_TEXT is undefined.
 */
#include "framework/version.h"

#ifndef QUILLOCK_VERSION_TEXT
#error "QUILLOCK_VERSION_TEXT is set by src/framework/CMakeLists.txt"
#endif

namespace quillock {

std::string_view ProgramVersionText() {
  return QUILLOCK_VERSION_TEXT;
}

}  // namespace quillock
