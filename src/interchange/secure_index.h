#pragma once
// An index from decrypted texts (entry paths, prompts) to numbers that keeps
// the texts in self-wiping buffers: look-ups go by a hash, and candidates are
// compared with the stored texts.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/secure_buffer.h"

namespace quillock {

class CSecureIndex {
 public:
  // Adds text with value; a text that is already there keeps its first value.
  void Add(std::u16string_view text, size_t value);
  std::optional<size_t> Find(std::u16string_view text) const;
  size_t Size() const { return m_texts.size(); }
  const SecureString& Text(size_t slot) const { return m_texts[slot]; }

 private:
  static size_t Hash(std::u16string_view text) { return std::hash<std::u16string_view>{}(text); }
  std::vector<SecureString> m_texts;
  std::vector<size_t> m_values;
  std::unordered_multimap<size_t, size_t> m_slots;  // hash -> slot in m_texts
};

}  // namespace quillock
