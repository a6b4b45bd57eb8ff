#pragma once
// Row indices of the entry-contents table of a password file. Every CEntry
// alive in a document holds one row, unique in the document: a new entry takes
// the lowest free row and gives it back when it is destroyed.
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

namespace quillock {

class CEntryRows {
 public:
  // The lowest row no entry holds.
  uint32_t Acquire();
  // Takes a particular row (an entry read from a file). Returns false when the
  // row is already taken; the caller then acquires another one.
  bool Claim(uint32_t row);
  void Release(uint32_t row);

  bool InUse(uint32_t row) const { return row < m_used.size() && m_used[row]; }
  // One more than the highest row in use (0 when none is).
  uint32_t End() const;
  uint32_t CountInUse() const { return m_inUse; }

 private:
  std::vector<bool> m_used;
  // Free rows below m_used.size(), smallest first; may hold stale rows that
  // were claimed again (checked against m_used when taken).
  std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> m_free;
  uint32_t m_inUse = 0;
};

using CEntryRowsPtr = std::shared_ptr<CEntryRows>;

}  // namespace quillock
