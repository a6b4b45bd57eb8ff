/*
 * SecureString keeps its UTF-16 units in a SecureVector whose last element is always 0, so size()
 * is m_units.size() - 1 and c_str() needs no copy. Every change that needs a new buffer builds one
 * and swaps it in, so the old buffer goes back through LockedAllocator and is wiped. The
 * SecureWipe overloads scrub ordinary containers, and the UTF conversions wipe their plain
 * intermediate strings.
 */
#include "storage/secure_buffer.h"

#include <botan/mem_ops.h>

#include <algorithm>

#include "framework/unicode.h"

namespace quillock {

SecureString::SecureString() : m_units(1, 0) {}

SecureString::SecureString(std::u16string_view text) : m_units(text.size() + 1, 0) {
  std::copy(text.begin(), text.end(), m_units.begin());
}

SecureString::SecureString(SecureString&& other) noexcept : m_units(std::move(other.m_units)) {
  // The moved-from string gets a lone 0 again; an empty vector would make size() wrap to SIZE_MAX.
  other.m_units.assign(1, 0);
}

SecureString& SecureString::operator=(SecureString&& other) noexcept {
  if (this != &other) {
    m_units = std::move(other.m_units);
    other.m_units.assign(1, 0);
  }
  return *this;
}

SecureString& SecureString::operator=(std::u16string_view text) {
  assign(text);
  return *this;
}

void SecureString::assign(std::u16string_view text) {
  // The view may point into this string.
  SecureVector<char16_t> units(text.size() + 1, 0);
  std::copy(text.begin(), text.end(), units.begin());
  m_units.swap(units);
}

void SecureString::append(std::u16string_view text) {
  if (text.empty()) return;
  const size_t old = size();
  const size_t total = old + text.size() + 1;
  // A new buffer when capacity is short or text points into this string, where inserting could
  // read moved units; e.g. capacity 8, size 5, three units: total 9 > 8, so 16 are reserved.
  if (total > m_units.capacity() || (text.data() >= data() && text.data() <= data() + old)) {
    // Grow into a new secure buffer; the old one is wiped when released.
    SecureVector<char16_t> units;
    units.reserve(std::max(total, m_units.capacity() * 2));
    units.assign(m_units.begin(), m_units.begin() + old);
    units.insert(units.end(), text.begin(), text.end());
    units.push_back(0);
    m_units.swap(units);
  } else {
    // Fits in capacity: dropping the terminator and inserting in place does not reallocate, so no
    // stray copy is left.
    m_units.pop_back();
    m_units.insert(m_units.end(), text.begin(), text.end());
    m_units.push_back(0);
  }
}

void SecureString::push_back(char16_t c) {
  const char16_t unit[1] = {c};
  append(std::u16string_view(unit, 1));
}

void SecureString::pop_back() {
  if (empty()) return;
  // Zeroes the last character, which becomes the new terminator once the old 0 is popped.
  m_units[size() - 1] = 0;
  m_units.pop_back();
}

void SecureString::resize(size_t n, char16_t fill) {
  if (n <= size()) {
    // Zeroes everything from n on, so m_units[n] is the 0 terminator after resize to n + 1.
    for (size_t i = n; i < m_units.size(); ++i) m_units[i] = 0;
    m_units.resize(n + 1);
    return;
  }
  const size_t old = size();
  SecureVector<char16_t> units(n + 1, 0);
  std::copy(m_units.begin(), m_units.begin() + old, units.begin());
  std::fill(units.begin() + old, units.begin() + n, fill);
  m_units.swap(units);
}

void SecureString::clear() {
  // Scrubs first; assign then leaves a single 0 in the same, already wiped, buffer.
  Botan::secure_scrub_memory(m_units.data(), m_units.size() * sizeof(char16_t));
  m_units.assign(1, 0);
}

void SecureWipe(std::u16string& text) {
  // Scrub the whole capacity: a shortened string may keep old units beyond its size.
  text.resize(text.capacity());
  Botan::secure_scrub_memory(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

void SecureWipe(std::string& text) {
  text.resize(text.capacity());
  Botan::secure_scrub_memory(text.data(), text.size());
  text.clear();
}

void SecureWipe(std::vector<uint8_t>& bytes) {
  bytes.resize(bytes.capacity());
  Botan::secure_scrub_memory(bytes.data(), bytes.size());
  bytes.clear();
}

// Only the viewed bytes are scrubbed; the owner's size is unchanged.
void SecureWipe(std::span<uint8_t> bytes) {
  Botan::secure_scrub_memory(bytes.data(), bytes.size());
}

SecureBytes ToSecureBytes(std::span<const uint8_t> bytes) {
  return SecureBytes(bytes.begin(), bytes.end());
}

SecureString SecureUtf8ToUtf16(std::string_view utf8) {
  std::u16string text = Utf8ToUtf16(utf8);
  // The secure copy is made before the plain UTF-16 buffer is wiped.
  SecureString result(text);
  SecureWipe(text);
  return result;
}

SecureVector<char> SecureUtf16ToUtf8(std::u16string_view text) {
  std::string utf8 = Utf16ToUtf8(text);
  SecureVector<char> result(utf8.begin(), utf8.end());
  SecureWipe(utf8);
  return result;
}

}  // namespace quillock
