#pragma once
// Patterns of AutoFill settings: "*" matches any run of characters (also
// none), "?" exactly one character, every other character itself; there is no
// escape character.
#include <string>
#include <string_view>

namespace quillock {

// Without caseSensitive both texts are compared in lower case, character by
// character. An empty pattern matches only an empty text; "*" matches all.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view text, bool caseSensitive);

// Equality without regard to case (per-character lower-casing, as above).
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// The lower-case form EqualsNoCase compares: equal for texts it finds equal.
std::u16string LowerCase(std::u16string_view text);

}  // namespace quillock
