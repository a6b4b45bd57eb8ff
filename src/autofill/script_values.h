#pragma once
// The values a running script puts into its commands: the entry's data
// objects for their placeholders and the characters picked with SelectChar
// for "{CHARS}".
#include <string_view>
#include <vector>

#include "model/records/autofill_data.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CEntry;

// The token SelectChar's characters replace.
constexpr std::u16string_view kCharsToken = u"{CHARS}";
// SendKeys hands at most this many characters of its key sequence on.
constexpr std::size_t kMaxSendKeys = 1023;

// The entry's data objects, in its order, as the script conversions see them
// (identifier and label).
std::vector<ScriptObjectRef> ScriptObjectsOf(const CEntry& entry);

// An argument of MsgBox, EnterText, SelectChar or SubScript: every
// placeholder of one of the entry's data objects becomes the object's text
// value and every "{CHARS}" the selected characters. Values put in are not
// searched again, so a value that holds "{CHARS}" stays as it is.
SecureString SubstituteArgument(std::u16string_view argument, const CEntry& entry,
                                std::u16string_view selectedChars);

// The key sequence of SendKeys: cut to kMaxSendKeys characters (a placeholder
// cut in two is dropped), then the values put in as for arguments, with every
// "{" written "{{}" and every "}" "{}}" so that they are typed as they are.
SecureString SubstituteKeys(std::u16string_view keys, const CEntry& entry,
                            std::u16string_view selectedChars);

// Braces of a text escaped for the keystroke engine.
SecureString EscapeKeyText(std::u16string_view text);

}  // namespace quillock
