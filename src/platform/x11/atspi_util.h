#pragma once
// Helpers for the accessibility-bus code of the X11 backend (libatspi and
// GLib are included here only): owning pointers for GLib objects and
// strings, the conversions between libatspi's UTF-8 and our UTF-16, and the
// questions to an accessible object that take one call each.
#include <atspi/atspi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace quillock::platform::atspi {

struct GObjectUnref {
  void operator()(void* object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using AccessiblePtr = GObjectPtr<AtspiAccessible>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

// A GError filled by a libatspi call; freed with the holder.
class ErrorHolder {
 public:
  ErrorHolder() = default;
  ~ErrorHolder() { Clear(); }
  ErrorHolder(const ErrorHolder&) = delete;
  ErrorHolder& operator=(const ErrorHolder&) = delete;
  GError** Out() {
    Clear();
    return &m_error;
  }
  bool Failed() const { return m_error != nullptr; }
  void Clear() {
    if (m_error != nullptr) g_error_free(m_error);
    m_error = nullptr;
  }

 private:
  GError* m_error = nullptr;
};

// A libatspi string as UTF-16 (invalid sequences become U+FFFD); a null
// pointer gives an empty text.
std::u16string TakeUtf16(gchar* owned);
std::u16string ToUtf16(std::string_view utf8);

// Our text as UTF-8 for the bus. The buffer may hold a secret: it is
// overwritten before it is released.
class Utf8Buffer {
 public:
  explicit Utf8Buffer(std::u16string_view text);
  ~Utf8Buffer();
  Utf8Buffer(const Utf8Buffer&) = delete;
  Utf8Buffer& operator=(const Utf8Buffer&) = delete;
  const char* c_str() const { return m_text.c_str(); }

 private:
  std::string m_text;
};

// Where an accessible lives: the application's name on the bus and the
// object's path there. The same widget keeps both while it exists.
std::string ObjectKey(AtspiAccessible* accessible);
// The application's name on the bus (empty for an object whose application
// is gone).
std::string BusName(AtspiAccessible* accessible);

// States as the bus sends them: bit n stands for AtspiStateType n.
using StateBits = std::uint64_t;
constexpr bool HasState(StateBits states, AtspiStateType state) {
  return (states >> static_cast<unsigned>(state)) & 1u;
}

// The object's states; a gone object's are DEFUNCT.
StateBits StatesOf(AtspiAccessible* accessible);
// Where the object is on the screen; nothing for an object without a place.
std::optional<ScreenRect> ExtentsOf(AtspiAccessible* accessible);
// A rectangle from the bus, or nothing for an empty or unplaced one (GTK
// reports objects that are not on the screen at the smallest integer).
std::optional<ScreenRect> PlacedRect(int x, int y, int width, int height);
std::u16string NameOf(AtspiAccessible* accessible);
// All the text of an object with the text interface.
std::u16string WholeText(AtspiAccessible* accessible);

}  // namespace quillock::platform::atspi
