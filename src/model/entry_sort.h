#pragma once
// Sorting the children of a folder by name (command "&Sort").
#include "model/entry.h"

namespace quillock {

// Where sub folders go: "...to the beginning", "...to the end", "...with entries".
enum class SortPlacement { kFoldersFirst = 0, kFoldersLast = 1, kWithEntries = 2 };

// Sorts the children of `folder`: folders before or after entries (unless
// kWithEntries), otherwise by display name, case-insensitively with the
// locale's collation. Heap sort, so children with equal names may change their
// order. recursive: every sub folder is sorted first, depth first.
void SortChildren(CEntry& folder, SortPlacement placement, bool recursive);

}  // namespace quillock
