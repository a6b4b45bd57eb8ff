#pragma once
// Self-wiping buffers for decrypted secrets.
//
// SecureVector (SecureBytes for bytes) is a vector on LockedAllocator: its
// memory is overwritten with zeros when it is released, kept out of core
// dumps and locked in RAM where the limits allow (storage/locked_allocator.h).
// SecureString is a UTF-16 text on the same allocator
// (a std::basic_string would keep short texts inside the object itself, out of
// reach of the allocator, so it is not used for secrets). Its buffer always
// holds a terminating 0 unit after the last character.
#include <botan/mem_ops.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/locked_allocator.h"

namespace quillock {

template <typename T>
using SecureVector = std::vector<T, LockedAllocator<T>>;
using SecureBytes = SecureVector<uint8_t>;

class SecureString {
 public:
  using value_type = char16_t;
  using size_type = size_t;

  SecureString();
  explicit SecureString(std::u16string_view text);
  SecureString(const char16_t* text) : SecureString(std::u16string_view(text)) {}
  SecureString(const SecureString&) = default;
  SecureString(SecureString&&) noexcept;
  SecureString& operator=(const SecureString&) = default;
  SecureString& operator=(SecureString&&) noexcept;
  SecureString& operator=(std::u16string_view text);
  ~SecureString() = default;

  size_t size() const { return m_units.size() - 1; }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  const char16_t* data() const { return m_units.data(); }
  char16_t* data() { return m_units.data(); }
  const char16_t* c_str() const { return m_units.data(); }
  std::u16string_view view() const { return {m_units.data(), size()}; }
  operator std::u16string_view() const { return view(); }

  char16_t operator[](size_t i) const { return m_units[i]; }
  char16_t& operator[](size_t i) { return m_units[i]; }
  const char16_t* begin() const { return m_units.data(); }
  const char16_t* end() const { return m_units.data() + size(); }

  void assign(std::u16string_view text);
  void append(std::u16string_view text);
  SecureString& operator+=(std::u16string_view text) {
    append(text);
    return *this;
  }
  SecureString& operator+=(char16_t c) {
    push_back(c);
    return *this;
  }
  void push_back(char16_t c);
  void pop_back();
  void resize(size_t n, char16_t fill = 0);
  void reserve(size_t n) { m_units.reserve(n + 1); }
  // Wipes the contents.
  void clear();

  // A plain copy for places that cannot take a SecureString (display,
  // comparison with a library). The caller is responsible for wiping it.
  std::u16string ToU16String() const { return std::u16string(view()); }

  friend bool operator==(const SecureString& a, const SecureString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const SecureString& a, std::u16string_view b) { return a.view() == b; }
  friend bool operator==(const SecureString& a, const char16_t* b) {
    return a.view() == std::u16string_view(b);
  }
  friend auto operator<=>(const SecureString& a, const SecureString& b) {
    return a.view() <=> b.view();
  }

 private:
  SecureVector<char16_t> m_units;  // always ends with one 0 unit
};

// Overwrites the memory of an ordinary container (including a short string
// kept inside the object) with zeros and empties it.
void SecureWipe(std::u16string& text);
void SecureWipe(std::string& text);
void SecureWipe(std::vector<uint8_t>& bytes);
void SecureWipe(std::span<uint8_t> bytes);

SecureBytes ToSecureBytes(std::span<const uint8_t> bytes);

// UTF-8 <-> secure UTF-16 (ill-formed input becomes U+FFFD); the intermediate
// buffers are wiped.
SecureString SecureUtf8ToUtf16(std::string_view utf8);
SecureVector<char> SecureUtf16ToUtf8(std::u16string_view text);

}  // namespace quillock
