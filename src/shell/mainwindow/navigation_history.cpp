#include "shell/mainwindow/navigation_history.h"

namespace quillock {

void CNavigationHistory::Clear() {
  records_.clear();
  pos_ = -1;
  lastAdd_.reset();
}

void CNavigationHistory::Add(int kind, int32_t value, bool immediate, int64_t nowMs) {
  if (navigating_) return;
  const Record record{kind, value, false};
  if (pos_ >= 0 && records_[static_cast<size_t>(pos_)] == record) {
    if (immediate) lastAdd_.reset();
    return;
  }
  if (pos_ >= 0 && lastAdd_ && nowMs - *lastAdd_ < kCoalesceMs) {
    Record& current = records_[static_cast<size_t>(pos_)];
    current.kind = kind;
    current.value = value;
  } else {
    if (static_cast<int>(records_.size()) == kCapacity) {
      records_.pop_front();
      --pos_;
    }
    for (size_t i = static_cast<size_t>(pos_ + 1); i < records_.size(); ++i) records_[i].skipped = true;
    records_.push_back(record);
    pos_ = Count() - 1;
  }
  if (immediate) lastAdd_.reset();
  else lastAdd_ = nowMs;
}

std::optional<CNavigationHistory::Record> CNavigationHistory::Back() {
  for (int i = pos_ - 1; i >= 0; --i) {
    if (!records_[static_cast<size_t>(i)].skipped) {
      pos_ = i;
      lastAdd_.reset();
      return records_[static_cast<size_t>(i)];
    }
  }
  return std::nullopt;
}

std::optional<CNavigationHistory::Record> CNavigationHistory::Forward() {
  for (int i = pos_ + 1; i < Count(); ++i) {
    if (!records_[static_cast<size_t>(i)].skipped) {
      pos_ = i;
      lastAdd_.reset();
      return records_[static_cast<size_t>(i)];
    }
  }
  return std::nullopt;
}

}  // namespace quillock
