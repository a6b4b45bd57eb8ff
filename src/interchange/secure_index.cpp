/*
 * Add and Find share the hash-to-slot multimap. Slots index m_texts and m_values in parallel, and
 * both vectors are only appended to.
 */
#include "interchange/secure_index.h"

namespace quillock {

void CSecureIndex::Add(std::u16string_view text, size_t value) {
  if (Find(text)) return;
  m_texts.emplace_back(text);
  m_values.push_back(value);
  // Texts may share a hash, so the multimap keeps every slot and Find compares the full texts.
  m_slots.emplace(Hash(text), m_texts.size() - 1);
}

std::optional<size_t> CSecureIndex::Find(std::u16string_view text) const {
  auto [first, last] = m_slots.equal_range(Hash(text));
  for (auto it = first; it != last; ++it) {
    if (m_texts[it->second].view() == text) return m_values[it->second];
  }
  return std::nullopt;
}

}  // namespace quillock
