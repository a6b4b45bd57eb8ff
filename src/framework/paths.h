#pragma once
// The program's own location and path texts with placeholders.
#include <filesystem>
#include <string>
#include <string_view>

namespace quillock {

// The running program file (/proc/self/exe) and its folder. Language files and
// a portable copy's settings live in that folder. Tests (or a launcher) may
// name another program path; an empty path returns to the real one.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramDir();
void SetProgramPath(const std::filesystem::path& path);

// Variables of the program that path texts may name besides the environment,
// compared ignoring case: "ExePath" (the program file) and "ExeDir" (its
// folder) always exist; "KVAULTINI" is set when a portable settings file is
// in use. An empty value removes a variable.
void SetPathVariable(std::u16string_view name, std::u16string_view value);

// Expands a stored path text:
//   1. a text without "%" that begins with "." (and is shorter than 250
//      characters) is taken relative to the program folder;
//   2. "%NAME%" is replaced by the program's variable or the environment
//      variable of that name (an unknown name stays as it is);
//   3. the result is normalised: "\" counts as "/" (paths written on
//      Windows), a leading "//" is kept, "/./" and doubled "/" become one "/",
//      and "/.." removes itself and the folder before it.
std::u16string ExpandPath(std::u16string_view text);

// The normalisation of step 3 alone.
std::u16string NormalisePath(std::u16string_view text);

// Conversions between path texts and file-system paths (UTF-8 on disk).
std::filesystem::path ToFsPath(std::u16string_view text);
std::u16string FromFsPath(const std::filesystem::path& path);

}  // namespace quillock
