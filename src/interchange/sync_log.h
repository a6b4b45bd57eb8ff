#pragma once
// One line of a synchronisation run's log: a text and the category that
// selects its icon.
#include <string>
#include <vector>

namespace quillock {

enum SyncLogCategory : int {
  kSyncLogToMain = 0,        // change carried into the main file
  kSyncLogToCopy = 1,        // change that goes to the copy
  kSyncLogConflict = 2,      // conflict merged
  kSyncLogDeleteInCopy = 4,  // deletion in the copy
  kSyncLogError = 5,
  kSyncLogHint = 6,
};

struct CSyncLogLine {
  std::u16string text;
  int category = kSyncLogHint;
  friend bool operator==(const CSyncLogLine&, const CSyncLogLine&) = default;
};

using CSyncLog = std::vector<CSyncLogLine>;

}  // namespace quillock
