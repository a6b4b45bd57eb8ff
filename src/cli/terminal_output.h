#pragma once
// Everything quillock-cli writes to standard output goes through here.
//
// Names and values come from files anybody may have made. On a terminal their
// control characters are written escaped, so that no escape sequence of a
// file reaches the terminal (to recolour it, retitle it, move the cursor over
// earlier output or answer a query): a C0 control or DEL as "\x1B", a C1
// control as "\u009B", a byte that is no part of well-formed UTF-8 as "\xFF".
// Tab and line feed stay (the commands' own layout). Into a pipe or a file
// the text goes as it is, unless escaping was asked for with the global
// option --escape.
#include <string>
#include <string_view>

namespace quillock::cli {

// --escape: escape also when standard output is no terminal.
void SetAlwaysEscape(bool always);
// Whether what is written now is escaped (standard output is a terminal, or
// --escape).
bool EscapesOutput();

// Writes text to standard output, escaped when EscapesOutput(). The text is
// written in pieces, never copied (it may be a secret).
void Out(std::string_view text);
// The same followed by a line feed.
void OutLine(std::string_view line);

// Text for standard error that may hold what files or windows say (a window
// title, an entry's path, a message of a script): escaped when standard
// error is a terminal, or with --escape.
std::string ForErrors(std::string_view text);

}  // namespace quillock::cli
