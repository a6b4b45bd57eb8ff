#include "platform/x11/atspi_util.h"

#include <string.h>
#include <unicode/ustring.h>

#include <climits>

#include "platform/x11/x11_util.h"

namespace quillock::platform::atspi {

std::u16string TakeUtf16(gchar* owned) {
  GCharPtr text(owned);
  return text ? x11::Utf8ToUtf16(text.get()) : std::u16string();
}

std::u16string ToUtf16(std::string_view utf8) {
  return x11::Utf8ToUtf16(utf8);
}

Utf8Buffer::Utf8Buffer(std::u16string_view text) {
  if (text.empty()) return;
  // Three bytes per UTF-16 unit at most; reserved at once so that the
  // buffer is never reallocated (which would leave a copy behind).
  m_text.resize(text.size() * 3);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(m_text.data(), static_cast<int32_t>(m_text.size()), &length,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                     0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) length = 0;
  explicit_bzero(m_text.data() + length, m_text.size() - static_cast<std::size_t>(length));
  m_text.resize(static_cast<std::size_t>(length));
}

Utf8Buffer::~Utf8Buffer() {
  // Growing within the capacity does not move the buffer.
  m_text.resize(m_text.capacity());
  explicit_bzero(m_text.data(), m_text.size());
}

std::string BusName(AtspiAccessible* accessible) {
  const AtspiObject* object = ATSPI_OBJECT(accessible);
  if (object->app == nullptr || object->app->bus_name == nullptr) return {};
  return object->app->bus_name;
}

std::string ObjectKey(AtspiAccessible* accessible) {
  const AtspiObject* object = ATSPI_OBJECT(accessible);
  std::string key = BusName(accessible);
  key += '\n';
  if (object->path != nullptr) key += object->path;
  return key;
}

StateBits StatesOf(AtspiAccessible* accessible) {
  GObjectPtr<AtspiStateSet> set(atspi_accessible_get_state_set(accessible));
  return set ? static_cast<StateBits>(set->states) : 0;
}

// Asked straight away: an object without a place answers with an error,
// which costs no more than asking first whether it has one.
std::optional<ScreenRect> ExtentsOf(AtspiAccessible* accessible) {
  ErrorHolder error;
  std::unique_ptr<AtspiRect, GFree> rect(atspi_component_get_extents(
      ATSPI_COMPONENT(accessible), ATSPI_COORD_TYPE_SCREEN, error.Out()));
  if (!rect || error.Failed()) return std::nullopt;
  return PlacedRect(rect->x, rect->y, rect->width, rect->height);
}

std::optional<ScreenRect> PlacedRect(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || x == INT_MIN || y == INT_MIN) return std::nullopt;
  return ScreenRect{x, y, width, height};
}

std::u16string NameOf(AtspiAccessible* accessible) {
  return TakeUtf16(atspi_accessible_get_name(accessible, nullptr));
}

std::u16string WholeText(AtspiAccessible* accessible) {
  GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(accessible));
  if (!text) return {};
  return TakeUtf16(atspi_text_get_text(text.get(), 0, -1, nullptr));
}

}  // namespace quillock::platform::atspi
