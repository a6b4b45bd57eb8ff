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

  bool CanGoBack() const { return m_pos > 0; }
  bool CanGoForward() const { return m_pos >= 0 && m_pos < Count() - 1; }
  // Moves to the nearest earlier (later) record that is not skipped and
  // returns it; nothing when there is none.
  std::optional<Record> Back();
  std::optional<Record> Forward();

  // Set while a record chosen by Back/Forward is being shown, so that the
  // selection it causes adds nothing.
  void SetNavigating(bool navigating) { m_navigating = navigating; }
  bool IsNavigating() const { return m_navigating; }

  int Count() const { return static_cast<int>(m_records.size()); }
  int Position() const { return m_pos; }
  const Record& At(int index) const { return m_records[static_cast<size_t>(index)]; }
  void Clear();

 private:
  std::deque<Record> m_records;
  int m_pos = -1;
  bool m_navigating = false;
  std::optional<int64_t> m_lastAdd;
};

}  // namespace quillock
