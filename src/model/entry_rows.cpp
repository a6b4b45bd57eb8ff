#include "model/entry_rows.h"

#include <stdexcept>

namespace quillock {

uint32_t CEntryRows::Acquire() {
  while (!free_.empty()) {
    uint32_t row = free_.top();
    free_.pop();
    if (row < used_.size() && !used_[row]) {
      used_[row] = true;
      ++inUse_;
      return row;
    }
  }
  if (used_.size() >= 0xFFFFFFFFULL) throw std::length_error("too many entries");
  used_.push_back(true);
  ++inUse_;
  return static_cast<uint32_t>(used_.size() - 1);
}

bool CEntryRows::Claim(uint32_t row) {
  if (row < used_.size()) {
    if (used_[row]) return false;
    used_[row] = true;
    ++inUse_;
    return true;
  }
  // Rows between the old end and `row` become free.
  for (std::size_t r = used_.size(); r < row; ++r) free_.push(static_cast<uint32_t>(r));
  used_.resize(static_cast<std::size_t>(row) + 1, false);
  used_[row] = true;
  ++inUse_;
  return true;
}

void CEntryRows::Release(uint32_t row) {
  if (row >= used_.size() || !used_[row]) return;
  used_[row] = false;
  --inUse_;
  // Trailing free rows are dropped so that the table a writer produces stays short.
  if (row + 1 == used_.size()) {
    while (!used_.empty() && !used_.back()) used_.pop_back();
  } else {
    free_.push(row);
  }
}

uint32_t CEntryRows::End() const { return static_cast<uint32_t>(used_.size()); }

}  // namespace quillock
