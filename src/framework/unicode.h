#pragma once
// Conversions between the UTF-8 of the outside world (command line, terminal,
// resource files) and the UTF-16 texts the program works with.
#include <string>
#include <string_view>

namespace quillock {

// Ill-formed input is replaced by U+FFFD, never rejected.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace quillock
