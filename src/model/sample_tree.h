#pragma once
// The sample entries a new document gets when the user asks for them.

namespace quillock {

class CMainDoc;

// Adds "Internet" (Hotmail, eBay) and "Online Banking" / "My Bank" (Access,
// PIN card) under the root; names and labels come from the string table.
void BuildSampleTree(CMainDoc& doc);

}  // namespace quillock
