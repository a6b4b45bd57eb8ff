/*
 * Implements the Xlib helpers the X11 code shares: a connection that opens a display and closes it
 * on destruction, an error trap that turns X errors into a flag, conversions to UTF-16, and window
 * property reads. Traps nest as a stack linked through m_outer, with g_innermost at its head. The
 * process-wide handler TrapHandler marks the innermost trap on the failing display. Property reads
 * run inside a trap, so a window that is gone yields no value.
 */
#include "platform/x11/x11_util.h"

#include <X11/Xatom.h>
#include <unicode/ustring.h>

#include <stdexcept>

#include "platform/x11/x11_connection.h"

namespace quillock::platform {

X11Connection::X11Connection(const std::string& displayName)
    : m_display(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str())) {
  // Construction throws on failure, so a constructed connection always holds a display.
  if (m_display == nullptr) {
    throw std::runtime_error("Cannot open the X display " +
                             (displayName.empty() ? std::string("named by DISPLAY") : displayName));
  }
}

X11Connection::~X11Connection() {
  XCloseDisplay(m_display);
}

namespace x11 {
namespace {
ErrorTrap* g_innermost = nullptr;
}  // namespace

int TrapHandler(Display* display, XErrorEvent*) {
  // Walks outward from the innermost trap and marks only the first one set on the error's display.
  for (ErrorTrap* trap = g_innermost; trap != nullptr; trap = trap->m_outer) {
    if (trap->m_display == display) {
      trap->m_failed = true;
      return 0;
    }
  }
  return 0;  // an error of another connection while a trap is set: ignored as well
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display) {
  XSync(display, False);  // errors of earlier requests are not ours
  m_outer = g_innermost;
  g_innermost = this;
  // The destructor puts back the handler returned here, which may be an outer trap's TrapHandler.
  // Traps must therefore end in reverse order of creation.
  m_previous = XSetErrorHandler(TrapHandler);
}

ErrorTrap::~ErrorTrap() {
  // Syncing before the handler is restored lets errors from the trapped requests still reach this
  // trap.
  XSync(m_display, False);
  XSetErrorHandler(m_previous);
  g_innermost = m_outer;
}

bool ErrorTrap::Failed() {
  // Errors arrive asynchronously; this round trip delivers the errors of all earlier requests
  // before the flag is read.
  XSync(m_display, False);
  return m_failed;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  // No UTF-8 sequence yields more UTF-16 units than it has bytes, so utf8.size() units are enough.
  // The string is shrunk to the converted length afterwards.
  std::u16string out(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                       &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                       &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::u16string Latin1ToUtf16(std::string_view latin1) {
  std::u16string out;
  out.reserve(latin1.size());
  // Each byte is its own code point. The cast through unsigned char keeps bytes of 0x80 and above
  // from becoming negative.
  for (char c : latin1) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

namespace {

struct PropertyData {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
  ~PropertyData() {
    if (data != nullptr) XFree(data);
  }
};

bool Fetch(Display* display, Window window, Atom property, Atom type, PropertyData& out) {
  ErrorTrap trap(display);
  unsigned long remaining = 0;
  // The length is in 32-bit units, so a single request reads up to 4 MiB.
  int status = XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &out.type,
                                  &out.format, &out.count, &remaining, &out.data);
  if (trap.Failed() || status != Success || out.data == nullptr) return false;
  // AnyPropertyType accepts whatever type the property has.
  return type == AnyPropertyType || out.type == type;
}

}  // namespace

std::optional<std::string> GetProperty8(Display* display, Window window, Atom property, Atom type) {
  PropertyData data;
  if (!Fetch(display, window, property, type, data) || data.format != 8) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(data.data), data.count);
}

std::optional<std::vector<unsigned long>> GetProperty32(Display* display, Window window,
                                                        Atom property, Atom type) {
  PropertyData data;
  if (!Fetch(display, window, property, type, data) || data.format != 32) return std::nullopt;
  const auto* items = reinterpret_cast<const unsigned long*>(data.data);
  return std::vector<unsigned long>(items, items + data.count);
}

}  // namespace x11
}  // namespace quillock::platform
