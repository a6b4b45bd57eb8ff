#pragma once
// Merging another password file into the open one. The other file is opened
// with its own master password (read-only, never written). An entry of the
// other file exists in the open file when both files carry the same file
// identifier and an entry with the same entry identifier exists, else when an
// entry with the same entry path (folders and name joined by " | ") exists,
// the first in tree order. It is "Changed" when the two differ in content
// (CEntry::SameContents after bringing it under the open file's key).
//
// "Import" adds a copy with a new identifier under the same folder path
// (missing folders are made), re-encrypted with the open file's key;
// "Overwrite" gives the matching entry the other entry's contents (data
// objects, prompts, AutoFill settings, name and times) and keeps its
// identifier and place. References of the entries brought in point at the
// corresponding entries of the open file.
#include <cstdint>
#include <string>
#include <vector>

#include "interchange/import_formats.h"
#include "model/main_doc.h"

namespace quillock {

enum MergeState : int { kMergeNew = 0, kMergeChanged = 1 };
enum MergeOperation : int { kMergeNothing = 0, kMergeImport = 1, kMergeOverwrite = 2 };

struct CMergeRow {
  const CEntry* other = nullptr;  // the entry of the other file
  CEntry* match = nullptr;        // its counterpart in the open file (Changed rows)
  int state = kMergeNew;
  int operation = kMergeNothing;
  SecureString path;  // the entry path in the other file
};

// One row per entry of other that does not exist in doc or has different
// data, in the other file's tree order. Empty when progress cancels.
std::vector<CMergeRow> CompareForMerge(CMainDoc& doc, const CMainDoc& other,
                                       const ImportProgress& progress = {});

struct CMergeResult {
  bool ok = true;
  std::u16string message;  // why it failed
  size_t imported = 0;
  size_t overwritten = 0;
};

// Carries out the rows' operations as one change of doc. Nothing is changed
// when a value of the other file cannot be brought under doc's key ("Cannot
// convert the data from the file to merge.").
CMergeResult ApplyMerge(CMainDoc& doc, const CMainDoc& other, const std::vector<CMergeRow>& rows);

}  // namespace quillock
