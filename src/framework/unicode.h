#pragma once
// Conversions between the UTF-8 of the outside world (command line, terminal,
// resource files) and the UTF-16 texts the program works with.
#include <string>
#include <string_view>

namespace quillock {

// Ill-formed input is replaced by U+FFFD, never rejected.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Bytes of unknown origin (read from a damaged file) made safe to show in a
// message or on a terminal: well-formed UTF-8 stays, control characters (C0,
// DEL and C1) and every byte of an ill-formed sequence become "\xNN", so no
// escape sequence reaches a terminal.
std::string EscapeForMessage(std::string_view bytes);

}  // namespace quillock
