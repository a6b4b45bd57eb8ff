/*
 * Keeps up to kCapacity shown records in a deque with a current position (-1 when empty). Add
 * ignores the current record, overwrites it inside the coalescing window or appends, while Back
 * and Forward step over records marked skipped. Records beyond the position are marked skipped
 * rather than removed.
 */
#include "shell/mainwindow/navigation_history.h"

namespace quillock {

void CNavigationHistory::Clear() {
  m_records.clear();
  m_pos = -1;
  m_lastAdd.reset();
}

void CNavigationHistory::Add(int kind, int32_t value, bool immediate, int64_t nowMs) {
  if (m_navigating) return;
  const Record record{kind, value, false};
  if (m_pos >= 0 && m_records[static_cast<size_t>(m_pos)] == record) {
    if (immediate) m_lastAdd.reset();
    return;
  }
  // The window counts from the last non-immediate Add, so adds at 0, 1000 and 3500 ms all share
  // one record.
  if (m_pos >= 0 && m_lastAdd && nowMs - *m_lastAdd < kCoalesceMs) {
    Record& current = m_records[static_cast<size_t>(m_pos)];
    current.kind = kind;
    current.value = value;
  } else {
    if (static_cast<int>(m_records.size()) == kCapacity) {
      m_records.pop_front();
      --m_pos;
    }
    // Example: A B C at position 0, adding D gives A B C D at position 3 with B and C skipped, so
    // Back returns A.
    for (size_t i = static_cast<size_t>(m_pos + 1); i < m_records.size(); ++i)
      m_records[i].skipped = true;
    m_records.push_back(record);
    m_pos = Count() - 1;
  }
  if (immediate)
    m_lastAdd.reset();
  else
    m_lastAdd = nowMs;
}

std::optional<CNavigationHistory::Record> CNavigationHistory::Back() {
  for (int i = m_pos - 1; i >= 0; --i) {
    if (!m_records[static_cast<size_t>(i)].skipped) {
      m_pos = i;
      // Resetting the window makes the next Add append instead of overwriting the record moved to.
      m_lastAdd.reset();
      return m_records[static_cast<size_t>(i)];
    }
  }
  return std::nullopt;
}

std::optional<CNavigationHistory::Record> CNavigationHistory::Forward() {
  for (int i = m_pos + 1; i < Count(); ++i) {
    if (!m_records[static_cast<size_t>(i)].skipped) {
      m_pos = i;
      m_lastAdd.reset();
      return m_records[static_cast<size_t>(i)];
    }
  }
  return std::nullopt;
}

}  // namespace quillock
