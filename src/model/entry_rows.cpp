#include "model/entry_rows.h"

#include <stdexcept>

namespace quillock {

uint32_t CEntryRows::Acquire() {
  while (!m_free.empty()) {
    uint32_t row = m_free.top();
    m_free.pop();
    if (row < m_used.size() && !m_used[row]) {
      m_used[row] = true;
      ++m_inUse;
      return row;
    }
  }
  if (m_used.size() >= 0xFFFFFFFFULL) throw std::length_error("too many entries");
  m_used.push_back(true);
  ++m_inUse;
  return static_cast<uint32_t>(m_used.size() - 1);
}

bool CEntryRows::Claim(uint32_t row) {
  if (row < m_used.size()) {
    if (m_used[row]) return false;
    m_used[row] = true;
    ++m_inUse;
    return true;
  }
  // Rows between the old end and `row` become free.
  for (std::size_t r = m_used.size(); r < row; ++r) m_free.push(static_cast<uint32_t>(r));
  m_used.resize(static_cast<std::size_t>(row) + 1, false);
  m_used[row] = true;
  ++m_inUse;
  return true;
}

void CEntryRows::Release(uint32_t row) {
  if (row >= m_used.size() || !m_used[row]) return;
  m_used[row] = false;
  --m_inUse;
  // Trailing free rows are dropped so that the table a writer produces stays short.
  if (row + 1 == m_used.size()) {
    while (!m_used.empty() && !m_used.back()) m_used.pop_back();
  } else {
    m_free.push(row);
  }
}

uint32_t CEntryRows::End() const {
  return static_cast<uint32_t>(m_used.size());
}

}  // namespace quillock
