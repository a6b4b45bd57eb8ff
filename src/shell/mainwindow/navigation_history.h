#pragma once
// The Back/Forward history of the main view: a ring of 64 records of what
// was shown (an entry or a special node). Selections that follow each other
// within 3 seconds share one record.
#include <cstdint>
#include <deque>
#include <optional>

namespace quillock {

class CNavigationHistory {
 public:
  static constexpr int kCapacity = 64;
  static constexpr int64_t kCoalesceMs = 3000;

  enum Kind { kEntry = 0, kSpecialNode = 1 };
  struct Record {
    int kind = kEntry;
    int32_t value = 0;  // entry identifier or node kind
    bool skipped = false;
    bool operator==(const Record& o) const { return kind == o.kind && value == o.value; }
  };

  // Adds a record (ignored while navigating). `nowMs` is a monotonic clock
  // in milliseconds. Without `immediate`, an addition less than 3 seconds
  // after the previous one overwrites the current record.
  void Add(int kind, int32_t value, bool immediate, int64_t nowMs);

  bool CanGoBack() const { return pos_ > 0; }
  bool CanGoForward() const { return pos_ >= 0 && pos_ < Count() - 1; }
  // Moves to the nearest earlier (later) record that is not skipped and
  // returns it; nothing when there is none.
  std::optional<Record> Back();
  std::optional<Record> Forward();

  // Set while a record chosen by Back/Forward is being shown, so that the
  // selection it causes adds nothing.
  void SetNavigating(bool navigating) { navigating_ = navigating; }
  bool IsNavigating() const { return navigating_; }

  int Count() const { return static_cast<int>(records_.size()); }
  int Position() const { return pos_; }
  const Record& At(int index) const { return records_[static_cast<size_t>(index)]; }
  void Clear();

 private:
  std::deque<Record> records_;
  int pos_ = -1;
  bool navigating_ = false;
  std::optional<int64_t> lastAdd_;
};

}  // namespace quillock
