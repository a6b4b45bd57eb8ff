#pragma once
// Blanks around texts read from files or typed by the user: spaces and tabs.
#include <string_view>

namespace quillock {

inline bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

// The text without the blanks at its start and its end.
std::u16string_view TrimBlanks(std::u16string_view text);

}  // namespace quillock
