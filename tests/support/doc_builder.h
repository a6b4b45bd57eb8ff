#pragma once
// Small documents for tests: a new document and nodes and text objects added
// to it, the way the model's own operations add them.
#include <memory>
#include <string_view>

#include "model/main_doc.h"
#include "model/text_objects.h"

namespace quillock::test {

// A new document (no samples unless asked) with a cheap cipher and a known password.
std::unique_ptr<CMainDoc> NewDoc(uint32_t cipher = kCipherBlowfish,
                                 std::u16string_view password = u"pw", bool samples = false);

// Adds a node as the last child of parent (null: the root) and returns it.
CEntry* AddNode(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder = false);

// Adds a text object with a label and value (password-marked when asked).
CSingleText* AddText(CEntry& entry, std::u16string_view label, std::u16string_view value,
                     bool password = false);

}  // namespace quillock::test
