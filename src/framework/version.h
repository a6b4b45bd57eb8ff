#pragma once
// The program's version text ("4.0.0"), taken from the CMake project version.
// A language file is used only when its "FileVersion" row holds exactly this text.
#include <string_view>

namespace quillock {

std::string_view ProgramVersionText();

}  // namespace quillock
